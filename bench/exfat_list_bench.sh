#!/usr/bin/env bash
# Benchmark of the exFAT listing and content against The Sleuth Kit and a plain read.
# Builds (once, cached in WORK) an exFAT image of about 1.5 GiB with mkfs.exfat and an exfat-fuse
# mount on a loop device (run as root): 50,000 small files in 100 folders, every other one
# deleted, and a deleted 1 GiB file. Then times, in one run on the same image:
#   velmora-undelete-cli list IMAGE               vs  fls -r -d -p IMAGE
#   velmora-undelete-cli cat IMAGE big.bin        vs  dd of the same 1 GiB of the image
# and reports the ratios.
# Usage: bench/exfat_list_bench.sh [WORK_DIR]   (default /tmp/velmora-bench; needs ~2 GiB free)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/velmora-bench}
cli=${VELMORA_CLI:-$root/build/velmora-undelete-cli}
image=$work/exfat-50k.img
files=${BENCH_FILES:-50000}

[[ -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
command -v fls >/dev/null || { echo "needs The Sleuth Kit (fls)" >&2; exit 1; }
mkdir -p "$work"

if [[ ! -f $image ]]; then
  for tool in mkfs.exfat mount.exfat-fuse losetup; do
    command -v "$tool" >/dev/null || { echo "needs $tool (exfatprogs, exfat-fuse)" >&2; exit 1; }
  done
  [[ $(id -u) == 0 ]] || { echo "making the image needs root (loop device, FUSE)" >&2; exit 1; }
  echo "Making $image with $files files (a few minutes)..." >&2
  mnt=$work/exfat-mnt
  mkdir -p "$mnt"
  truncate -s 1600M "$image.part"
  loop=$(losetup -f --show "$image.part")
  trap 'mountpoint -q "$mnt" && umount "$mnt"; losetup -d "$loop" 2>/dev/null || true' EXIT
  mkfs.exfat -c 4K -L BENCH "$loop" >/dev/null
  mount.exfat-fuse "$loop" "$mnt" >/dev/null
  # The big file first, so that it lies in one run.
  head -c 1G /dev/urandom >"$mnt/big.bin"
  python3 - "$mnt" "$files" <<'PY'
import os, sys
mnt, total = sys.argv[1], int(sys.argv[2])
per_folder = 500
for n in range(total):
    d = os.path.join(mnt, f"Folder {n // per_folder:03d}")
    if n % per_folder == 0:
        os.mkdir(d)
    with open(os.path.join(d, f"Document number {n:06d} of the benchmark.txt"), "wb") as f:
        f.write(bytes([n % 256]) * (100 + n % 900))
for n in range(0, total, 2):
    os.remove(os.path.join(mnt, f"Folder {n // per_folder:03d}",
                           f"Document number {n:06d} of the benchmark.txt"))
PY
  rm "$mnt/big.bin"
  umount "$mnt"
  losetup -d "$loop"
  trap - EXIT
  mv "$image.part" "$image"
fi

# The best of three runs: the first of a series pays for what the cache does not hold yet.
seconds() {
  local best=
  for _ in 1 2 3; do
    /usr/bin/time -f '%e' -o "$work/time.txt" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
    best=$(python3 -c 'import sys; print(min(float(x) for x in sys.argv[1:] if x))' $best "$(tail -1 "$work/time.txt")")
  done
  echo "$best"
}

cat "$image" >/dev/null  # warm the page cache so every tool reads from memory
t_list=$(seconds "$cli" list "$image")
t_fls=$(seconds fls -r -d -p "$image")
deleted=$("$cli" list "$image" 2>/dev/null | wc -l)

# Where big.bin lies: its first cluster, from the listing, in the cluster heap.
key=$("$cli" list --json "$image" 2>/dev/null | python3 -c '
import json, sys
for line in sys.stdin:
    item = json.loads(line)
    if item["path"] == "big.bin":
        print(item["key"])')
read -r heap shift < <(python3 - "$image" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read(512)
print(struct.unpack_from("<I", b, 0x58)[0] << b[0x6C], b[0x6C] + b[0x6D])
PY
)
offset=$((heap + (key - 2) * (1 << shift)))
t_cat=$(seconds "$cli" cat "$image" big.bin)
t_dd=$(seconds dd if="$image" of=/dev/null bs=1M iflag=skip_bytes,count_bytes skip="$offset" \
  count=$((1 << 30)))

python3 - "$t_list" "$t_fls" "$deleted" "$t_cat" "$t_dd" <<'PY'
import sys
t_list, t_fls, deleted, t_cat, t_dd = map(float, sys.argv[1:])
eps = 0.01
print(f"list (deleted only): {t_list:.2f} s, {int(deleted)} lines; fls -r -d -p: {t_fls:.2f} s"
      f" -> list is {t_fls / max(t_list, eps):.1f}x faster (target >= 30x)")
speed = t_dd / max(t_cat, eps)
print(f"cat of the deleted 1 GiB big.bin: {t_cat:.2f} s; dd of the same bytes: {t_dd:.2f} s"
      f" -> {100 * speed:.0f} % of a plain read (target >= 90 %)")
# cat scans the volume first, as list does; the reading alone is what the rest takes.
reading = max(t_cat - t_list, eps)
print(f"the reading alone (cat less the scan, {t_list:.2f} s): {reading:.2f} s"
      f" -> {100 * t_dd / reading:.0f} % of a plain read")
PY
