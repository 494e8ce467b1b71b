#!/usr/bin/env bash
# Checks the downloads that tools/release.sh VERSION wrote into dist/: the checksums, each
# archive's members, the Windows README's line ends, the .exe's imports (Windows system DLLs
# only) and version resource, static linking of the Linux engines, lintian on the packages
# (no error), and the engines themselves: the bench signature of the x86-64 engine in an
# empty root (a chroot holding only it; as root), of the aarch64 engine under qemu-aarch64
# without the ARM system's libraries, of tarvelo.exe under Wine, and a search of the amd64
# package's engine that the end of its input answers.
#   tools/check_release.sh VERSION
set -euo pipefail

if [ "$#" -ne 1 ]; then
  echo "usage: tools/check_release.sh VERSION" >&2
  exit 2
fi
version="$1"
cd "$(dirname "$0")/.."
dist="$PWD/dist"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export LC_ALL=C

fail() {
  echo "release check: $*"
  exit 1
}
# expect_lines WHAT EXPECTED ACTUAL
expect_lines() {
  [ "$2" = "$3" ] || fail "$1: expected"$'\n'"$2"$'\n'"found"$'\n'"$3"
}

win="tarvelo-$version-windows-x86-64"
x86="tarvelo-$version-linux-x86-64"
arm="tarvelo-$version-linux-aarch64"
deb_amd64="tarvelo_$version-1_amd64.deb"
deb_arm64="tarvelo_$version-1_arm64.deb"
expect_lines "dist/" "$(printf '%s\n' SHA256SUMS "$deb_amd64" "$deb_arm64" "$arm.tar.gz" "$x86.tar.gz" "$win.zip" | sort)" \
  "$(ls "$dist")"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"

# The Windows zip.
expect_lines "$win.zip" "$(printf '%s\n' "$win/" "$win/COPYING.txt" "$win/README.txt" "$win/tarvelo.exe")" \
  "$(unzip -Z1 "$dist/$win.zip")"
unzip -q "$dist/$win.zip" -d "$scratch"
exe="$scratch/$win/tarvelo.exe"
grep -qv $'\r$' "$scratch/$win/README.txt" && fail "README.txt has lines without a Windows line end"
grep -q "GPL-3.0-or-later" "$scratch/$win/README.txt" || fail "README.txt names no licence"
dlls="$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort)"
[ -n "$dlls" ] || fail "tarvelo.exe: no imports read"
for dll in $dlls; do
  case "$dll" in
    kernel32.dll | msvcrt.dll | advapi32.dll | ntdll.dll | user32.dll | bcrypt.dll | ws2_32.dll) ;;
    *) fail "tarvelo.exe imports $dll, which is not a Windows system DLL" ;;
  esac
done
resource="$(wrestool -x --raw -t 16 "$exe" | iconv -f UTF-16LE -t UTF-8 2>/dev/null | tr -c '[:print:]' '\n')"
for field in ProductName Tarvelo ProductVersion FileDescription "Tarvelo UCI chess engine" "$version"; do
  grep -qx -- "$field" <<<"$resource" || fail "tarvelo.exe: the version resource has no \"$field\""
done

# The Linux archives.
for folder in "$x86" "$arm"; do
  expect_lines "$folder.tar.gz" \
    "$(printf '%s\n' "$folder/" "$folder/COPYING" "$folder/README.md" "$folder/tarvelo" "$folder/tarvelo.6")" \
    "$(tar tzf "$dist/$folder.tar.gz")"
  tar xzf "$dist/$folder.tar.gz" -C "$scratch"
  readelf -l "$scratch/$folder/tarvelo" | grep -q INTERP && fail "$folder/tarvelo is not linked statically"
  cmp -s COPYING "$scratch/$folder/COPYING" || fail "$folder/COPYING is not the licence"
done
readelf -h "$scratch/$x86/tarvelo" | grep -q 'Machine:.*X86-64' || fail "$x86/tarvelo is no x86-64 program"
readelf -h "$scratch/$arm/tarvelo" | grep -q 'Machine:.*AArch64' || fail "$arm/tarvelo is no aarch64 program"
if [ "$(id -u)" -eq 0 ]; then
  mkdir "$scratch/root"
  cp "$scratch/$x86/tarvelo" "$scratch/root/"
  tools/check_bench.sh chroot "$scratch/root" /tarvelo
  echo "ok: $x86/tarvelo bench in a chroot holding only it"
fi
tools/check_bench.sh qemu-aarch64 "$scratch/$arm/tarvelo"
echo "ok: $arm/tarvelo bench under qemu-aarch64 without -L"

# tarvelo.exe under Wine, in a prefix of its own.
export WINEPREFIX="$scratch/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine="$PWD/tools/wine.sh"
(
  unset DISPLAY WAYLAND_DISPLAY
  "$wine" --prepare
  trap 'wineserver -k 2>/dev/null || true' EXIT
  tools/check_bench.sh timeout 300 "$wine" "$exe" </dev/null
)
echo "ok: $win/tarvelo.exe bench under Wine"

# The Debian packages.
for arch in amd64 arm64; do
  deb="$dist/tarvelo_$version-1_$arch.deb"
  expect_lines "${deb##*/}" "$(printf '%s\n' ./ ./usr/ ./usr/games/ ./usr/games/tarvelo ./usr/share/ ./usr/share/doc/ \
    ./usr/share/doc/tarvelo/ ./usr/share/doc/tarvelo/changelog.Debian.gz ./usr/share/doc/tarvelo/copyright \
    ./usr/share/man/ ./usr/share/man/man6/ ./usr/share/man/man6/tarvelo.6.gz)" \
    "$(dpkg-deb --fsys-tarfile "$deb" | tar t)"
  expect_lines "${deb##*/} fields" "tarvelo $version-1 $arch games" \
    "$(dpkg-deb -f "$deb" Package Version Architecture Section | sed 's/^[^:]*: //' | tr '\n' ' ' | sed 's/ $//')"
  dpkg-deb -f "$deb" Depends | grep -q '^libc6 (>= [0-9.]*)$' || fail "${deb##*/}: Depends is not libc6 alone"
  # Its warnings are shown; an error fails.
  report="$(lintian --fail-on error "$deb" 2>&1)" || fail "lintian reports an error in ${deb##*/}:"$'\n'"$report"
  grep -v "running with root privileges" <<<"$report" || true
done
dpkg-deb -x "$dist/$deb_amd64" "$scratch/deb"
answer="$(printf 'position startpos\ngo depth 8\n' | "$scratch/deb/usr/games/tarvelo")" || fail "the packaged engine ended with status $?"
grep -q '^bestmove ' <<<"$answer" || fail "the packaged engine printed no bestmove"
grep -q "^id name Tarvelo $version\$" <<<"$(echo uci | "$scratch/deb/usr/games/tarvelo")" || fail "the packaged engine is not Tarvelo $version"
echo "ok: dist/ holds the downloads of Tarvelo $version"
