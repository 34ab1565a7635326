#!/usr/bin/env bash
# Judges the time-remaining estimate on the benchmark images: scan and save of every deleted file
# of each image (default: the 200,000-file NTFS image bench/ntfs_list_bench.sh makes in
# /tmp/velmora-bench), RUNS times; every estimate made after a quarter of the work must lie
# within ±50 % of the time that actually remained. A job too short for an estimate is not judged.
# Each run reads the image as fast as it comes (a cached image scans in well under a second) and
# again paced to 40 MB/s, as from a USB stick, so that the scan's estimates are judged too
# (VELMORA_BENCH_READ_MBPS=N: only at N MB/s). A save flushes its destination as it goes, so its
# figures are those of the destination's device.
# Usage: bench/time_remaining_bench.sh [IMAGE...]   (VELMORA_BENCH_TRACE=1 prints each estimate)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELMORA_BUILD:-$root/build}
program=$build/bench/time_remaining_bench
[[ -x $program ]] || { echo "build first: cmake --build build" >&2; exit 1; }
images=("$@")
if ((${#images[@]} == 0)); then
  images=(/tmp/velmora-bench/ntfs-200000.img)
fi
for image in "${images[@]}"; do
  [[ -f $image ]] || { echo "no image at $image (bench/ntfs_list_bench.sh makes the large one)" >&2; exit 1; }
done
output=$(mktemp -d "${TMPDIR:-/tmp}/velmora-remaining.XXXXXX")
trap 'rm -rf "$output"' EXIT
status=0
if [[ -n ${VELMORA_BENCH_READ_MBPS:-} ]]; then rates=("$VELMORA_BENCH_READ_MBPS"); else rates=(unpaced 40); fi
for ((run = 1; run <= ${RUNS:-3}; run++)); do
  for rate in "${rates[@]}"; do
    if [[ $rate == unpaced ]]; then
      echo "-- run $run, reads unpaced"
      env -u VELMORA_BENCH_READ_MBPS "$program" "$output" "${images[@]}" || status=1
    else
      echo "-- run $run, reads at $rate MB/s"
      VELMORA_BENCH_READ_MBPS=$rate "$program" "$output" "${images[@]}" || status=1
    fi
  done
done
exit $status
