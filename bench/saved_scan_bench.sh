#!/usr/bin/env bash
# Benchmark of saved scans on the 1,000,000-file NTFS image of ntfs_list_bench.sh --scale (made
# and cached in WORK the first time; BENCH_FILES=N for another size), deleted entries only and
# every entry (--all): best of several runs each, the page cache warm,
#   saving the scan (the source's identity digested, the tree written)       target <= 2 s
#   reopening it to a found-data page ready to use (file read, source
#   checked, page shown)                                                     target <= 1 s and
#                                                                            <= scanning again
#   scanning again to the same page, for comparison
#   peak memory of list --from-scan against list of the source, and the
#   budget of a scan's own tree (150 B/item + 32 MiB)
# and the size of the saved file.
# Usage: bench/saved_scan_bench.sh [WORK_DIR]   (default /tmp/velmora-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/velmora-bench}
cli=${VELMORA_CLI:-$root/build/velmora-undelete-cli}
bench=$root/build/bench/saved_scan_bench
files=${BENCH_FILES:-1000000}
[[ -x $cli && -x $bench ]] || { echo "build first: cmake --build build" >&2; exit 1; }
mkdir -p "$work"
source "$root/bench/ntfs_bench_image.sh"
image=$(make_image "$files")
export QT_QPA_PLATFORM=offscreen
scan=$(mktemp -d "${TMPDIR:-/tmp}/velmora-saved-scan.XXXXXX")
trap 'rm -rf "$scan"' EXIT
cat "$image" >/dev/null  # every run reads from memory

# best RUNS FIELD COMMAND...: the smallest value of FIELD ("save", "page"...) over RUNS runs, and
# the whole line of that run.
best() {
  local runs=$1 field=$2 i line value best_value="" best_line=""
  shift 2
  for ((i = 0; i < runs; i++)); do
    line=$("$@" 2>/dev/null)
    value=$(awk -v f="$field" '{ for (i = 1; i < NF; i++) if ($i == f) print $(i + 1) }' <<<"$line")
    if [[ -z $best_value ]] || awk -v a="$value" -v b="$best_value" 'BEGIN { exit !(a < b) }'; then
      best_value=$value best_line=$line
    fi
  done
  echo "$best_line"
}

peak_kb() { /usr/bin/time -f '%M' -o "$scan/time.txt" "$@" >/dev/null 2>&1; cat "$scan/time.txt"; }

for mode in deleted all; do
  export VELMORA_BENCH_ALL=$([[ $mode == all ]] && echo 1 || echo 0)
  all_flag=$([[ $mode == all ]] && echo --all || true)
  file=$scan/$mode.velmora-scan
  saved=$(best 3 save "$bench" save "$image" "$file")
  opened=$(best 5 page "$bench" open "$file")
  rescanned=$(best 3 page "$bench" rescan "$image")
  cli_source=$(peak_kb "$cli" list --json $all_flag "$image")
  cli_saved=$(peak_kb "$cli" list --json --from-scan "$file")
  bytes=$(stat -c %s "$file")
  python3 - "$mode" "$saved" "$opened" "$rescanned" "$cli_source" "$cli_saved" "$bytes" <<'PY'
import sys
mode, saved, opened, rescanned, cli_source, cli_saved, size = sys.argv[1:]
def fields(line):
    words = line.split()
    return {words[i]: words[i + 1] for i in range(0, len(words) - 1, 2)}
s, o, r = fields(saved), fields(opened), fields(rescanned)
items = int(s["items"])
t_save, t_open, t_rescan = float(s["save"]), float(o["page"]), float(r["page"])
budget = 150 * items + 32 * 2**20
print(f"{mode} entries: {items} items, saved scan {int(size) / 2**20:.1f} MiB ({int(size) / items:.0f} B/item)")
print(f"  save: {t_save:.3f} s (target <= 2 s){'' if t_save <= 2 else '  OVER'}")
print(f"  reopen to a usable found-data page: {t_open:.3f} s (file read {float(o['read']):.3f} s;"
      f" target <= 1 s){'' if t_open <= 1 else '  OVER'}")
print(f"  scan again to the same page: {t_rescan:.3f} s -> reopening takes"
      f" {t_open / t_rescan:.2f}x as long (target <= 1){'' if t_open <= t_rescan else '  OVER'}")
print(f"  peak memory of list --from-scan: {int(cli_saved) / 1024:.1f} MiB, of list of the source:"
      f" {int(cli_source) / 1024:.1f} MiB; budget 150 B/item + 32 MiB = {budget / 2**20:.1f} MiB"
      f" ({'within' if int(cli_saved) * 1024 <= budget else 'OVER'})")
print(f"  the reopened page's process grew by {(int(o['peak_kb']) - int(o['base_kb'])) / 1024:.1f} MiB,"
      f" the rescanned one's by {(int(r['peak_kb']) - int(r['base_kb'])) / 1024:.1f} MiB")
PY
done
