#!/usr/bin/env bash
# Benchmark of the FAT listing against The Sleuth Kit and a plain read of the image.
# Builds (once, cached in WORK) a FAT32 image of about 2 GiB holding 50,000 files with long
# names in nested folders, about half of them deleted, made with mkfs.vfat and mtools. Then times,
# in one run on the same image:
#   velmora-undelete-cli list IMAGE         vs  fls -r -d -p IMAGE
#   velmora-undelete-cli list --all IMAGE   vs  cat IMAGE > /dev/null
# and reports the ratios and the peak memory per listed item.
# Usage: bench/fat_list_bench.sh [WORK_DIR]   (default /tmp/velmora-bench; needs ~4 GiB free)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/velmora-bench}
cli=${VELMORA_CLI:-$root/build/velmora-undelete-cli}
image=$work/fat32-50k.img
files=${BENCH_FILES:-50000}
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=0

[[ -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
command -v fls >/dev/null || { echo "needs The Sleuth Kit (fls)" >&2; exit 1; }
mkdir -p "$work"

if [[ ! -f $image ]]; then
  echo "Making $image with $files files (a few minutes)..." >&2
  tree=$work/tree
  rm -rf "$tree" && mkdir -p "$tree"
  # 50 top folders x 10 subfolders x 100 files; sizes spread from 1 KiB to 79 KiB (~2 GiB in all).
  python3 - "$tree" "$files" <<'PY'
import os, sys
tree, total = sys.argv[1], int(sys.argv[2])
per_leaf = 100
leaves = max(1, total // per_leaf)
block = bytes(range(256)) * 320
n = 0
for i in range(leaves):
    d = os.path.join(tree, f"Project folder {i // 10:03d}", f"Sub folder with a long name {i % 10}")
    os.makedirs(d, exist_ok=True)
    for j in range(per_leaf):
        size = 1024 * (1 + (n * 37) % 79)
        with open(os.path.join(d, f"Document number {n:06d} of the benchmark.txt"), "wb") as f:
            f.write((block * (size // len(block) + 1))[:size])
        n += 1
PY
  rm -f "$image"
  truncate -s 2200M "$image"
  mkfs.vfat -F 32 -s 8 -n BENCH "$image" >/dev/null
  for top in "$tree"/*; do mcopy -s -Q -i "$image" "$top" ::/; done
  # Delete every other file of each folder.
  (cd "$tree" && find . -type f -name '*[02468] of the benchmark.txt' | sed 's|^\./|::/|') >"$work/delete.txt"
  xargs -d '\n' -n 500 mdel -i "$image" <"$work/delete.txt"
  rm -rf "$tree"
fi

seconds() { /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>&1; cat "$work/time.txt"; }

cat "$image" >/dev/null  # warm the page cache so every tool reads from memory
read -r t_list m_list < <(seconds "$cli" list "$image")
read -r t_fls m_fls < <(seconds fls -r -d -p "$image")
read -r t_all m_all < <(seconds "$cli" list --all "$image")
read -r t_cat m_cat < <(seconds cat "$image")
items=$("$cli" list --all "$image" 2>/dev/null | wc -l)
deleted=$("$cli" list "$image" 2>/dev/null | wc -l)

python3 - "$t_list" "$t_fls" "$t_all" "$t_cat" "$m_all" "$items" "$deleted" "$m_list" <<'PY'
import sys
t_list, t_fls, t_all, t_cat, m_all, items, deleted, m_list = map(float, sys.argv[1:])
eps = 0.01
print(f"list (deleted only): {t_list:.2f} s, {int(deleted)} items; fls -r -d -p: {t_fls:.2f} s"
      f" -> list is {t_fls / max(t_list, eps):.1f}x faster (target >= 10x)")
print(f"list --all: {t_all:.2f} s, {int(items)} items; cat IMAGE: {t_cat:.2f} s"
      f" -> ratio {t_all / max(t_cat, eps):.2f} (target <= 3)")
budget_kib = (200 * items + 64 * 1024 * 1024) / 1024
print(f"peak memory of list --all: {m_all / 1024:.1f} MiB for {int(items)} items"
      f" ({(m_all * 1024) / max(items, 1):.0f} bytes per item incl. the program;"
      f" budget 200 B/item + 64 MiB = {budget_kib / 1024:.1f} MiB)")
PY
