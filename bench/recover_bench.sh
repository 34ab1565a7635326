#!/usr/bin/env bash
# Benchmark of recover against The Sleuth Kit's tsk_recover on the NTFS benchmark image (the
# 200,000-file image of bench/ntfs_list_bench.sh, about half of them deleted; made by that script
# when it is not cached yet). Times, in one run, from a warm page cache, writing to WORK:
#   velmora-undelete-cli recover IMAGE --to OUT        (deleted files)
#   tsk_recover IMAGE OUT                              (deleted files only, its default)
#   velmora-undelete-cli recover --zip IMAGE --to OUT
# then checks that recover and tsk_recover wrote the same file contents and that unzip accepts
# the archives, and prints the ratios.
# Usage: bench/recover_bench.sh [WORK_DIR]   (default /tmp/velmora-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/velmora-bench}
cli=${VELMORA_CLI:-$root/build/velmora-undelete-cli}
files=${BENCH_FILES:-200000}
image=$work/ntfs-${files}.img

[[ -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
for tool in tsk_recover unzip sha256sum; do
  command -v "$tool" >/dev/null || { echo "needs $tool (sleuthkit, unzip, coreutils)" >&2; exit 1; }
done
if [[ ! -f $image ]]; then
  echo "No $image yet: making it with bench/ntfs_list_bench.sh" >&2
  "$root/bench/ntfs_list_bench.sh" "$work" >&2
fi

out=$(mktemp -d "$work/recover.XXXXXX")
trap 'rm -rf "$out"' EXIT
mkdir "$out/velmora" "$out/tsk" "$out/zip"

seconds() { /usr/bin/time -f '%e' -o "$out/time.txt" "$@" >/dev/null 2>&1 || true; cat "$out/time.txt"; }

cat "$image" >/dev/null  # warm the page cache so every tool reads from memory
sync
t_recover=$(seconds "$cli" recover "$image" --to "$out/velmora")
sync
t_tsk=$(seconds tsk_recover "$image" "$out/tsk")
sync
t_zip=$(seconds "$cli" recover --zip "$image" --to "$out/zip")
sync

count() { find "$1" -type f | wc -l; }
contents() { (cd "$1" && find . -type f -print0 | xargs -0 -r sha256sum | cut -c1-64 | sort | sha256sum | cut -c1-64); }
n_recover=$(count "$out/velmora")
n_tsk=$(count "$out/tsk")
same=no
[[ $(contents "$out/velmora") == $(contents "$out/tsk") ]] && same=yes
archives=0
entries=0
for zip in "$out"/zip/*.zip; do
  [[ -f $zip ]] || continue
  unzip -tq "$zip" >/dev/null || { echo "unzip -t failed on $zip" >&2; exit 1; }
  archives=$((archives + 1))
  entries=$((entries + $(unzip -Z1 "$zip" | wc -l)))
done

python3 - "$t_recover" "$t_tsk" "$t_zip" "$n_recover" "$n_tsk" "$same" "$archives" "$entries" <<'PY'
import sys
t_recover, t_tsk, t_zip = map(float, sys.argv[1:4])
n_recover, n_tsk = int(sys.argv[4]), int(sys.argv[5])
same, archives, entries = sys.argv[6], int(sys.argv[7]), int(sys.argv[8])
eps = 0.01
print(f"recover (deleted files): {t_recover:.2f} s, {n_recover} files")
print(f"  tsk_recover: {t_tsk:.2f} s, {n_tsk} files -> recover is {t_tsk / max(t_recover, eps):.1f}x faster"
      " (target >= 5x)")
print(f"  same contents as tsk_recover: {same}")
print(f"recover --zip: {t_zip:.2f} s, {archives} archive(s) with {entries} entries, unzip -t clean"
      f" -> {t_tsk / max(t_zip, eps):.1f}x faster than tsk_recover,"
      f" {t_zip / max(t_recover, eps):.1f}x the time of a plain recover")
PY
