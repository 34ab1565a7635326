#!/usr/bin/env bash
# Benchmark of a save through the desktop program's processing page: every deleted file of the
# 200,000-file NTFS image saved through the page (offscreen) against `recover` of the command
# line, alternating runs, best of RUNS each; the page must take at most 1.05 times as long.
# Usage: bench/save_page_bench.sh [IMAGE]   (default: the image bench/ntfs_list_bench.sh makes in
# /tmp/velmora-bench). The saves go to a scratch folder beside the image ($SAVE_OUTPUT to choose
# another), emptied before each run and removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD:-$root/build}
image=${1:-/tmp/velmora-bench/ntfs-200000.img}
output=${SAVE_OUTPUT:-$(dirname "$image")/save-bench-output}
program=$build/bench/save_page_bench
cli=$build/velmora-undelete-cli

[[ -x $program && -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
if [[ ! -f $image ]]; then
  echo "no image at $image: bench/ntfs_list_bench.sh makes it (once, then cached)" >&2
  exit 1
fi
echo "Image: $image, saves into $output" >&2
QT_QPA_PLATFORM=offscreen "$program" "$image" "$cli" "$output" "${RUNS:-3}" \
  2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
