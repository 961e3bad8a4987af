# Sourced by the scripts: the folders of each target architecture's build.
# The i686 tree keeps the historical names (VELMO_BUILD_DIR, VELMO_DIST_DIR); the x86_64
# tree sits beside it with "-x64" appended.
: "${repo:?set repo before sourcing arch-dirs.sh}"
VELMO_ARCHS=${VELMO_ARCHS:-i686 x86_64}

velmo_build_dir() {  # <arch>
  local base=${VELMO_BUILD_DIR:-$repo/build/cmake}
  [[ $1 == i686 ]] && echo "$base" || echo "$base-x64"
}

velmo_dist_dir() {  # <arch>
  local base=${VELMO_DIST_DIR:-$repo/build/dist}
  [[ $1 == i686 ]] && echo "$base" || echo "$base-x64"
}

velmo_wine_arch() {  # <arch>
  [[ $1 == i686 ]] && echo win32 || echo win64
}
