# Throughputs of the bulk exchange cases from the benchmark's JSON output (--benchmark_out), for
# docs/plots/bench-throughput.gp. Takes the medians over repetitions, or the runs themselves when
# there is one repetition. For each case family (one element size of one call), in the order the
# benchmark ran them, a gnuplot data block: elements, then GB/s of output written by the library,
# by its memcpy-shaped baseline and by the peer library (NaN when the case has no peer), where the
# baseline's and the peer's come from their nanoseconds an element beside the library's
# (counters lib_ns, ref_ns and the one other *_ns counter).
# With --arg out titles: gnuplot arrays instead, the families' titles and whether each has a peer.
def runs:
  (.benchmarks | map(select(.aggregate_name == "median"))) as $medians
  | if ($medians | length) > 0 then $medians else .benchmarks | map(select(.run_type == "iteration")) end
  | map(select((.run_name | test("^BM_(Interleave|CreateFromArray)")) and .lib_ns != null));
def title:
  (capture("^BM_(?<call>[A-Za-z]+)(<(?<size>[0-9]+)>)?") // {call: ., size: null}) as $m
  | {"InterleaveComplex": "interleaveComplexData", "InterleaveRealWithImag":
     "interleaveRealDataWithImagElement", "CreateFromArraySameType":
     "CreateNewDataPtrFromOstArray, double"}[$m.call] // $m.call
  | if $m.size then . + ", \($m.size)-byte parts" else . end;
def peer_ns: to_entries | map(select((.key | endswith("_ns")) and .key != "lib_ns" and .key != "ref_ns"))
  | if length > 0 then .[0].value else null end;
def gbps($ns): if $ns == null or $ns == 0 then "NaN" else (.bytes_per_second * .lib_ns / $ns / 1e9 | tostring) end;

runs | group_by(.family_index) | map({name: (.[0].run_name | split("/")[0]), runs: .})
| if $out == "titles" then
    "array titles[\(length)]", "array peers[\(length)]",
    (to_entries[] | "titles[\(.key + 1)] = \"\(.value.name | title)\"",
      "peers[\(.key + 1)] = \(if any(.value.runs[]; peer_ns != null) then 1 else 0 end)")
  else
    (.[] | "# \(.name): elements, GB/s library, memcpy baseline, peer",
      (.runs[] | "\(.run_name | split("/")[1]) \(gbps(.lib_ns)) \(gbps(.ref_ns)) \(gbps(peer_ns))"),
      "", "")
  end
