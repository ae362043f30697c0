#!/bin/bash
# Makes the release of this commit into build/release: each machine
# kind's archive (cmake/machines.txt), the all-machines archive,
# BUILD-INFO.txt (the version, the commit, the moment the archives carry
# and the Debian packages that built and packed them) and SHA256SUMS over
# them and over every file a project's tools/ may hold, by its path
# there. Every archive's tools/ holds zundate-release.txt (the version and
# the commit) and zundate.sha256 (the sums of every file a tools/ of the
# release may hold), so that a project's copy names and checks itself.
#
#   bash packaging/release.sh
#
# Two releases of one commit are the same bytes, whoever makes them,
# wherever, with whatever umask, zone, locale or number of jobs, from a
# clone or from the commit's source archive (git archive), on any point
# release of Debian 12 with the same packages: the release is made of the
# commit alone, none of the caller's environment (compilers, flags,
# CMake's and make's variables, a ccache on PATH, SOURCE_DATE_EPOCH)
# reaching it.
#
# It stops, saying what to do in one line, where the tree has changes not
# committed, where a tag on this commit is not the project's version,
# where git refuses the clone, and where a kind's toolchain is not
# installed; build/release is then gone.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${ZUNDATE_RELEASE_ENVIRONMENT-}" ]; then
  set_aside=""
  for variable in CFLAGS CXXFLAGS CPPFLAGS LDFLAGS CC CXX CMAKE_GENERATOR CMAKE_BUILD_TYPE \
    CMAKE_TOOLCHAIN_FILE MAKEFLAGS CMAKE_BUILD_PARALLEL_LEVEL SOURCE_DATE_EPOCH; do
    [ -z "${!variable+set}" ] || set_aside+="${set_aside:+, }$variable"
  done
  [ -z "$set_aside" ] || echo "release: made of the commit alone, without $set_aside of the environment"
  exec env -i ZUNDATE_RELEASE_ENVIRONMENT=1 HOME="${HOME:-/}" ${TMPDIR:+TMPDIR="$TMPDIR"} \
    PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C TZ=UTC bash "$0" "$@"
fi

out=build/release work=build/release-work
rm -rf "$out" "$work" "$work.log"
stop() {
  echo "release: $*" >&2
  exit 1
}

source=$(bash packaging/commit.sh 2>&1) || stop "$source"
commit=${source% *} SOURCE_DATE_EPOCH=${source#* }
export SOURCE_DATE_EPOCH
version=$(sed -n 's/^project(zundate VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[ -n "$version" ] || stop "CMakeLists.txt gives no version"
if [ -e .git ]; then
  [ -z "$(git status --porcelain --untracked-files=all)" ] ||
    stop "the tree has changes not committed (git status): commit them, or set them aside (git stash --include-untracked), first"
  for tag in $(git tag --points-at HEAD); do
    case $tag in
      v*) [ "$tag" = "v$version" ] ||
            stop "the tag $tag is not the project's version $version (CMakeLists.txt): tag v$version, or change the version" ;;
    esac
  done
fi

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

mkdir -p "$out" "$work"
export CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)
for preset in "${presets[@]}"; do
  echo "release: $preset"
  cmake --preset "$preset" -B "$work/$preset" -DBUILD_TESTING=OFF >"$work.log" 2>&1 ||
    { cat "$work.log" >&2; stop "configuring $preset failed"; }
  cmake --build "$work/$preset" >"$work.log" 2>&1 ||
    { cat "$work.log" >&2; stop "building $preset failed"; }
done

# The Debian package, and its version, that holds FILE.
package_of() {
  local package
  package=$(dpkg -S "$(realpath "$1")" 2>/dev/null | head -n 1) || return 0
  package=${package%%:*}
  printf '%s %s' "$package" "$(dpkg-query -W -f='${Version}' "$package")"
}
# The release of Debian, without its point release: the packages'
# versions below are what the bytes depend on.
debian=$(. /etc/os-release && echo "${VERSION_ID-}")
[ -n "$debian" ] || debian=$(cut -d . -f 1 /etc/debian_version)
zlib=zlib1g:$(dpkg --print-architecture)
dated="$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S') UTC"
{
  echo "zundate $version"
  echo "commit $commit"
  echo "archives dated $dated, the commit's time (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
  echo "built on Debian $debian by $(package_of "$(command -v cmake)"), packed by $(package_of "$(command -v python3)") with ${zlib%%:*} $(dpkg-query -W -f='${Version}' "$zlib"), each kind by"
  for preset in "${presets[@]}"; do
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$work/$preset/CMakeCache.txt")
    linker=$(sed -n 's/^CMAKE_LINKER:[A-Z]*=//p' "$work/$preset/CMakeCache.txt")
    library=$("$compiler" -print-file-name=libc.a)
    [ -e "$library" ] || library=$("$compiler" -print-file-name=libmsvcrt.a)
    echo "  $preset: $(package_of "$compiler"), $(package_of "$linker"), $(package_of "$library")"
  done
} >"$out/BUILD-INFO.txt"

# Every file of tools/ that the release holds, by its path in a project;
# beside them, what names the release and the sums of them all, which
# every archive's tools/ carries.
stage=$work/tools
for preset in "${presets[@]}"; do
  cmake --install "$work/$preset" --prefix "$stage" >/dev/null
done
{
  printf 'zundate %s, commit %s, of %s.\r\n' "$version" "$commit" "$dated"
  printf '\r\nThis tools/ holds files of that release. To check them against it,\r\n'
  printf 'from the folder that holds tools/:\r\n\r\n'
  printf '    sha256sum -c --ignore-missing tools/zundate.sha256    (Linux)\r\n'
  printf '    tools\\zundate-check.cmd                               (Windows)\r\n'
} >"$stage/tools/zundate-release.txt"
(cd "$stage" && LC_ALL=C sha256sum -- tools/*) >"$work/zundate.sha256"
mv "$work/zundate.sha256" "$stage/tools/zundate.sha256"

with=(--with "$stage/tools/zundate-release.txt" --with "$stage/tools/zundate.sha256")
for preset in "${presets[@]}"; do
  bash packaging/pack.sh "${with[@]}" "$out" "$work/$preset" >/dev/null
done
bash packaging/pack.sh "${with[@]}" "$out" "${presets[@]/#/$work/}" >/dev/null

# ... the archives, BUILD-INFO.txt, and the files of tools/: those whose
# sums it carries, and that file itself.
(cd "$out" && LC_ALL=C sha256sum -- *) >"$work/SHA256SUMS"
{ cat "$stage/tools/zundate.sha256"; (cd "$stage" && sha256sum -- tools/zundate.sha256); } >>"$work/SHA256SUMS"
LC_ALL=C sort -k 2 "$work/SHA256SUMS" >"$out/SHA256SUMS"
rm -rf "$work" "$work.log"
echo "release: $out"
