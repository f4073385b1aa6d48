#!/usr/bin/env bash
# The parse benchmark: timings of every parser on both inputs (medians of repetitions, CPU
# time), then the peak memory of each parser on the large input, each in a fresh process.
# Usage: bench/run-parse.sh BUILD_DIR
set -euo pipefail
build_dir=${1:?usage: bench/run-parse.sh BUILD_DIR}
cmake --build "$build_dir" --target parse_bench -j "$(nproc)" >/dev/null
bench=$build_dir/bench/parse_bench
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$results/timings.json" --benchmark_out_format=json >/dev/null
for parser in rizuda pugixml tinyxml2 libxml2 expat; do
  "$bench" --memory "$parser"
done >"$results/memory.txt"
python3 "$(dirname "$0")/parse_summary.py" "$results/timings.json" "$results/memory.txt"
