#!/usr/bin/env bash
# Benchmark of the lost-partition sweep against TestDisk and a plain read of the disk.
# Builds (once, cached in WORK) a 64 GiB sparse disk image without a partition table holding
# eight volumes made by mkfs.vfat and mkntfs: on track and cylinder starts as old tools laid them
# out, on 1 MiB boundaries as tools since 2008 do, one ending at the end of the disk, and two whose
# main boot sector was wiped. Then, in one run on the same image:
#   velmora-undelete-cli partitions --json IMAGE   vs  cat IMAGE > /dev/null
#                                                  vs  testdisk /log /cmd IMAGE analyse,search
# (TestDisk's quick search, run from the command line; its log gives what it found).
# mkntfs seeds its serials from the clock, so NTFS volumes made in the same second share a serial
# (as cloned volumes do); the sweep must still list each. Reports the times, the bytes each read
# (from /proc/PID/io) as a fraction of the disk, and which of the volumes each found.
# Usage: bench/partition_bench.sh [WORK_DIR]   (default /tmp/velmora-partition-bench; the image
# takes 64 GiB of address space but only a few MiB of disk)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/velmora-partition-bench}
cli=${VELMORA_CLI:-$root/build/velmora-undelete-cli}
image=$work/disk64g.img
volumes=$work/volumes.txt

[[ -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
for tool in mkfs.vfat mkntfs python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
mkdir -p "$work"
work=$(cd "$work" && pwd)

# name fs start sectors wiped-sector (- for none)
cat >"$volumes" <<'EOF'
fat32-track-63            FAT32 63         81920   -
fat16-cylinder-100        FAT16 1606500    66000   -
ntfs-logical-cyl-200      NTFS  3213063    530082  -
ntfs-aligned-16g          NTFS  33554432   1048576 -
fat32-aligned-40g         FAT32 83886080   131072  -
fat32-aligned-48g-wiped   FAT32 100663296  131072  100663296
ntfs-aligned-56g-wiped    NTFS  117440512  524288  117440512
ntfs-aligned-disk-end     NTFS  133693440  524288  -
EOF
disk_sectors=$((64 * 1024 * 1024 * 2))

if [[ ! -f $image ]]; then
  echo "Making $image ..." >&2
  rm -f "$image.part"
  truncate -s 64G "$image.part"
  while read -r name fs start sectors wiped; do
    case $fs in
      FAT16) mkfs.vfat -F 16 -s 4 -r 512 --offset "$start" -h "$start" -n BENCH16 \
               "$image.part" $((sectors / 2)) >/dev/null 2>&1 ;;
      FAT32) mkfs.vfat -F 32 -s 1 --offset "$start" -h "$start" -n BENCH32 \
               "$image.part" $((sectors / 2)) >/dev/null 2>&1 ;;
      NTFS)
        vol=$work/ntfs.vol
        rm -f "$vol" && truncate -s $((sectors * 512)) "$vol"
        mkntfs -Q -q -F -c 4096 -s 512 -p "$start" -H 255 -S 63 -L "$name" "$vol" >/dev/null 2>&1
        dd if="$vol" of="$image.part" bs=1M seek=$((start * 512)) oflag=seek_bytes \
          conv=notrunc,sparse status=none
        rm -f "$vol" ;;
    esac
    if [[ $wiped != - ]]; then
      dd if=/dev/zero of="$image.part" bs=512 seek="$wiped" count=1 conv=notrunc status=none
    fi
  done <"$volumes"
  mv "$image.part" "$image"
fi

# Runs a command in a shell of its own and prints "seconds bytes-read": the kernel adds a reaped
# child's I/O counts to its parent's.
measure() {
  bash -c '
    before=$(awk "/^rchar/ {print \$2}" /proc/$$/io)
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    after=$(awk "/^rchar/ {print \$2}" /proc/$$/io)
    echo "$(awk "BEGIN {print $end - $start}") $((after - before))"' _ "$@"
}

disk_bytes=$((disk_sectors * 512))
echo "Disk: $image, $disk_bytes bytes ($disk_sectors sectors), $(wc -l <"$volumes") volumes" >&2

read -r cat_s cat_bytes < <(measure cat "$image")
read -r sweep_s sweep_bytes < <(measure "$cli" partitions --json "$image")
"$cli" partitions --json "$image" >"$work/velmora.json" 2>/dev/null

have_testdisk=0
if command -v testdisk >/dev/null; then
  have_testdisk=1
  rm -f "$work/testdisk.log"
  read -r td_s td_bytes < <(cd "$work" && measure testdisk /log /cmd "$image" analyse,search)
fi

python3 - "$volumes" "$work/velmora.json" "$work/testdisk.log" "$have_testdisk" \
  "$disk_bytes" "$cat_s" "$cat_bytes" "$sweep_s" "$sweep_bytes" "${td_s:-0}" "${td_bytes:-0}" <<'PY'
import json, re, sys
(vol_file, velmora_file, td_log, have_td, disk_bytes, cat_s, cat_b, sweep_s, sweep_b, td_s,
 td_b) = sys.argv[1:]
disk_bytes = int(disk_bytes)
volumes = [line.split() for line in open(vol_file) if line.strip()]
found = {(v["fileSystem"], v["startSector"]) for v in map(json.loads, open(velmora_file))}
td_found = set()
if have_td == "1":
    # Lines of the search result: name, start C H S, end C H S, sectors (255 heads, 63 sectors).
    section = open(td_log, errors="replace").read().split("search_part()")[-1]
    pattern = re.compile(r"^\s+(\S.*?)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)\s+(\d+)"
                         r"(?:\s+\[.*\])?\s*$", re.M)
    for m in pattern.finditer(section):
        kind = next((k for k in ("NTFS", "FAT32", "FAT16") if k in m[1]), None)
        if kind:
            c, h, s = int(m[2]), int(m[3]), int(m[4])
            td_found.add((kind, (c * 255 + h) * 63 + s - 1))
print(f"{'volume':26} {'fs':5} {'start':>10}  velmora  testdisk")
missed = 0
for name, fs, start, sectors, wiped in volumes:
    key = (fs, int(start))
    v = key in found
    t = key in td_found if have_td == "1" else None
    if t and not v:
        missed += 1
    print(f"{name:26} {fs:5} {start:>10}  {'found' if v else '-':7}  "
          f"{'n/a' if t is None else ('found' if t else '-')}")
extra = sorted(found - {(fs, int(start)) for _, fs, start, _, _ in volumes})
if extra:
    print("velmora also listed:", extra)
def frac(b):
    return f"{int(b) / disk_bytes * 100:.4f} %"
print()
print(f"cat IMAGE:            {float(cat_s):8.2f} s  read {int(cat_b):>14} bytes ({frac(cat_b)})")
print(f"velmora partitions:   {float(sweep_s):8.2f} s  read {int(sweep_b):>14} bytes ({frac(sweep_b)})")
if have_td == "1":
    print(f"testdisk analyse:     {float(td_s):8.2f} s  read {int(td_b):>14} bytes ({frac(td_b)})")
print()
print(f"sweep / cat time: {float(sweep_s) / float(cat_s):.4f}")
if have_td == "1" and float(td_s) > 0:
    print(f"sweep / testdisk time: {float(sweep_s) / float(td_s):.4f}; "
          f"bytes: {int(sweep_b) / max(1, int(td_b)):.4f}")
print(f"target: sweep reads <= 1 % of the disk: {'met' if int(sweep_b) <= disk_bytes / 100 else 'MISSED'}; "
      f"finds every volume TestDisk finds: {'met' if missed == 0 else f'MISSED {missed}'}")
PY
