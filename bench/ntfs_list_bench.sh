#!/usr/bin/env bash
# Benchmark of the NTFS listing against The Sleuth Kit, ntfsundelete and a plain read of $MFT.
# Builds (once, cached in WORK) an NTFS image holding FILES small files (default 200,000): one
# folder with a tenth of them, the rest 50 to a folder in nested folders, about half of them
# deleted, made with mkntfs and an ntfs-3g FUSE mount (needs root and /dev/fuse for that step
# only). Then times, in one run on the same image (best of five runs each, fls of three):
#   velmora-undelete-cli list --json IMAGE  vs  fls -r -d -p IMAGE
#                                           vs  ntfsundelete -s IMAGE
#                                           vs  icat IMAGE 0 > /dev/null   (the bytes of $MFT)
# and reports the ratios and the peak memory per listed item.
# With --scale it also builds the 1,000,000-file image (cached too; about 8 minutes, ~4 GiB on
# disk) and prints both images' figures side by side (fls is left out there: it is slow).
# Usage: bench/ntfs_list_bench.sh [--scale] [WORK_DIR]   (default /tmp/velmora-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scale=0
if [[ ${1:-} == --scale ]]; then scale=1; shift; fi
work=${1:-/tmp/velmora-bench}
cli=${VELMORA_CLI:-$root/build/velmora-undelete-cli}
files=${BENCH_FILES:-200000}
large_files=1000000

[[ -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
for tool in fls icat ntfsundelete; do
  command -v "$tool" >/dev/null || { echo "needs $tool (sleuthkit, ntfs-3g)" >&2; exit 1; }
done
mkdir -p "$work"

source "$root/bench/ntfs_bench_image.sh"

# seconds RUNS COMMAND...: the best wall time of RUNS runs (the machine may be shared), to the
# tenth of a millisecond, and the largest peak memory (KiB).
seconds() {
  local runs=$1 i best="" mem=0 t m start
  shift
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
    t=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')
    read -r m <"$work/time.txt"
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    if ((m > mem)); then mem=$m; fi
  done
  echo "$best $mem"
}

# measure IMAGE WITH_FLS: "t_list m_list t_fls t_nu t_mft listed" (t_fls 0 when left out).
measure() {
  local image=$1 t_list m_list t_fls=0 m_fls t_nu m_nu t_mft m_mft listed
  cat "$image" >/dev/null  # warm the page cache so every tool reads from memory
  read -r t_list m_list < <(seconds 5 "$cli" list --json "$image")
  if (($2)); then read -r t_fls m_fls < <(seconds 3 fls -r -d -p "$image"); fi
  read -r t_nu m_nu < <(seconds 5 ntfsundelete -s "$image")
  read -r t_mft m_mft < <(seconds 5 icat "$image" 0)
  listed=$("$cli" list --json "$image" 2>/dev/null | wc -l)
  echo "$t_list $m_list $t_fls $t_nu $t_mft $listed"
}

image=$(make_image "$files")
if ((scale)); then
  large=$(make_image "$large_files")
  read -r -a small_figures < <(measure "$image" 0)
  read -r -a large_figures < <(measure "$large" 0)
  # The ratio per item compares the two lists: also time them in turns, so that both images meet
  # the same load on a shared machine, and keep the best of all their runs for it.
  small_best=${small_figures[0]} large_best=${large_figures[0]}
  for ((round = 0; round < 5; round++)); do
    read -r t m < <(seconds 1 "$cli" list --json "$image")
    small_best=$(awk -v a="$t" -v b="$small_best" 'BEGIN { print (a < b ? a : b) }')
    read -r t m < <(seconds 1 "$cli" list --json "$large")
    large_best=$(awk -v a="$t" -v b="$large_best" 'BEGIN { print (a < b ? a : b) }')
  done
  python3 - "$files" "${small_figures[@]}" "$large_files" "${large_figures[@]}" \
    "$small_best" "$large_best" <<'PY'
import sys
args = list(map(float, sys.argv[1:]))
rows = [args[0:7], args[7:14]]
small_best, large_best = args[14:16]
eps = 0.01
print(f"{'image':>18} {'items':>8} {'list s':>7} {'us/item':>8} {'B/item':>7}"
      f" {'vs ntfsundelete -s':>19} {'vs read $MFT':>13}")
for files, t_list, m_list, _, t_nu, t_mft, listed in rows:
    print(f"{int(files):>12} files {int(listed):>8} {t_list:>7.3f} {1e6 * t_list / listed:>8.2f}"
          f" {m_list * 1024 / listed:>7.0f} {t_nu / max(t_list, eps):>17.1f}x"
          f" {t_list / max(t_mft, eps):>12.2f}x")
ratio = (large_best / rows[1][6]) / (small_best / rows[0][6])
print(f"time per item, large / small: {ratio:.2f} (target <= 1.1; best of the runs above and five"
      f" more taken in turns: {small_best:.3f} s and {large_best:.3f} s)")
for files, t_list, m_list, _, t_nu, t_mft, listed in rows:
    budget = 150 * listed + 32 * 1024 * 1024
    print(f"peak memory at {int(files)} files: {m_list / 1024:.1f} MiB,"
          f" budget 150 B/item + 32 MiB = {budget / 2**20:.1f} MiB"
          f" ({'within' if m_list * 1024 <= budget else 'over'})")
PY
  exit 0
fi

read -r t_list m_list t_fls t_nu t_mft listed < <(measure "$image" 1)
python3 - "$t_list" "$t_fls" "$t_nu" "$t_mft" "$m_list" "$listed" <<'PY'
import sys
t_list, t_fls, t_nu, t_mft, m_list, listed = map(float, sys.argv[1:])
eps = 0.01
print(f"list --json (deleted only): {t_list:.3f} s, {int(listed)} items listed")
print(f"  fls -r -d -p: {t_fls:.2f} s -> list is {t_fls / max(t_list, eps):.1f}x faster (target >= 30x)")
print(f"  ntfsundelete -s: {t_nu:.3f} s -> list is {t_nu / max(t_list, eps):.1f}x faster (target >= 2x)")
print(f"  icat IMAGE 0 (read $MFT): {t_mft:.3f} s -> list takes {t_list / max(t_mft, eps):.2f}x"
      " as long (target <= 2)")
budget_kib = (200 * listed + 64 * 1024 * 1024) / 1024
print(f"peak memory of list: {m_list / 1024:.1f} MiB for {int(listed)} items"
      f" ({(m_list * 1024) / max(listed, 1):.0f} bytes per item incl. the program;"
      f" budget 200 B/item + 64 MiB = {budget_kib / 1024:.1f} MiB)")
PY
