# Plot of the example block's first simulation (Scaled FIR with trigger, base model), from the data
# file the example writes with --plot-data: the signal channels, the trigger with the events the
# EventPort detected, and the filtered output. scripts/run-example.sh runs it:
#   gnuplot -e "datafile='steps.dat'; outfile='plot.svg'" docs/plots/example-simulation.gp
# Data blocks: 0 the steps (start time, trigger, event), then one block a channel (time, input,
# output).

set terminal svg size 900,720 dynamic enhanced font "sans,12" background "#ffffff"
set output outfile

stats datafile index 0 using 1 nooutput
t_end = STATS_max
# Column 3 is the output in the channel blocks (and the 0 or 1 of an event in the first).
stats datafile using 3 nooutput
out_max = STATS_max
channels = STATS_blocks - 1

set xrange [0:t_end]
set grid xtics ytics lc rgb "#dddddd"
set key outside right top vertical Left reverse noautotitle
set lmargin 10
set rmargin 26
set border 3
set tics nomirror

set multiplot layout 3,1 title "Scaled FIR with trigger: the base model's simulation (gain 2, tuned to 3 before step 5)" font ",13"

set title "Signal input, one constant a channel" font ",12"
set ylabel "value"
set yrange [0:channels + 1]
set format x ""
plot for [c = 1:channels] datafile index c using 1:2 with linespoints pt 7 ps 0.5 lw 2 \
       title sprintf("channel %d", c)

set title "Trigger input (one value a frame) and the rising edges the EventPort detects" font ",12"
set ylabel "trigger"
set yrange [-0.2:1.4]
set ytics 0, 1, 1
plot datafile index 0 using 1:2 with steps lw 2 lc rgb "#444444" title "trigger", \
     datafile index 0 using 1:($3 > 0 ? $2 : 1/0) with impulses lw 2 lc rgb "#d62728" notitle, \
     datafile index 0 using 1:($3 > 0 ? $2 : 1/0) with points pt 9 ps 1.6 lc rgb "#d62728" \
       title "event: history cleared"

set title "Filtered output: the step response starts again after each event" font ",12"
set ylabel "output"
set xlabel "time (s): frames of 4 samples every 0.01 s"
set format x "%g"
set yrange [0:out_max * 1.15]
set ytics autofreq
plot for [c = 1:channels] datafile index c using 1:3 with linespoints pt 7 ps 0.5 lw 2 \
       title sprintf("channel %d", c), \
     datafile index 0 using 1:($3 > 0 ? out_max * 1.15 : 1/0) with impulses dt 2 lw 1 \
       lc rgb "#d62728" title "event"

unset multiplot
