# The NTFS benchmark image, shared by the benchmarks that use it; source it with `work` set.
# make_image FILES [folders] writes the cached image's path to stdout, building it first when
# missing; with "folders" whole folders are deleted too (see ntfs_bench_tree.py).
# bench_manifest FILES [folders] writes what the generator made: one line per file,
# "path<TAB>deleted" (1 or 0); every file has content (100 to 1,999 bytes).
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

make_image() {
  local count=$1 folders=${2:-} image=$work/ntfs-$1${2:+-folders}.img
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
    if ! python3 "$bench_dir/ntfs_bench_tree.py" write "$mnt" "$count" ${folders:+--delete-folders}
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
  python3 "$bench_dir/ntfs_bench_tree.py" manifest "$1" ${2:+--delete-folders}
}
