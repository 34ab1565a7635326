#!/usr/bin/env bash
# Benchmark of the desktop program's processing page: the scan of the 200,000-file NTFS image
# through the page (offscreen, opened as the drive page opens it) against `list` of the command
# line, alternating runs, best of RUNS each; the page must take at most 1.05 times as long, and
# redraw its percentage at most 101 times within any one second.
# Usage: bench/processing_page_bench.sh [IMAGE]   (default: the image bench/ntfs_list_bench.sh
# makes in /tmp/velmora-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD:-$root/build}
image=${1:-/tmp/velmora-bench/ntfs-200000.img}
program=$build/bench/processing_page_bench
cli=$build/velmora-undelete-cli

[[ -x $program && -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
if [[ ! -f $image ]]; then
  echo "no image at $image: bench/ntfs_list_bench.sh makes it (once, then cached)" >&2
  exit 1
fi
echo "Image: $image" >&2
QT_QPA_PLATFORM=offscreen "$program" "$image" "$cli" "${RUNS:-7}" 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2)
