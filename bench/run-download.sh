#!/usr/bin/env bash
# The download benchmark: rizuda's worker (download_fetch) against curl -s -o, 1 GiB from
# nginx on 127.0.0.1, output on a tmpfs and on the disk; prints medians and ratios.
# Usage: bench/run-download.sh BUILD_DIR
set -euo pipefail
build_dir=${1:?usage: bench/run-download.sh BUILD_DIR}
here=$(dirname "$0")
# The server and the measuring tool; used by this benchmark only.
"$here/../script/bootstrap" nginx-light time
cmake --build "$build_dir" --target download_fetch -j "$(nproc)" >/dev/null
python3 "$here/download_bench.py" --fetch "$build_dir/bench/download_fetch"
