#!/usr/bin/env bash
# Installs, as root on Debian 12, every system package the build and the tests need.
# Idempotent: a machine that already has everything is left alone in about a second.
set -euo pipefail

packages=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-tools binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  cmake ninja-build make pkg-config dpkg-dev
  wine wine64 wine32:i386 xvfb xdotool x11-apps x11-utils imagemagick fonts-wqy-microhei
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

# The archives this machine's apt sources name, as "<URI> <suite> <keyring or ->" lines: new
# suites (source entries, backports) come from the same archives, with the same keys.
machine_suites() {
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(SOURCESENTRY)' 'Identifier: Packages' 'Target-Of: deb' |
    sort -u | while read -r uri suite entry; do
      local file=${entry%:*} n=${entry##*:} keyring
      case $file in
        *.sources) keyring=$(awk -v RS= -v n="$n" 'NR == n' "$file" | sed -n 's/^Signed-By: *//p' | head -n 1) ;;
        *) keyring=$(sed -n "${n}p" "$file" | grep -o 'signed-by=[^] ]*' | cut -d= -f2) ;;
      esac
      echo "$uri $suite ${keyring:--}"
    done
}

# Writes one deb822 entry: <file> <type> <URI> <suite> <keyring or ->.
add_entry() {
  local file=$1 type=$2 uri=$3 suite=$4 keyring=$5
  printf 'Types: %s\nURIs: %s\nSuites: %s\nComponents: main\n' "$type" "$uri" "$suite" >> "$file"
  [[ $keyring == - ]] || printf 'Signed-By: %s\n' "$keyring" >> "$file"
  printf '\n' >> "$file"
}

# Source entries for `apt-get source` of the C/C++ dependencies we cross-build.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  list=/etc/apt/sources.list.d/velmo-src.sources
  rm -f "$list"
  while read -r uri suite keyring; do add_entry "$list" deb-src "$uri" "$suite" "$keyring"; done < <(machine_suites)
  need_update=1
fi

if (( need_update )) || (( ${#missing[@]} )); then
  apt-get update -q
fi
if (( ${#missing[@]} )); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Where the kernel runs 64-bit user code only, 32-bit Wine starts under the user-mode
# emulator (scripts/emulate-i386.sh). Debian 12's own qemu 7.2 cannot start it ("could not
# load kernel32.dll"): version 10 comes from the release's backports suite, taken from the
# archive this machine's sources name for the release. It is installed alone: it Breaks
# qemu-user-static before 9.1, and its binfmt registrations are not made machine-wide.
if ! /usr/lib/wine/wine --version >/dev/null 2>&1 && [[ ! -x /usr/libexec/qemu-binfmt/i386-binfmt-P ]]; then
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  list=/etc/apt/sources.list.d/velmo-backports.sources
  if [[ ! -f $list ]]; then
    read -r uri _ keyring < <(machine_suites | awk -v s="$codename" '$2 == s' | head -n 1) ||
      { echo "install-packages: no apt source names the $codename archive, so $codename-backports cannot be added" >&2; exit 1; }
    add_entry "$list" deb "$uri" "$codename-backports" "$keyring"
    apt-get update -q
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends -t "$codename-backports" qemu-user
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
