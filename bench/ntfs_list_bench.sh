#!/usr/bin/env bash
# Benchmark of the NTFS listing against The Sleuth Kit, ntfsundelete and a plain read of $MFT.
# Builds (once, cached in WORK) a 4 GiB NTFS image holding 200,000 small files in 4,000 folders,
# about half of them deleted, made with mkntfs and an ntfs-3g FUSE mount (needs root and
# /dev/fuse for that step only). Then times, in one run on the same image:
#   velmora-undelete-cli list IMAGE   vs  fls -r -d -p IMAGE
#                                     vs  ntfsundelete -s IMAGE
#                                     vs  icat IMAGE 0 > /dev/null   (the bytes of $MFT)
# and reports the ratios (best of three runs each) and the peak memory per listed item.
# Usage: bench/ntfs_list_bench.sh [WORK_DIR]   (default /tmp/velmora-bench; needs ~5 GiB free)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/velmora-bench}
cli=${VELMORA_CLI:-$root/build/velmora-undelete-cli}
files=${BENCH_FILES:-200000}
folders=${BENCH_FOLDERS:-4000}
image=$work/ntfs-${files}.img

[[ -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
for tool in fls icat ntfsundelete; do
  command -v "$tool" >/dev/null || { echo "needs $tool (sleuthkit, ntfs-3g)" >&2; exit 1; }
done
mkdir -p "$work"

if [[ ! -f $image ]]; then
  for tool in mkntfs ntfs-3g; do
    command -v "$tool" >/dev/null || { echo "making the image needs $tool" >&2; exit 1; }
  done
  echo "Making $image with $files files in $folders folders (several minutes)..." >&2
  mnt=$(mktemp -d "$work/mnt.XXXXXX")
  part=$image.part
  rm -f "$part"
  truncate -s 4G "$part"
  mkntfs -q -Q -F -c 4096 -s 512 -p 0 -H 255 -S 63 -L BENCH "$part" >/dev/null
  ntfs-3g -o big_writes "$part" "$mnt"
  trap 'mountpoint -q "$mnt" && umount "$mnt"; rmdir "$mnt" 2>/dev/null || true' EXIT
  # 40 top folders x 100 subfolders x 50 files; contents of 100 to 2,000 bytes, so most stay
  # resident in their records and the image fills fast.
  python3 - "$mnt" "$files" "$folders" <<'PY'
import os, sys
mnt, total, folders = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
per_folder = max(1, total // folders)
block = b"benchmark line of text, nothing to see here\n" * 50
n = 0
for i in range(folders):
    d = os.path.join(mnt, f"Project folder {i // 100:03d}", f"Sub folder {i % 100:02d}")
    os.makedirs(d, exist_ok=True)
    for j in range(per_folder):
        with open(os.path.join(d, f"Document {n:06d} of the benchmark.txt"), "wb") as f:
            f.write(block[: 100 + (n * 37) % 1900])
        n += 1
# Delete every other file.
for top in sorted(os.listdir(mnt)):
    if not top.startswith("Project"):
        continue
    for sub in sorted(os.listdir(os.path.join(mnt, top))):
        d = os.path.join(mnt, top, sub)
        for name in os.listdir(d):
            if int(name.split()[1]) % 2 == 0:
                os.unlink(os.path.join(d, name))
PY
  sync
  umount "$mnt"
  mv "$part" "$image"
fi

# Best time of three runs (the machine may be shared) and the largest peak memory.
seconds() {
  local i best="" mem=0 t m
  for i in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
    read -r t m <"$work/time.txt"
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    if ((m > mem)); then mem=$m; fi
  done
  echo "$best $mem"
}

cat "$image" >/dev/null  # warm the page cache so every tool reads from memory
read -r t_list m_list < <(seconds "$cli" list "$image")
read -r t_fls m_fls < <(seconds fls -r -d -p "$image")
read -r t_nu m_nu < <(seconds ntfsundelete -s "$image")
read -r t_mft m_mft < <(seconds icat "$image" 0)
listed=$("$cli" list "$image" 2>/dev/null | wc -l)

python3 - "$t_list" "$t_fls" "$t_nu" "$t_mft" "$m_list" "$listed" <<'PY'
import sys
t_list, t_fls, t_nu, t_mft, m_list, listed = map(float, sys.argv[1:])
eps = 0.01
print(f"list (deleted only): {t_list:.2f} s, {int(listed)} items listed")
print(f"  fls -r -d -p: {t_fls:.2f} s -> list is {t_fls / max(t_list, eps):.1f}x faster (target >= 30x)")
print(f"  ntfsundelete -s: {t_nu:.2f} s -> list is {t_nu / max(t_list, eps):.1f}x faster (target > 1x)")
print(f"  icat IMAGE 0 (read $MFT): {t_mft:.2f} s -> list takes {t_list / max(t_mft, eps):.2f}x"
      " as long (target <= 3)")
budget_kib = (200 * listed + 64 * 1024 * 1024) / 1024
print(f"peak memory of list: {m_list / 1024:.1f} MiB for {int(listed)} items"
      f" ({(m_list * 1024) / max(listed, 1):.0f} bytes per item incl. the program;"
      f" budget 200 B/item + 64 MiB = {budget_kib / 1024:.1f} MiB)")
PY
