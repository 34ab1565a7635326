#!/usr/bin/env bash
# The scan's own time before and after a change, in one run: `list --json IMAGE` of two builds of
# the command-line program, alternating (old, new, old, new...) so that a loaded machine weighs
# on both alike, and the median of each. The content checks run after the scan (the found-data
# page's thread, or `--check-content`), so what a change to the judging of conditions adds shows
# here.
# Usage: bench/scan_overhead_bench.sh OLD_CLI NEW_CLI RUNS IMAGE...
# e.g.   bench/scan_overhead_bench.sh /tmp/old/velmora-undelete-cli build/velmora-undelete-cli 7 \
#            /tmp/velmora-bench/fat32-50k.img /tmp/velmora-bench/ntfs-200000.img
set -euo pipefail
old=$1 new=$2 runs=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for image in "$@"; do
    cat "$image" >/dev/null  # from the page cache, as the other scan benchmarks read
    : >"$work/old" && : >"$work/new"
    for ((i = 0; i < runs; i++)); do
        for which in old new; do
            cli=${!which}
            /usr/bin/time -f '%e' -o "$work/t" "$cli" list --json "$image" >/dev/null 2>&1
            cat "$work/t" >>"$work/$which"
        done
    done
    python3 - "$image" "$work/old" "$work/new" <<'PY'
import statistics, sys
image, old, new = sys.argv[1], *(list(map(float, open(p).read().split())) for p in sys.argv[2:])
mo, mn = statistics.median(old), statistics.median(new)
print(f"{image}: old {mo:.3f} s, new {mn:.3f} s (medians of {len(old)}) -> new/old {mn / mo:.3f}"
      f" (target <= 1.05); old runs {' '.join(f'{t:.2f}' for t in old)};"
      f" new runs {' '.join(f'{t:.2f}' for t in new)}")
PY
done
