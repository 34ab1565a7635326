#!/usr/bin/env bash
# Benchmark of carving against PhotoRec on a quick-formatted 4 GiB camera card.
# Builds a FAT32 image of 4 GiB (sparse where nothing was written) with mkfs.vfat and mtools:
# eight rounds of pictures (ImageMagick), documents and archives (Python's zipfile) and a PDF,
# each round followed by a 200 MiB file of random bytes that is then deleted, so the pictures lie
# spread over the card between runs of free clusters full of noise; then mkfs.vfat again over it,
# so no entry is left. Then times, in one run on the same image:
#   velmora-undelete-cli carve IMAGE --to DIR
#   photorec /log /d DIR /cmd IMAGE options,paranoid,fileopt,everything,enable,search
# and reports, per format, the files of the manifest each tool gave back whole (by SHA-256), the
# files each tool wrote in all, and the time of each.
# Usage: bench/carving_bench.sh [WORK_DIR]   (default /tmp/velmora-carve-bench, deleted after;
# needs about 2 GiB free; BENCH_KEEP=1 keeps it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-/tmp/velmora-carve-bench}
cli=${VELMORA_CLI:-$root/build/velmora-undelete-cli}
rounds=${BENCH_ROUNDS:-8}
export MTOOLS_SKIP_CHECK=1 PATH=$PATH:/usr/sbin:/sbin

[[ -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
for tool in photorec mkfs.vfat mcopy mdel convert python3; do
  command -v $tool >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
rm -rf "$work"
mkdir -p "$work/files"
[[ -n ${BENCH_KEEP:-} ]] || trap 'rm -rf "$work"' EXIT
image=$work/card.img

echo "Making a 4 GiB card in $image..." >&2
truncate -s 4G "$image"
mkfs.vfat -F 32 -n CARD "$image" >/dev/null
for ((r = 0; r < rounds; r++)); do
  d=$work/files/$r
  mkdir -p "$d"
  for ((i = 0; i < 12; i++)); do
    convert -seed $((r * 100 + i)) -size 1024x768 plasma:fractal -quality 88 "$d/IMG_$r$i.jpg"
  done
  for ((i = 0; i < 3; i++)); do
    convert -seed $((r * 100 + 50 + i)) -size 400x300 plasma:fractal \
      -define png:exclude-chunks=date,time "$d/pic_$r$i.png"
  done
  python3 - "$d" "$r" <<'PY'
import os, sys, zipfile, random
d, r = sys.argv[1], int(sys.argv[2])
rng = random.Random(r)
words = ["report", "budget", "meeting", "invoice", "summary", "plan", "total", "draft"]
for kind, part in (("docx", "word/document.xml"), ("xlsx", "xl/workbook.xml")):
    with zipfile.ZipFile(os.path.join(d, f"doc_{r}.{kind}"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", "<Types/>")
        z.writestr(part, " ".join(rng.choice(words) for _ in range(40000)))
with zipfile.ZipFile(os.path.join(d, f"archive_{r}.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("data.bin", bytes(rng.getrandbits(8) for _ in range(300000)))
text = b"BT /F1 12 Tf 72 720 Td (Page %d) Tj ET\n" % r * 2000
objs = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n" % len(text) + text + b"endstream"]
pdf = bytearray(b"%PDF-1.4\n")
offs = []
for n, body in enumerate(objs, 1):
    offs.append(len(pdf))
    pdf += b"%d 0 obj\n" % n + body + b"\nendobj\n"
x = len(pdf)
pdf += b"xref\n0 5\n0000000000 65535 f \n" + b"".join(b"%010d 00000 n \n" % o for o in offs)
pdf += b"trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % x
open(os.path.join(d, f"letter_{r}.pdf"), "wb").write(pdf)
PY
  mcopy -i "$image" "$d"/* ::
  head -c $((200 << 20)) /dev/urandom > "$work/noise.bin"
  mcopy -i "$image" "$work/noise.bin" ::noise$r.bin
  mdel -i "$image" ::noise$r.bin
done
rm -f "$work/noise.bin"
mkfs.vfat -F 32 -n CARD "$image" >/dev/null
(cd "$work/files" && find . -type f -exec sha256sum {} + | sed 's|  \./[0-9]*/| |') > "$work/manifest"
echo "$(wc -l < "$work/manifest") files; image uses $(du -h "$image" | cut -f1) on disk" >&2
sync
cat "$image" > /dev/null  # both tools then read from the page cache

seconds() { # command...: the wall time it took
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
min() { printf '%s\n' "$@" | sort -g | head -1; }
# Three rounds, the tools taking turns; each tool's best time counts (a shared machine's other
# work, and the save's sync of the file system, make single runs vary).
velmora_times=() photorec_times=()
for round in 1 2 3; do
  rm -rf "$work/velmora" "$work/photorec"
  mkdir -p "$work/velmora" "$work/photorec"
  velmora_times+=("$(seconds "$cli" carve "$image" --to "$work/velmora")")
  photorec_times+=("$(cd "$work/photorec" && seconds photorec /log /d "$work/photorec/r" /cmd \
    "$image" options,paranoid,fileopt,everything,enable,search)")
done
velmora_time=$(min "${velmora_times[@]}")
photorec_time=$(min "${photorec_times[@]}")

whole() { # dir: "sha" of each written file that is in the manifest
  find "$1" -type f ! -name report.xml ! -name photorec.log -exec sha256sum {} + | cut -d' ' -f1 |
    sort -u | comm -12 - <(cut -d' ' -f1 "$work/manifest" | sort -u)
}
written() { # dir extension
  find "$1" -type f -name "*.$2" | wc -l
}
whole "$work/velmora" > "$work/velmora.whole"
whole "$work/photorec" > "$work/photorec.whole"
printf '%-6s %9s %9s %9s %9s %9s\n' format manifest velmora photorec "v.files" "p.files"
for ext in jpg png docx xlsx zip pdf; do
  grep " [^ ]*\.$ext\$" "$work/manifest" | cut -d' ' -f1 | sort -u > "$work/want"
  printf '%-6s %9d %9d %9d %9d %9d\n' "$ext" "$(wc -l < "$work/want")" \
    "$(comm -12 "$work/want" "$work/velmora.whole" | wc -l)" \
    "$(comm -12 "$work/want" "$work/photorec.whole" | wc -l)" \
    "$(written "$work/velmora" "$ext")" "$(written "$work/photorec" "$ext")"
done
only_photorec=$(comm -13 "$work/velmora.whole" "$work/photorec.whole" | wc -l)
echo "files PhotoRec gave back whole that Velmora did not: $only_photorec"
echo "runs: velmora ${velmora_times[*]} s; photorec ${photorec_times[*]} s"
echo "time: velmora ${velmora_time}s, photorec ${photorec_time}s," \
  "ratio $(echo "scale=2; $velmora_time / $photorec_time" | bc)"
