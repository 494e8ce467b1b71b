#!/usr/bin/env bash
# Builds the downloads of a Tarvelo release into dist/, on Debian (tools/setup_deps.sh
# --release installs what it needs):
#   tarvelo-VERSION-windows-x86-64.zip      tarvelo.exe (static, baseline x86-64, with a version
#                                           resource), README.txt (Windows line ends), COPYING.txt
#   tarvelo-VERSION-linux-x86-64.tar.gz     tarvelo (static, baseline: any Linux distribution),
#   tarvelo-VERSION-linux-aarch64.tar.gz    tarvelo.6, README.md, COPYING
#   tarvelo_VERSION-1_amd64.deb             /usr/games/tarvelo, its manual page in section 6,
#   tarvelo_VERSION-1_arm64.deb             /usr/share/doc/tarvelo/{copyright,changelog.Debian.gz}
#   SHA256SUMS
#
#   tools/release.sh VERSION     e.g. tools/release.sh 1.0 (VERSION also names the engine in
#                                its banner and "id name" line)
#   JOBS=2 tools/release.sh ...  limits the parallel compile jobs
#
# The files are reproducible: the same commit and VERSION give the same bytes from any clone
# in any folder. Every time stamp is the commit's (SOURCE_DATE_EPOCH), archive members are
# sorted and owned by root, the compilers map the source folder away (-ffile-prefix-map) and
# the binaries are stripped. The builds live in build-release/.
set -euo pipefail

if [ "$#" -ne 1 ] || ! [[ "$1" =~ ^[0-9][0-9A-Za-z.+~]*$ ]]; then
  echo "usage: tools/release.sh VERSION  (digits first, then letters, digits, '.', '+', '~'; e.g. 1.0)" >&2
  exit 2
fi
version="$1"
debversion="$version-1"

cd "$(dirname "$0")/.."
src="$PWD"
jobs="${JOBS:-$(nproc)}"
export LC_ALL=C TZ=UTC
umask 022
# The time of every file: the commit's, unless SOURCE_DATE_EPOCH is set already (a copy of
# the sources outside git sets it).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct)"
  if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "tools/release.sh: the work tree has uncommitted changes; the files are not those of the commit" >&2
  fi
fi
export SOURCE_DATE_EPOCH
maintainer="Tarvelo developers <tarvelo@tarvelo.invalid>"
signature="$(tr -d '[:space:]' <tools/bench_signature)"
# The years of the copyright notice: from the project's first year to the commit's.
year="$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)"
years="2026"
[ "$year" = 2026 ] || years="2026-$year"

work="$src/build-release"
stage="$work/stage"
dist="$src/dist"
rm -rf "$stage" "$dist"
mkdir -p "$stage" "$dist"

# build NAME TOOLCHAIN LINK_FLAGS...: the engine alone, for the baseline processor of its
# architecture, in build-release/NAME.
build() {
  local name="$1" toolchain="$2"
  shift 2
  echo "== release build: $name"
  cmake --no-warn-unused-cli -S . -B "$work/$name" ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} \
    -DCMAKE_BUILD_TYPE=Release -DTARVELO_NATIVE=OFF -DTARVELO_TESTS=OFF -DTARVELO_CHECKED=OFF \
    -DTARVELO_FUZZ=OFF -DTARVELO_SMP_STATS=OFF -DTARVELO_SANITIZE= -DTARVELO_VERSION="$version" \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$src/=" -DCMAKE_EXE_LINKER_FLAGS="-s $*" >/dev/null
  cmake --build "$work/$name" -j "$jobs" --target tarvelo >/dev/null
}
# The archives run on any distribution: everything linked in. The packages link the system's
# C library as Debian wants it (the C++ runtime stays inside, so that they depend on libc6 alone).
build linux-x86-64 "" -static
build linux-aarch64 cmake/linux-aarch64.cmake -static
build deb-amd64 "" -static-libstdc++ -static-libgcc -Wl,-z,relro -Wl,-z,now
build deb-arm64 cmake/linux-aarch64.cmake -static-libstdc++ -static-libgcc -Wl,-z,relro -Wl,-z,now
build windows-x86-64 cmake/windows-x86_64.cmake -Wl,--no-insert-timestamp
tools/check_bench.sh "$work/linux-x86-64/tarvelo" >/dev/null

