#!/usr/bin/env bash
# Builds the Debian package of a configured and built build folder and checks it as installed,
# without installing it: the files it holds, the programs run from the unpacked tree, the desktop
# entry, the metainfo and the man pages.
#   scripts/check_package.sh BUILD_DIR VERSION FIXTURE
set -euo pipefail
build=$1 version=$2 fixture=$3
work=$(mktemp -d /tmp/zelkora-package-check-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_package: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/out/zelkora_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$work/out")"

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
expected=(
  /usr/bin/zelkora /usr/bin/zelkora-cli /usr/libexec/zelkora/zelkora-fetch
  /usr/share/applications/zelkora.desktop /usr/share/mime/packages/zelkora.xml
  /usr/share/metainfo/com.zelkora.Zelkora.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/zelkora.svg
  /usr/share/icons/hicolor/scalable/mimetypes/application-x-zelkora-project.svg
  /usr/share/man/man1/zelkora.1.gz /usr/share/man/man1/zelkora-cli.1.gz
  /usr/share/bash-completion/completions/zelkora-cli /usr/share/bash-completion/completions/zelkora
  /usr/share/zsh/vendor-completions/_zelkora-cli
  /usr/share/doc/zelkora/copyright /usr/share/doc/zelkora/changelog.gz
)
for size in 16 22 24 32 48 64 128 256 512; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/zelkora.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" "$work/files" || fail "the package lacks $f"
done
# Read once into a file: grep -q ending the pipe early would break tar's write under pipefail.
dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/zelkora/copyright >"$work/copyright"
for licence in Geist-OFL-1.1 NotoSansSC-OFL-1.1 Lucide-ISC Apache-2.0; do
  grep -q "^License: $licence$" "$work/copyright" || fail "the copyright file lacks the $licence licence"
done
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libc6*) ;; *) fail "no dependencies computed from the programs: '$depends'" ;; esac

root="$work/root"
dpkg-deb -x "$deb" "$root"
cli="$root/usr/bin/zelkora-cli"
[ "$("$cli" --version)" = "zelkora-cli $version" ] || fail "zelkora-cli --version: $("$cli" --version)"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/zelkora" --version)" = "zelkora $version" ] ||
  fail "zelkora --version does not answer without a display"
# The program's requests run in the helper beside it: it answers, here that nothing listens.
"$root/usr/libexec/zelkora/zelkora-fetch" --timeout-ms 5000 -- http://127.0.0.1:9/ >"$work/fetch.out" ||
  fail "zelkora-fetch failed"
grep -q '"failure":"no-network"' "$work/fetch.out" || fail "zelkora-fetch gave no answer: $(head -c 200 "$work/fetch.out")"
"$cli" analyze --format csv "$fixture" >"$work/analyze.csv" || fail "analyze failed"
[ "$(wc -l <"$work/analyze.csv")" -ge 2 ] || fail "analyze printed no chain"
"$cli" report "$fixture" -o "$work/report.pdf" || fail "report failed"
[ "$(head -c 5 "$work/report.pdf")" = "%PDF-" ] || fail "report wrote no PDF"

desktop-file-validate "$root/usr/share/applications/zelkora.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.zelkora.Zelkora.metainfo.xml" >"$work/as.log" 2>&1 ||
  { cat "$work/as.log" >&2; fail "metainfo"; }
for page in zelkora zelkora-cli; do
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >"$work/$page.txt")
  [ -z "$out" ] || fail "man $page: $out"
  grep -q "SYNOPSIS" "$work/$page.txt" || fail "man $page rendered nothing"
done
echo "check_package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB, $(wc -l <"$work/files") entries) is good"
