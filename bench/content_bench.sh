#!/usr/bin/env bash
# Benchmark of the content readers against The Sleuth Kit's icat and a plain read of the image.
# Builds (once, cached in WORK) two images:
#   FAT32, 1.2 GiB (mkfs.vfat, mtools): a deleted 1 GiB file, contiguous;
#   NTFS, 1.5 GiB (mkntfs, ntfs-3g FUSE mount: needs root and /dev/fuse for that step only):
#     a deleted 1 GiB file, contiguous, and a 256 MiB file written into a compressed folder.
# Then times, in one run each with a warm page cache:
#   velmora-undelete-cli cat IMAGE PATH > /dev/null   vs  icat IMAGE INODE > /dev/null
#                                                      vs  cat IMAGE > /dev/null
# checks that both tools gave the bytes that were written, and prints the ratios. Speeds are
# compared as bytes per second (the file's size for cat of a file, the image's for the plain
# read). Targets: at least icat's speed everywhere, twice it on the compressed file, 70 % of the
# plain read on the contiguous files.
# Usage: bench/content_bench.sh [WORK_DIR]   (default /tmp/velmora-bench; needs ~6 GiB free)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/velmora-bench}/content
cli=${VELMORA_CLI:-$root/build/velmora-undelete-cli}
export MTOOLS_SKIP_CHECK=1

