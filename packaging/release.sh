#!/bin/bash
# Makes the release of this commit into build/release: each machine
# kind's archive (cmake/machines.txt), the all-machines archive,
# BUILD-INFO.txt (the version, the commit, the moment the archives carry
# and the Debian packages that built each program) and SHA256SUMS over
# them and over every file a project's tools/ may hold, by its path
# there. Two releases of one commit are the same bytes, whoever makes
# them, wherever, with whatever umask, zone, locale or number of jobs.
#
#   bash packaging/release.sh
#
# It stops, saying what to do in one line, where the tree has changes not
# committed, where a tag on this commit is not the project's version, and
# where a kind's toolchain is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
stop() {
  echo "release: $*" >&2
  exit 1
}

command -v git >/dev/null || stop "git is missing: install git"
git rev-parse --git-dir >/dev/null 2>&1 || stop "$PWD is no Git checkout: make the release from a clone"
[ -z "$(git status --porcelain)" ] ||
  stop "the tree has changes not committed (git status): commit or stash them first"
version=$(sed -n 's/^project(zundate VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || stop "CMakeLists.txt gives no version"
for tag in $(git tag --points-at HEAD); do
  case $tag in
    v*) [ "$tag" = "v$version" ] ||
          stop "the tag $tag is not the project's version $version (CMakeLists.txt): tag v$version, or change the version" ;;
  esac
done

# Each kind's toolchain, its first package in the list of kinds, and what
# every build needs.
installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]; }
for package in cmake make python3; do
  installed "$package" || stop "$package is missing: install it (apt-get install $package)"
done
presets=()
while read -r preset _ _ _ _ packages _; do
  case $preset in "#"* | "") continue ;; esac
  presets+=("$preset")
  installed "${packages%%,*}" ||
    stop "the toolchain of $preset is missing: install ${packages%%,*} (apt-get install ${packages%%,*}, or bash .ci/install-packages)"
done <cmake/machines.txt

SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH
out=build/release work=build/release-work
rm -rf "$out" "$work"
mkdir -p "$out"

for preset in "${presets[@]}"; do
  echo "release: $preset"
  cmake --preset "$preset" -B "$work/$preset" -DBUILD_TESTING=OFF >"$work.log" 2>&1 ||
    { cat "$work.log" >&2; stop "configuring $preset failed"; }
  cmake --build "$work/$preset" >"$work.log" 2>&1 ||
    { cat "$work.log" >&2; stop "building $preset failed"; }
  bash packaging/pack.sh "$out" "$work/$preset" >/dev/null
done
bash packaging/pack.sh "$out" "${presets[@]/#/$work/}" >/dev/null

# The Debian package, and its version, that holds FILE.
package_of() {
  local package
  package=$(dpkg -S "$(realpath "$1")" 2>/dev/null | head -n 1) || return 0
  package=${package%%:*}
  printf '%s %s' "$package" "$(dpkg-query -W -f='${Version}' "$package")"
}
{
  echo "zundate $version"
  echo "commit $(git rev-parse HEAD)"
  echo "archives dated $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S') UTC (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
  echo "built on Debian $(cat /etc/debian_version) by $(package_of "$(command -v cmake)"), each kind by"
  for preset in "${presets[@]}"; do
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$work/$preset/CMakeCache.txt")
    linker=$(sed -n 's/^CMAKE_LINKER:[A-Z]*=//p' "$work/$preset/CMakeCache.txt")
    library=$("$compiler" -print-file-name=libc.a)
    [ -e "$library" ] || library=$("$compiler" -print-file-name=libmsvcrt.a)
    echo "  $preset: $(package_of "$compiler"), $(package_of "$linker"), $(package_of "$library")"
  done
} >"$out/BUILD-INFO.txt"

# Every file of tools/ that a release holds, by its path in a project.
stage=$work/tools
for preset in "${presets[@]}"; do
  cmake --install "$work/$preset" --prefix "$stage" >/dev/null
done
(cd "$out" && LC_ALL=C sha256sum -- *) >"$work/SHA256SUMS"
(cd "$stage" && LC_ALL=C sha256sum -- tools/*) >>"$work/SHA256SUMS"
LC_ALL=C sort -k 2 "$work/SHA256SUMS" >"$out/SHA256SUMS"
rm -rf "$work" "$work.log"
echo "release: $out"
