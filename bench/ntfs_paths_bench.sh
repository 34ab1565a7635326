#!/usr/bin/env bash
# How many deleted files of the NTFS benchmark image are listed at their true path, by
# velmora-undelete-cli list --json and by The Sleuth Kit's fls -r -d -p, against the generator's
# manifest (every file has content, so none is left out as empty). Builds the image first when
# it is not cached (see ntfs_bench_image.sh; needs root and /dev/fuse for that step only).
# With --deleted-folders it uses the image where whole folders were deleted too (the big folder
# and every tenth folder of 50), so that records ntfs-3g left without a name count.
# Usage: bench/ntfs_paths_bench.sh [--deleted-folders] [WORK_DIR]
#        (default /tmp/velmora-bench; BENCH_FILES=200000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folders=""
if [[ ${1:-} == --deleted-folders ]]; then folders=folders; shift; fi
work=${1:-/tmp/velmora-bench}
cli=${VELMORA_CLI:-$root/build/velmora-undelete-cli}
files=${BENCH_FILES:-200000}
[[ -x $cli ]] || { echo "build first: cmake --build build" >&2; exit 1; }
command -v fls >/dev/null || { echo "needs fls (sleuthkit)" >&2; exit 1; }
mkdir -p "$work"
source "$root/bench/ntfs_bench_image.sh"

image=$(make_image "$files" $folders)
bench_manifest "$files" $folders >"$work/paths-manifest.txt"
"$cli" list --json "$image" 2>/dev/null >"$work/paths-ours.json"
fls -r -d -p "$image" >"$work/paths-fls.txt"

python3 - "$work/paths-manifest.txt" "$work/paths-ours.json" "$work/paths-fls.txt" <<'PY'
import json, sys
manifest_path, ours_path, fls_path = sys.argv[1:]
deleted = set()
for line in open(manifest_path, encoding="utf-8"):
    path, gone = line.rstrip("\n").split("\t")
    if gone == "1":
        deleted.add(path)
ours = set()
for line in open(ours_path, encoding="utf-8"):
    line = line.strip().rstrip(",")
    if not line.startswith("{"):
        continue
    item = json.loads(line)
    if item.get("deleted") and not item.get("folder"):
        ours.add(item["path"])
theirs = set()
for line in open(fls_path, encoding="utf-8", errors="replace"):
    kind, _, path = line.rstrip("\n").partition("\t")
    if kind.startswith("r/") or kind.startswith("-/r"):
        theirs.add(path)
print(f"deleted files in the manifest: {len(deleted)}")
print(f"  at their exact path in list --json: {len(deleted & ours)}")
print(f"  at their exact path in fls -r -d -p: {len(deleted & theirs)}")
PY