[[ -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
for tool in icat fls istat python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (sleuthkit, python3)" >&2; exit 1; }
done
mkdir -p "$work"
fat=$work/fat32-1g.img
ntfs=$work/ntfs-1g.img
big=$work/big.bin    # the 1 GiB content, kept to check what comes back
text=$work/text.bin  # the 256 MiB compressible content

if [[ ! -f $big ]]; then
  echo "Making the 1 GiB and 256 MiB contents..." >&2
  head -c 1G /dev/urandom >"$big.part" && mv "$big.part" "$big"
fi
if [[ ! -f $text ]]; then
  # Log-like lines: LZNT1 halves them or better, as it would real text.
  python3 - "$text.part" <<'PY'
import random, sys
random.seed(4)
words = [w.encode() for w in "alpha beta gamma delta error warning info debug request reply "
         "user disk volume cluster record sector file folder".split()]
out = open(sys.argv[1], "wb")
total, n = 256 << 20, 0
while total > 0:
    line = b"%08d %s %s %s %d\n" % (n, random.choice(words), random.choice(words),
                                     random.choice(words), random.randrange(100000))
    out.write(line[:total])
    total -= len(line)
    n += 1
PY
  mv "$text.part" "$text"
fi

if [[ ! -f $fat ]]; then
  echo "Making $fat..." >&2
  rm -f "$fat.part"
  truncate -s 1200M "$fat.part"
  mkfs.vfat -F 32 -s 8 -n BENCH "$fat.part" >/dev/null
  mcopy -i "$fat.part" "$big" "::/Big deleted file.bin"
  mdel -i "$fat.part" "::/Big deleted file.bin"
  mv "$fat.part" "$fat"
fi

if [[ ! -f $ntfs ]]; then
  for tool in mkntfs ntfs-3g setfattr; do
    command -v "$tool" >/dev/null || { echo "making the image needs $tool" >&2; exit 1; }
  done
  echo "Making $ntfs..." >&2
  mnt=$(mktemp -d "$work/mnt.XXXXXX")
  rm -f "$ntfs.part"
  truncate -s 1500M "$ntfs.part"
  mkntfs -q -Q -F -c 4096 -L BENCH "$ntfs.part" >/dev/null
  ntfs-3g -o big_writes,compression "$ntfs.part" "$mnt"
  trap 'mountpoint -q "$mnt" && umount "$mnt"; rmdir "$mnt" 2>/dev/null || true' EXIT
  mkdir "$mnt/compressed"
  setfattr -n system.ntfs_attrib_be -v 0x00000810 "$mnt/compressed"
  cp "$big" "$mnt/Big deleted file.bin"
  cp "$text" "$mnt/compressed/Log file.txt"
  sync
  rm "$mnt/Big deleted file.bin"
  umount "$mnt"
  mv "$ntfs.part" "$ntfs"
fi

# The metadata address fls gives a file: "r/r * 1234:\tname" -> 1234 (NTFS: 64-128-1).
address() {  # IMAGE FLS-OPTIONS PATH
  fls $2 "$1" | awk -F'\t' -v p="$3" '$2 == p { n = split($1, a, " "); sub(/:$/, "", a[n]); print a[n]; exit }'
}
fat_inode=$(address "$fat" "-r -d -p" "Big deleted file.bin")
ntfs_inode=$(address "$ntfs" "-r -d -p" "Big deleted file.bin")
log_inode=$(address "$ntfs" "-r -p" "compressed/Log file.txt")
[[ -n $fat_inode && -n $ntfs_inode && -n $log_inode ]] || { echo "fls did not find the files" >&2; exit 1; }
[[ $(istat "$ntfs" "$log_inode") == *"Non-Resident, Compressed"* ]] ||
  { echo "the log file is not compressed" >&2; exit 1; }

seconds() { /usr/bin/time -f '%e' -o "$work/time.txt" "$@" >/dev/null 2>&1 || true; cat "$work/time.txt"; }
check() {  # WANTED-SHA256 WHAT COMMAND...
  local want=$1 what=$2
  shift 2
  [[ $("$@" 2>/dev/null | sha256sum | cut -c1-64) == "$want" ]] || echo "warning: $what gave other bytes" >&2
}
want_big=$(sha256sum "$big" | cut -c1-64)
want_text=$(sha256sum "$text" | cut -c1-64)
check "$want_big" "cat on FAT32" "$cli" cat "$fat" "Big deleted file.bin"
check "$want_big" "icat on FAT32" icat "$fat" "$fat_inode"
check "$want_big" "cat on NTFS" "$cli" cat "$ntfs" "Big deleted file.bin"
check "$want_big" "icat on NTFS" icat "$ntfs" "$ntfs_inode"
check "$want_text" "cat of the compressed file" "$cli" cat --all "$ntfs" "compressed/Log file.txt"
check "$want_text" "icat of the compressed file" icat "$ntfs" "$log_inode"

cat "$fat" "$ntfs" >/dev/null  # warm the page cache so every tool reads from memory
t_fat_plain=$(seconds cat "$fat")
t_fat_ours=$(seconds "$cli" cat "$fat" "Big deleted file.bin")
t_fat_icat=$(seconds icat "$fat" "$fat_inode")
t_ntfs_plain=$(seconds cat "$ntfs")
t_ntfs_ours=$(seconds "$cli" cat "$ntfs" "Big deleted file.bin")
t_ntfs_icat=$(seconds icat "$ntfs" "$ntfs_inode")
t_log_ours=$(seconds "$cli" cat --all "$ntfs" "compressed/Log file.txt")
t_log_icat=$(seconds icat "$ntfs" "$log_inode")

python3 - "$(stat -c %s "$fat")" "$(stat -c %s "$ntfs")" "$(stat -c %s "$big")" "$(stat -c %s "$text")" \
  "$t_fat_plain" "$t_fat_ours" "$t_fat_icat" "$t_ntfs_plain" "$t_ntfs_ours" "$t_ntfs_icat" \
  "$t_log_ours" "$t_log_icat" <<'PY'
import sys
fat_size, ntfs_size, big, text = map(int, sys.argv[1:5])
tfp, tfo, tfi, tnp, tno, tni, tlo, tli = (max(float(x), 0.01) for x in sys.argv[5:13])
mib = 1 << 20
def line(name, size, ours, icat, plain=None, plain_size=None, icat_target=1.0):
    print(f"{name}: cat {ours:.2f} s ({size / mib / ours:.0f} MiB/s), icat {icat:.2f} s"
          f" -> {icat / ours:.2f}x icat (target >= {icat_target:g}x)")
    if plain is not None:
        ratio = (size / ours) / (plain_size / plain)
        print(f"  plain read of the image {plain:.2f} s ({plain_size / mib / plain:.0f} MiB/s)"
              f" -> cat runs at {ratio * 100:.0f} % of it (target >= 70 %)")
line("FAT32, deleted 1 GiB contiguous", big, tfo, tfi, tfp, fat_size)
line("NTFS, deleted 1 GiB contiguous", big, tno, tni, tnp, ntfs_size)
line("NTFS, 256 MiB compressed by ntfs-3g", text, tlo, tli, icat_target=2)
PY