# Every staged file and folder carries the commit's time.
fix_times() { find "$@" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +; }
# tarball FOLDER: dist/FOLDER.tar.gz of stage/FOLDER.
tarball() {
  fix_times "$stage/$1"
  tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu \
    -C "$stage" -cf - "$1" | gzip -9n >"$dist/$1.tar.gz"
}
manual_page() { sed "s/@VERSION@/$version/" packaging/tarvelo.6; }

for arch in x86-64 aarch64; do
  folder="tarvelo-$version-linux-$arch"
  mkdir "$stage/$folder"
  install -m 755 "$work/linux-$arch/tarvelo" "$stage/$folder/tarvelo"
  manual_page >"$stage/$folder/tarvelo.6"
  install -m 644 README.md COPYING "$stage/$folder/"
  tarball "$folder"
done

folder="tarvelo-$version-windows-x86-64"
mkdir "$stage/$folder"
install -m 755 "$work/windows-x86-64/tarvelo.exe" "$stage/$folder/tarvelo.exe"
sed -e "s/@VERSION@/$version/" -e "s/@BENCH@/$signature/" -e 's/$/\r/' packaging/README-windows.txt \
  >"$stage/$folder/README.txt"
sed 's/$/\r/' COPYING >"$stage/$folder/COPYING.txt"
chmod 644 "$stage/$folder/README.txt" "$stage/$folder/COPYING.txt"
fix_times "$stage/$folder"
(cd "$stage" && find "$folder" | sort | zip -X -9 -q "$dist/$folder.zip" -@)

# The Debian packages, laid out as Debian's chess engines are; dpkg-deb takes the archive
# times from SOURCE_DATE_EPOCH and sorts the members.
for arch in amd64 arm64; do
  root="$stage/deb-$arch"
  binary="$work/deb-$arch/tarvelo"
  install -d "$root/DEBIAN" "$root/usr/games" "$root/usr/share/man/man6" "$root/usr/share/doc/tarvelo"
  install -m 755 "$binary" "$root/usr/games/tarvelo"
  manual_page | gzip -9n >"$root/usr/share/man/man6/tarvelo.6.gz"
  sed "s/@YEARS@/$years/" packaging/debian/copyright >"$root/usr/share/doc/tarvelo/copyright"
  sed -e "s/@DEBVERSION@/$debversion/" -e "s/@VERSION@/$version/" -e "s/@MAINTAINER@/$maintainer/" \
    -e "s/@DATE@/$(date -u -R -d "@$SOURCE_DATE_EPOCH")/" packaging/debian/changelog.in |
    gzip -9n >"$root/usr/share/doc/tarvelo/changelog.Debian.gz"
  chmod 644 "$root/usr/share/man/man6/tarvelo.6.gz" "$root/usr/share/doc/tarvelo/copyright" \
    "$root/usr/share/doc/tarvelo/changelog.Debian.gz"
  # The C library version is the newest symbol version the engine uses.
  glibc="$(readelf -V -W "$binary" | sed -n 's/.*Name: GLIBC_\([0-9][0-9.]*\).*/\1/p' | sort -V | tail -n 1)"
  # Installed-Size as dpkg-gencontrol counts it: KiB per file, rounded up, and one per folder.
  size="$(find "$root/usr" -type f -printf '%s\n' | awk '{ k += int(($1 + 1023) / 1024) } END { print k }')"
  size=$((size + $(find "$root/usr" -type d | wc -l)))
  sed -e "s/@DEBVERSION@/$debversion/" -e "s/@ARCH@/$arch/" -e "s/@MAINTAINER@/$maintainer/" \
    -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/libc6 (>= $glibc)/" packaging/debian/control.in >"$root/DEBIAN/control"
  (cd "$root" && find usr -type f | sort | xargs md5sum >DEBIAN/md5sums)
  chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
  fix_times "$root"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$dist/tarvelo_${debversion}_$arch.deb" >/dev/null
done

(cd "$dist" && sha256sum -- *.zip *.tar.gz *.deb >SHA256SUMS)
echo "== dist/"
cat "$dist/SHA256SUMS"
