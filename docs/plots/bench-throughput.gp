# Plot of the bulk exchange benchmarks' throughputs by size: for each call and element size, GB/s of
# output written by the library, by memcpy of the same bytes in the same run, and by the peer
# library where the benchmark has one. scripts/bench.sh runs it on the data docs/plots/
# bench-throughput.jq makes from the benchmark's JSON output:
#   gnuplot -e "datafile='t.dat'; titlefile='t.gp'; outfile='t.svg'" docs/plots/bench-throughput.gp

set terminal svg size 1200,900 dynamic enhanced font "sans,11" background "#ffffff"
set output outfile
load titlefile
panels = |titles|
columns = panels < 3 ? panels : 3
rows = (panels + columns - 1) / columns

set logscale x 2
set format x "2^{%L}"
set xlabel "elements" offset 0,0.5
set ylabel "GB/s written" offset 1,0
set yrange [0:*]
set grid xtics ytics lc rgb "#dddddd"
set key top right samplen 2 font ",9"
set border 3
set tics nomirror

set multiplot layout rows,columns title "Interleave and copy throughput by size: library, memcpy and peer" font ",13"
do for [i = 1:panels] {
  set title titles[i] noenhanced font ",10"
  plot datafile index (i - 1) using 1:2 with linespoints pt 7 ps 0.6 lw 2 lc rgb "#1f77b4" title "library", \
       datafile index (i - 1) using 1:3 with linespoints pt 5 ps 0.6 lw 2 dt 2 lc rgb "#7f7f7f" title "memcpy", \
       datafile index (i - 1) using 1:4 with linespoints pt 9 ps 0.7 lw 2 dt 3 lc rgb "#2ca02c" \
         title (peers[i] ? "peer" : "")
}
unset multiplot
