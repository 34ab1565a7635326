#!/usr/bin/env bash
# The scan's own time before and after a change, in one run: `list --json IMAGE` (and `list
# --all` where asked) of two builds of the command-line program, alternating old, new, old,
# new... so that a loaded machine weighs on both alike; the median of each, timed to the
# microsecond (a FAT listing takes some tens of milliseconds). The content checks run after the
# scan (the found-data page's thread, or `--check-content`), so what a change to the judging of
# conditions adds to the scan shows here.
# Usage: bench/scan_overhead_bench.sh OLD_CLI NEW_CLI RUNS IMAGE...
# e.g.   bench/scan_overhead_bench.sh /tmp/old/velmora-undelete-cli build/velmora-undelete-cli 15 \
#            /tmp/velmora-bench/fat32-50k.img /tmp/velmora-bench/ntfs-200000.img
set -euo pipefail
old=$1 new=$2 runs=$3
shift 3
for image in "$@"; do
    cat "$image" >/dev/null  # from the page cache, as the other scan benchmarks read
    python3 - "$old" "$new" "$runs" "$image" <<'PY'
import statistics, subprocess, sys, time
old, new, runs, image = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
for args in (["list", "--json"], ["list", "--all", "--json"]):
    times = {old: [], new: []}
    for _ in range(runs):
        for cli in (old, new):
            start = time.perf_counter()
            subprocess.run([cli, *args, image], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)
            times[cli].append(time.perf_counter() - start)
    mo, mn = statistics.median(times[old]), statistics.median(times[new])
    print(f"{image} {' '.join(args)}: old {mo * 1000:.1f} ms, new {mn * 1000:.1f} ms"
          f" (medians of {runs}, alternating) -> new/old {mn / mo:.3f} (target <= 1.05)")
PY
done
