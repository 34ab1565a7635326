#!/usr/bin/env bash
# Benchmark of reading through the image containers against the raw image they hold.
# Converts (once, cached in WORK/formats) the 200,000-file NTFS benchmark image (see
# ntfs_bench_image.sh) to E01 (ewfacquire, its default compression), VMDK, VHDX and QCOW2
# (qemu-img convert), and builds a 1.2 GiB FAT32 image (mkfs.vfat, mtools) holding a deleted
# 1 GiB file of random bytes, with an E01 of it. Then times, in one run with a warm page cache
# (best of five runs each):
#   velmora-undelete-cli list --json CONTAINER  vs  the same on the raw image
#     targets: at most 1.5x the raw time for E01, 1.2x for VMDK, VHDX and QCOW2;
#   velmora-undelete-cli cat FAT32.E01 FILE     vs  ewfexport of the same E01 to a raw file
#     target: at least as fast (ratio ewfexport / cat >= 1).
# The listings are checked to be the raw image's, and the file's bytes to be what was written.
# Usage: bench/image_formats_bench.sh [WORK_DIR]   (default /tmp/velmora-bench; needs ~12 GiB
# free: the E01s are uncompressed by ewfacquire's default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/velmora-bench}
cli=${VELMORA_CLI:-$root/build/velmora-undelete-cli}
files=${BENCH_FILES:-200000}
export MTOOLS_SKIP_CHECK=1

[[ -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
for tool in ewfacquire ewfexport qemu-img mkfs.vfat mcopy mdel python3; do
  command -v "$tool" >/dev/null || { echo "needs $tool (ewf-tools, qemu-utils, dosfstools, mtools)" >&2; exit 1; }
done
mkdir -p "$work/formats"
source "$root/bench/ntfs_bench_image.sh"
raw=$(make_image "$files")
out=$work/formats
name=$(basename "$raw" .img)

if [[ ! -f $out/$name.E01 ]]; then
  echo "Making $out/$name.E01 (ewfacquire, default compression)..." >&2
  ewfacquire -u -q -t "$out/$name.part" "$raw" >/dev/null
  # Past 1.4 GiB ewfacquire writes .E02, .E03...: each segment keeps the first one's name.
  for segment in "$out/$name.part".E*; do mv "$segment" "${segment/.part./.}"; done
fi
for format in vmdk vhdx qcow2; do
  if [[ ! -f $out/$name.$format ]]; then
    echo "Making $out/$name.$format (qemu-img convert)..." >&2
    # Made under its own name in a folder of its own: a VMDK names its extent file inside.
    rm -rf "$out/part"
    mkdir "$out/part"
    qemu-img convert -O "$format" "$raw" "$out/part/$name.$format"
    mv "$out/part/$name.$format" "$out/$name.$format"
    rmdir "$out/part"
  fi
done

fat=$out/fat32-1g.img
big=$out/big.bin
if [[ ! -f $fat.E01 ]]; then
  echo "Making $fat and its E01..." >&2
  head -c 1G /dev/urandom >"$big.part" && mv "$big.part" "$big"
  rm -f "$fat.part"
  truncate -s 1200M "$fat.part"
  mkfs.vfat -F 32 -s 8 -n BENCH "$fat.part" >/dev/null
  mcopy -i "$fat.part" "$big" "::/Big deleted file.bin"
  mdel -i "$fat.part" "::/Big deleted file.bin"
  mv "$fat.part" "$fat"
  ewfacquire -u -q -t "$fat.part" "$fat" >/dev/null
  for segment in "$fat.part".E*; do mv "$segment" "${segment/.part./.}"; done
fi

# seconds COMMAND...: the best wall time of five runs (the machine may be shared).
seconds() {
  local i best="" t start
  for ((i = 0; i < 5; i++)); do
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    t=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.4f", b - a }')
    if [[ -z $best ]] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
  done
  echo "$best"
}

want=$("$cli" list --json "$raw" 2>/dev/null | sha256sum | cut -c1-64)
for c in E01 vmdk vhdx qcow2; do
  [[ $("$cli" list --json "$out/$name.$c" 2>/dev/null | sha256sum | cut -c1-64) == "$want" ]] ||
    echo "warning: list of the $c image differs from the raw image's" >&2
done
[[ $("$cli" cat "$fat.E01" "Big deleted file.bin" 2>/dev/null | sha256sum | cut -c1-64) == \
  $(sha256sum <"$big" | cut -c1-64) ]] || echo "warning: cat from the E01 gave other bytes" >&2

cat "$raw" "$out/$name".* "$fat.E01" >/dev/null  # warm the page cache
t_raw=$(seconds "$cli" list --json "$raw")
t_e01=$(seconds "$cli" list --json "$out/$name.E01")
t_vmdk=$(seconds "$cli" list --json "$out/$name.vmdk")
t_vhdx=$(seconds "$cli" list --json "$out/$name.vhdx")
t_qcow=$(seconds "$cli" list --json "$out/$name.qcow2")
t_cat=$(seconds "$cli" cat "$fat.E01" "Big deleted file.bin")
export_to=$(mktemp -d "$work/export.XXXXXX")
trap 'rm -rf "$export_to"' EXIT
export_once() { rm -f "$export_to"/x.raw; ewfexport -u -q -t "$export_to/x" -f raw -S 0 "$fat.E01"; }
t_export=$(seconds export_once)

python3 - "$t_raw" "$t_e01" "$t_vmdk" "$t_vhdx" "$t_qcow" "$t_cat" "$t_export" <<'PY'
import sys
raw, e01, vmdk, vhdx, qcow, cat, export = (max(float(x), 0.001) for x in sys.argv[1:8])
print(f"list --json of the 200,000-file NTFS image: raw {raw:.2f} s")
for name, t, target in (("E01", e01, 1.5), ("VMDK", vmdk, 1.2), ("VHDX", vhdx, 1.2),
                        ("QCOW2", qcow, 1.2)):
    ratio = t / raw
    print(f"  {name:5} {t:.2f} s -> {ratio:.2f}x raw (target <= {target}x) "
          f"{'ok' if ratio <= target else 'MISSED'}")
ratio = export / cat
print(f"cat of a 1 GiB file from an E01: {cat:.2f} s; ewfexport of the E01 to raw {export:.2f} s"
      f" -> {ratio:.2f}x ewfexport's speed (target >= 1) {'ok' if ratio >= 1 else 'MISSED'}")
PY
