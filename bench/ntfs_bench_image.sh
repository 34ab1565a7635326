# The NTFS benchmark image, shared by the benchmarks that use it; source it with `work` set.
# make_image FILES writes the cached image's path to stdout, building it first when missing.
# bench_manifest FILES writes what the generator made: one line per file, "path<TAB>deleted"
# (1 or 0); every file has content (100 to 1,999 bytes).

make_image() {
  local count=$1 image=$work/ntfs-$1.img
  if [[ ! -f $image ]]; then
    for tool in mkntfs ntfs-3g; do
      command -v "$tool" >/dev/null || { echo "making the image needs $tool" >&2; exit 1; }
    done
    echo "Making $image with $count files (about a minute per 100,000)..." >&2
    local mnt part=$image.part
    mnt=$(mktemp -d "$work/mnt.XXXXXX")
    rm -f "$part"
    # 1 KiB per record and about half of the contents in clusters of their own: 8 KiB a file.
    local bytes=$((count * 8192))
    ((bytes < 4 * 1024 * 1024 * 1024)) && bytes=$((4 * 1024 * 1024 * 1024))
    truncate -s "$bytes" "$part"
    mkntfs -q -Q -F -c 4096 -s 512 -p 0 -H 255 -S 63 -L BENCH "$part" >/dev/null
    ntfs-3g -o big_writes "$part" "$mnt"
    # One big folder (a tenth of the files), the rest 50 to a folder, 100 folders to a top
    # folder; contents of 100 to 2,000 bytes, so most stay resident and the image fills fast.
    if ! python3 - "$mnt" "$count" <<'PY'
import os, sys
mnt, total = sys.argv[1], int(sys.argv[2])
big = total // 10
per_folder = 50
block = b"benchmark line of text, nothing to see here\n" * 50
n = 0
def write(d, n):
    with open(os.path.join(d, f"Document {n:07d} of the benchmark.txt"), "wb") as f:
        f.write(block[: 100 + (n * 37) % 1900])
d = os.path.join(mnt, "Big folder")
os.makedirs(d)
for _ in range(big):
    write(d, n)
    n += 1
i = 0
while n < total:
    d = os.path.join(mnt, f"Project folder {i // 100:03d}", f"Sub folder {i % 100:02d}")
    os.makedirs(d, exist_ok=True)
    for _ in range(min(per_folder, total - n)):
        write(d, n)
        n += 1
    i += 1
# Delete every other file.
for top, _, names in os.walk(mnt):
    for name in names:
        if int(name.split()[1]) % 2 == 0:
            os.unlink(os.path.join(top, name))
PY
    then
      umount "$mnt"; rmdir "$mnt"; rm -f "$part"; exit 1
    fi
    sync
    umount "$mnt"
    rmdir "$mnt"
    mv "$part" "$image"
  fi
  echo "$image"
}

bench_manifest() {
  python3 - "$1" <<'PY'
import sys
total = int(sys.argv[1])
big, per_folder = total // 10, 50
for n in range(big):
    print(f"Big folder/Document {n:07d} of the benchmark.txt\t{int(n % 2 == 0)}")
n, i = big, 0
while n < total:
    d = f"Project folder {i // 100:03d}/Sub folder {i % 100:02d}"
    for _ in range(min(per_folder, total - n)):
        print(f"{d}/Document {n:07d} of the benchmark.txt\t{int(n % 2 == 0)}")
        n += 1
    i += 1
PY
}
