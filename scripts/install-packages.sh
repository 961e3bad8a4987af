#!/usr/bin/env bash
# Installs, as root on Debian 12, every system package the build and the tests need.
# Idempotent: a machine that already has everything is left alone in about a second.
set -euo pipefail

packages=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  cmake ninja-build make pkg-config dpkg-dev
  wine wine64 wine32:i386 xvfb xdotool x11-apps imagemagick fonts-wqy-microhei
  7zip googletest nodejs npm python3 git ca-certificates locales
  gcc libc6-dev libx11-dev libxdamage-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm may come with nodejs from another source; do not fight it.
if command -v npm >/dev/null; then
  tmp=(); for p in "${missing[@]}"; do [[ $p == npm || $p == nodejs ]] || tmp+=("$p"); done; missing=("${tmp[@]+"${tmp[@]}"}")
fi

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi

# Source entries for `apt-get source` of the C/C++ dependencies we cross-build.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  cat > /etc/apt/sources.list.d/velmo-src.sources <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi

if (( need_update )) || (( ${#missing[@]} )); then
  apt-get update -q
fi
if (( ${#missing[@]} )); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Wine names files in the Unix locale's character set: without a UTF-8 locale of the
# LANG that the tests set, a file or folder with a CJK name cannot be created.
missing_locales=()
for loc in en_US zh_CN; do
  locale -a 2>/dev/null | grep -qix "$loc.utf-\?8" || missing_locales+=("$loc")
done
if (( ${#missing_locales[@]} )); then
  for loc in "${missing_locales[@]}"; do
    sed -i "s/^# *\($loc.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen || echo "$loc.UTF-8 UTF-8" >> /etc/locale.gen
  done
  locale-gen >/dev/null
fi
