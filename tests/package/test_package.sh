#!/usr/bin/env bash
# Builds the .deb and checks it as a Debian user would meet it:
#  - lintian finds no error or warning; the desktop entry and the AppStream data validate;
#  - the manual pages name every command and option the programs' --help shows;
#  - `cmake --install` puts nothing outside the prefix;
#  - in a fresh Debian root made with debootstrap, `apt-get install ./velmora-undelete_*.deb`
#    works, and there the command-line program lists the sample image, `man -w` finds its page,
#    the installed files validate and the desktop program starts offscreen as a plain user.
# The fresh root needs root, debootstrap and the Debian mirror, and takes one to three minutes;
# VELMORA_PACKAGE_TEST=0 leaves it out. Its debootstrap tarball and the downloaded packages are
# kept in /tmp/velmora-package-cache (or $VELMORA_PACKAGE_CACHE) so that a rerun is fast.
# Usage: tests/package/test_package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=$(realpath "${1:-$root/build}")
app_id=org.velmora.Undelete

skip() { echo "SKIP: $*" >&2; exit 0; }
fail() { echo "FAIL: $*" >&2; exit 1; }
# A tool scripts/setup installs is missing: under scripts/test (VELMORA_REQUIRE_ORACLES set) that
# fails the check instead of passing it untested.
missing_tool() {
  if [[ -n ${VELMORA_REQUIRE_ORACLES:-} ]]; then fail "$*"; else skip "$*"; fi
}
step() { echo "== $*" >&2; }

for tool in cpack dpkg-shlibdeps lintian desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || missing_tool "$tool is not installed (scripts/setup installs it as root)"
done

work=$(mktemp -d /tmp/velmora-package-test.XXXXXX)
fresh=
cleanup() {
  if [[ -n $fresh ]]; then
    umount "$fresh/proc" 2>/dev/null || true
    # Never delete through a mount that is still there.
    if ! grep -q " $fresh/" /proc/self/mounts; then rm -rf "$fresh"; fi
  fi
  rm -rf "$work"
}
trap cleanup EXIT

step "Building the package"
deb=$("$root/scripts/package" "$build_dir")
[[ -f $deb ]] || fail "scripts/package made no package"
echo "$deb" >&2

step "lintian"
lintian --info "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$work/lintian.txt" >&2 || true
if grep -E '^[EW]: ' "$work/lintian.txt" >/dev/null; then fail "lintian reports errors or warnings"; fi

fields=$(dpkg-deb -f "$deb" Package Version Section Maintainer Depends Recommends Suggests)
echo "$fields" >&2
project_version=$(sed -n 's/^project(VelmoraUndelete VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
for want in "Package: velmora-undelete" "Version: $project_version" "Section: utils" \
  "Recommends: udisks2" "Suggests: xorriso"; do
  grep -qxF "$want" <<<"$fields" || fail "the package's control lacks \"$want\""
done
grep -q '^Depends: .*libqt6widgets6' <<<"$fields" || fail "Depends was not computed from the libraries"
dpkg-deb -f "$deb" Description | grep -q 'never writes to the source' ||
  fail "the description does not say that the source is never written to"

step "The installed files"
dpkg-deb -x "$deb" "$work/deb"
desktop-file-validate "$work/deb/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$work/deb/usr/share/metainfo/$app_id.metainfo.xml"
# The AppStream pictures are ones scripts/screenshots makes (the GUI tests' SaveScreenshot names).
for shot in $(grep -o '<image>[^<]*</image>' "$work/deb/usr/share/metainfo/$app_id.metainfo.xml" |
  sed 's|.*/\([^/]*\)\.png</image>|\1|'); do
  grep -q "SaveScreenshot(.*\"$shot\")" "$root"/tests/gui/*.cpp ||
    fail "the AppStream screenshot $shot.png is not one that scripts/screenshots makes"
done
for f in usr/bin/velmora-undelete usr/bin/velmora-undelete-cli \
  usr/share/icons/hicolor/scalable/apps/$app_id.svg \
  usr/share/icons/hicolor/{48x48,128x128,256x256}/apps/$app_id.png \
  usr/share/man/man1/velmora-undelete.1.gz usr/share/man/man1/velmora-undelete-cli.1.gz \
  usr/share/doc/velmora-undelete/copyright; do
  [[ -s $work/deb/$f ]] || fail "the package lacks /$f"
done
for size in 48 128 256; do
  file "$work/deb/usr/share/icons/hicolor/${size}x$size/apps/$app_id.png" |
    grep -q "$size x $size" || fail "the ${size}x$size icon has another size"
done

# Help pages, pictures and texts come from inside the binaries, never from the source or build tree.
if strings "$work/deb/usr/bin/"* | grep -F -e "$root/" -e "$build_dir/"; then
  fail "the installed programs name a path of the source or build tree"
fi

step "The manual pages name every command and option"
cli=$build_dir/velmora-undelete-cli
gui=$build_dir/velmora-undelete
export XDG_RUNTIME_DIR=$work
page_text() { MANWIDTH=200 man -l "$1" 2>/dev/null | col -b; }
cli_page=$(page_text "$work/deb/usr/share/man/man1/velmora-undelete-cli.1.gz")
commands=$("$cli" --help | sed -n '/^Subcommands:/,$s/^  \([a-z][a-z-]*\) .*/\1/p')
[[ -n $commands ]] || fail "no commands found in velmora-undelete-cli --help"
for command in $commands; do
  grep -q "^ *velmora-undelete-cli  *$command\b" <<<"$cli_page" ||
    fail "velmora-undelete-cli.1 has no synopsis of $command"
  for option in $("$cli" "$command" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -q -- "$option\b" <<<"$cli_page" || fail "velmora-undelete-cli.1 lacks $command $option"
  done
done
for command in $(sed -n '/^SYNOPSIS/,/^DESCRIPTION/ s/^ *velmora-undelete-cli  *\([a-z][a-z-]*\) .*/\1/p' <<<"$cli_page" | sort -u); do
  grep -qx "$command" <<<"$commands" || fail "velmora-undelete-cli.1 describes $command, which does not exist"
done
gui_page=$(page_text "$work/deb/usr/share/man/man1/velmora-undelete.1.gz")
for option in $(QT_QPA_PLATFORM=offscreen "$gui" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$option\b" <<<"$gui_page" || fail "velmora-undelete.1 lacks $option"
done
grep -q "EXIT STATUS" <<<"$cli_page" && grep -q "EXAMPLES" <<<"$cli_page" ||
  fail "velmora-undelete-cli.1 lacks its exit status or examples"

step "cmake --install stays inside the prefix"
DESTDIR=$work/destdir cmake --install "$build_dir" --prefix /opt/velmora >/dev/null
outside=$(cd "$work/destdir" && find . -not -type d | grep -v '^\./opt/velmora/' || true)
[[ -z $outside ]] || fail "installed outside the prefix: $outside"
# An installed copy from any prefix runs on its own, with its texts inside the binary.
"$work/destdir/opt/velmora/bin/velmora-undelete-cli" list "$build_dir/fixtures/sample.img" >/dev/null 2>&1 ||
  fail "the installed velmora-undelete-cli cannot list the sample image"
(cd /; QT_QPA_PLATFORM=offscreen "$work/destdir/opt/velmora/bin/velmora-undelete" --self-test \
  "$build_dir/fixtures/sample.img" | grep -qx OK) || fail "the installed desktop program fails its self-test"

if [[ ${VELMORA_PACKAGE_TEST:-} == 0 ]]; then
  skip "the install into a fresh Debian root (VELMORA_PACKAGE_TEST=0)"
fi
[[ $(id -u) -eq 0 ]] || skip "the fresh Debian root needs root (debootstrap, chroot)"
command -v debootstrap >/dev/null || missing_tool "debootstrap is not installed"

started=$SECONDS
cache=${VELMORA_PACKAGE_CACHE:-/tmp/velmora-package-cache}
mirror=http://deb.debian.org/debian
suite=bookworm
mkdir -p "$cache/archives"
if [[ ! -s $cache/$suite-minbase.tgz ]]; then
  step "Downloading the Debian base system (once, into $cache)"
  debootstrap --variant=minbase --make-tarball="$cache/$suite-minbase.tgz.part" "$suite" \
    "$work/tarball" "$mirror" >&2
  mv "$cache/$suite-minbase.tgz.part" "$cache/$suite-minbase.tgz"
fi
step "Making a fresh Debian root"
fresh=$(mktemp -d /tmp/velmora-package-root.XXXXXX)
chmod 755 "$fresh"
debootstrap --variant=minbase --unpack-tarball="$cache/$suite-minbase.tgz" "$suite" "$fresh" \
  "$mirror" >"$work/debootstrap.log" 2>&1 || { cat "$work/debootstrap.log" >&2; fail "debootstrap failed"; }
# Installing starts no daemons in the fresh root: they would outlive the test.
printf '#!/bin/sh\nexit 101\n' >"$fresh/usr/sbin/policy-rc.d"
chmod 755 "$fresh/usr/sbin/policy-rc.d"
mount -t proc proc "$fresh/proc"
cp /etc/resolv.conf "$fresh/etc/resolv.conf"
if [[ -f /etc/apt/sources.list.d/debian.sources ]] && grep -q "Suites: $suite" /etc/apt/sources.list.d/debian.sources; then
  rm -f "$fresh/etc/apt/sources.list"
  cp /etc/apt/sources.list.d/debian.sources "$fresh/etc/apt/sources.list.d/"
fi
cp -n "$cache/archives/"*.deb "$fresh/var/cache/apt/archives/" 2>/dev/null || true
cp "$deb" "$build_dir/fixtures/sample.img" "$fresh/tmp/"
in_root() { chroot "$fresh" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "$@"; }

step "apt-get install ./$(basename "$deb") in the fresh root"
in_root apt-get update -qq
in_root sh -c "cd /tmp && apt-get install -y -q ./$(basename "$deb")" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install of the package failed"; }
tail -n 3 "$work/apt.log" >&2
# The checking tools come after the package, so that they pull in nothing the package needs.
in_root apt-get install -y -q --no-install-recommends man-db desktop-file-utils appstream file \
  >"$work/apt-tools.log" 2>&1 || { cat "$work/apt-tools.log" >&2; fail "installing the checking tools failed"; }
cp -n "$fresh/var/cache/apt/archives/"*.deb "$cache/archives/" 2>/dev/null || true

step "Checks in the fresh root"
in_root velmora-undelete-cli list /tmp/sample.img >"$work/list.txt" 2>/dev/null || fail "velmora-undelete-cli list failed"
"$cli" list "$build_dir/fixtures/sample.img" 2>/dev/null | cmp - "$work/list.txt" ||
  fail "the installed velmora-undelete-cli lists the sample image otherwise than the build"
page=$(in_root man -w velmora-undelete-cli) || fail "man -w velmora-undelete-cli found no page"
[[ $page == /usr/share/man/man1/velmora-undelete-cli.1.gz ]] || fail "man -w found $page"
in_root desktop-file-validate "/usr/share/applications/$app_id.desktop"
in_root appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"

# The first start from the menu, as a plain user: nothing asks for root or refuses to run.
in_root useradd --create-home --shell /bin/sh user
uid=$(in_root id -u user)
in_root install -d -o user -g user -m 700 "/run/user/$uid"
as_user() { chroot --userspec=user:user "$fresh" /usr/bin/env -i PATH=/usr/bin:/bin \
  HOME=/home/user XDG_RUNTIME_DIR="/run/user/$uid" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen "$@"; }
out=$(as_user velmora-undelete --self-test /tmp/sample.img) || fail "the self-test failed as a user: $out"
[[ $(tail -n 1 <<<"$out") == OK ]] || fail "the self-test printed: $out"
# The program itself, started as the menu's Exec line does, keeps running until it is closed.
status=0
as_user timeout -k 5 5 velmora-undelete >"$work/start.log" 2>&1 || status=$?
[[ $status -eq 124 ]] || { cat "$work/start.log" >&2; fail "velmora-undelete ended with $status at its first start"; }
if grep -riE 'pkexec|gksu|sudo|must be root' "$work/start.log"; then fail "the first start asks for root"; fi

echo "The fresh root took $((SECONDS - started)) s" >&2
echo "PASS" >&2
