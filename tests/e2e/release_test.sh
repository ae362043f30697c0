# The release: what the release command makes, that it makes the same
# bytes again whoever makes it wherever, from whatever shell, clone or
# source archive, that a project's copy names and checks itself, where
# it stops, that the workflows run it as GitHub runs them, and that the
# README's download path builds a project.
# Usage: bash release_test.sh RELEASE CASE
# RELEASE is a release made by the command of HACKING.md in a clone of
# this commit (tests/run-suites.sh makes it).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/namespaces.sh"
. "$(dirname "$0")/pascal.sh"

SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
README=$SOURCE/README.md
VERSION=$(project_version)
COMMIT=$(git -C "$SOURCE" rev-parse HEAD)

setup() {
  RELEASE=$(realpath "$1")
  [ -f "$RELEASE/SHA256SUMS" ] || fail "no release at $RELEASE"
}

# The release command, word for word, as HACKING.md gives it.
release_command() {
  local line
  line=$(grep -m 1 '^    bash .ci/install-packages && bash packaging/release.sh' "$SOURCE/HACKING.md") ||
    fail "HACKING.md has no release command"
  line=${line%%#*}
  line=${line#"${line%%[! ]*}"}
  printf '%s\n' "${line%"${line##*[! ]}"}"
}

# A clone of this commit at DIRECTORY, with the options that follow.
clone_here() {
  local directory=$1
  shift
  git "$@" clone -q "$SOURCE" "$directory" && git -C "$directory" checkout -q "$COMMIT" ||
    fail "cannot clone $SOURCE"
}

# The files a release holds, each kind's archive named from the list.
expected_files() {
  {
    machine_rows | awk -v v="$VERSION" '{
      if ($2 == "zundate.exe") print "zundate-" v "-win32.zip"
      else { sub(/^zundate-/, "", $2); print "zundate-" v "-" $2 ".tar.gz" } }'
    echo "zundate-$VERSION-all-machines.tar.gz"
    echo BUILD-INFO.txt
    echo SHA256SUMS
  } | LC_ALL=C sort
}

# The files of ARCHIVE, by their paths in a project: tools/... (a .tar.gz
# has a top directory above tools/, the .zip none).
tools_of() {
  cmake -E tar tf "$1" | grep -v '/$' | sed 's|^[^/]*/tools/|tools/|' | LC_ALL=C sort
}

# Unpacks ARCHIVE into PROJECT as a user does: its tools/ into PROJECT.
unpack_into() {
  local archive=$1 project=$2
  mkdir -p "$project" "$WORK/unpacking"
  (cd "$WORK/unpacking" && cmake -E tar xf "$archive") || fail "cannot unpack $archive"
  mv "$WORK/unpacking"/*/tools "$project/" 2>/dev/null || mv "$WORK/unpacking/tools" "$project/" ||
    fail "$archive holds no tools/"
  rm -rf "$WORK/unpacking"
}

# A release holds each kind's archive, the all-machines one, BUILD-INFO.txt
# and SHA256SUMS; the sums cover each archive, BUILD-INFO.txt and every
# file of tools/ the archives hold, by its path there, one file to a path;
# the all-machines archive is every kind's program with the script, the
# manual page and the Windows check; each archive's tools/ names the
# release in zundate-release.txt and holds zundate.sha256, the sums of
# every other file a tools/ of it may hold, the same in each;
# BUILD-INFO.txt names the version, the commit, Debian 12 without a point
# release, the packer, and each kind's compiler, linker and C library.
case_holds_every_artefact() {
  [ "$(ls "$RELEASE" | LC_ALL=C sort)" = "$(expected_files)" ] ||
    fail "the release holds $(ls "$RELEASE"), not $(expected_files)"
  (cd "$RELEASE" && sha256sum --quiet -c --ignore-missing SHA256SUMS) >"$WORK/check" 2>&1 ||
    fail "sha256sum: $(cat "$WORK/check")"
  local archive file
  mkdir "$WORK/unpacked"
  for archive in "$RELEASE"/*.tar.gz "$RELEASE"/*.zip; do
    tools_of "$archive" >>"$WORK/tools"
    (cd "$WORK/unpacked" && mkdir "$(basename "$archive")" && cd "$(basename "$archive")" &&
      cmake -E tar xf "$archive") || fail "cannot unpack $archive"
    grep -qx tools/zundate-release.txt <(tools_of "$archive") && grep -qx tools/zundate.sha256 <(tools_of "$archive") ||
      fail "$(basename "$archive") does not name its release"
  done
  { ls "$RELEASE" | grep -vx SHA256SUMS; LC_ALL=C sort -u "$WORK/tools"; } | LC_ALL=C sort >"$WORK/expected"
  awk '{ print $2 }' "$RELEASE/SHA256SUMS" | LC_ALL=C sort | cmp -s - "$WORK/expected" ||
    fail "SHA256SUMS lists $(awk '{ print $2 }' "$RELEASE/SHA256SUMS"), not $(cat "$WORK/expected")"
  for file in $(LC_ALL=C sort -u "$WORK/tools"); do
    [ "$(find "$WORK/unpacked" -path "*/$file" -exec sha256sum {} + | awk '{ print $1 }' | sort -u | wc -l)" -eq 1 ] ||
      fail "the archives hold more than one $file"
  done
  { printf '%s\n' tools/zundate tools/zundate.1 tools/zundate-check.cmd tools/zundate-release.txt tools/zundate.sha256
    machine_rows | awk '{ print "tools/" $2 }'; } |
    LC_ALL=C sort | cmp -s - <(tools_of "$RELEASE/zundate-$VERSION-all-machines.tar.gz") ||
    fail "the all-machines archive holds $(tools_of "$RELEASE/zundate-$VERSION-all-machines.tar.gz")"
  local sums
  sums=$(find "$WORK/unpacked" -path '*/tools/zundate.sha256' | head -n 1)
  [ "$(awk '{ print $2 }' "$sums")" = "$(LC_ALL=C sort -u "$WORK/tools" | grep -vx tools/zundate.sha256)" ] ||
    fail "zundate.sha256 lists $(awk '{ print $2 }' "$sums")"
  [ "$(grep ' tools/' "$RELEASE/SHA256SUMS" | grep -v ' tools/zundate.sha256$')" = "$(cat "$sums")" ] ||
    fail "zundate.sha256 is not the release's sums of tools/"
  [ "$(head -n 1 "$(dirname "$sums")/zundate-release.txt" | tr -d '\r')" = \
    "zundate $VERSION, commit $COMMIT, of $(TZ=UTC date -d "@$(git -C "$SOURCE" log -1 --format=%ct)" '+%Y-%m-%d %H:%M:%S') UTC." ] ||
    fail "zundate-release.txt says $(head -n 1 "$(dirname "$sums")/zundate-release.txt")"
  local info=$RELEASE/BUILD-INFO.txt preset
  grep -qx "zundate $VERSION" "$info" && grep -qx "commit $COMMIT" "$info" ||
    fail "BUILD-INFO.txt: $(cat "$info")"
  grep -qE "^built on Debian 12 by cmake [^ ]+, packed by python3[.0-9]*-minimal [^ ]+ with zlib1g [^ ]+, each kind by$" "$info" ||
    fail "BUILD-INFO.txt names no Debian release, CMake or packer: $(cat "$info")"
  for preset in $(machine_rows | awk '{ print $1 }'); do
    grep -qE "^  $preset: [^ ]+ [^ ,]+, [^ ]+ [^ ,]+, [^ ]+ [^ ,]+$" "$info" ||
      fail "BUILD-INFO.txt names no compiler, linker and C library for $preset: $(cat "$info")"
  done
  grep -qE '^  default: g\+\+-[0-9]+ ' "$info" || fail "BUILD-INFO.txt names another compiler: $(cat "$info")"
}

# Makes the release again with the command of HACKING.md, in a clone of
# this commit made by CLONE_OPTIONS (git's options before "clone"; "" for
# none) under CLONE_AT, as root the clone and the release as user 65534
# on a tmpfs of their own, after the commands MOUNTS (as root; "" for
# none), with the settings that follow (NAME=VALUE...), on the CPUs of
# $RELEASE_CPUS where it is set (taskset's list: the release builds with
# as many jobs as it has CPUs). The release goes to $WORK/again, its log
# to $WORK/release.log.
release_again() {
  local clone_options=$1 clone_at=$2 mounts=$3 command
  shift 3
  command=$(release_command)
  rm -rf "$WORK/again" "$clone_at"
  mkdir -p "$clone_at" "$WORK/again" "$WORK/home"
  cat >"$WORK/clone.sh" <<'SCRIPT'
set -eu
source=$1 commit=$2 clone=$3 user=$4 options=$5
umask 077
git $options clone -q "$source" "$clone"
git -C "$clone" checkout -q "$commit"
[ -z "$user" ] || chown -R "$user" "$clone"
SCRIPT
  cat >"$WORK/again.sh" <<'SCRIPT'
set -eu
clone=$1 out=$2 command=$3
cd "$clone"
umask 077
eval "$command"
cp build/release/* "$out"
SCRIPT
  chmod -R a+rwX "$WORK"
  local cpus=()
  [ -z "${RELEASE_CPUS-}" ] || cpus=(taskset -c "$RELEASE_CPUS")
  status=0
  if [ "$(id -u)" -eq 0 ]; then
    in_own_mounts sh -c 'eval "$7" && mount -t tmpfs none "$1" && chmod 777 "$1" || exit 125
      bash "$2" "$3" "$4" "$5" 65534:65534 "$6" || exit 1
      shift 7; exec "$@"' _ "$clone_at" "$WORK/clone.sh" "$SOURCE" "$COMMIT" "$clone_at/zundate" "$clone_options" "$mounts" \
      "${cpus[@]}" setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$WORK/home" "$@" \
      bash "$WORK/again.sh" "$clone_at/zundate" "$WORK/again" "$command" >"$WORK/release.log" 2>&1 || status=$?
  else
    { bash "$WORK/clone.sh" "$SOURCE" "$COMMIT" "$clone_at/zundate" "" "$clone_options" &&
      "${cpus[@]}" env HOME="$WORK/home" "$@" bash "$WORK/again.sh" "$clone_at/zundate" "$WORK/again" "$command"; } \
      >"$WORK/release.log" 2>&1 || status=$?
  fi
  [ "$status" -eq 0 ] || fail "the second release: $(tail -20 "$WORK/release.log")"
}

# The release in DIRECTORY is the suite's, file for file, byte for byte.
expect_the_same_release() {
  local directory=$1 what=$2 file differing=""
  [ "$(ls "$directory")" = "$(ls "$RELEASE")" ] || fail "$what holds $(ls "$directory")"
  for file in $(ls "$RELEASE"); do
    cmp -s "$RELEASE/$file" "$directory/$file" || differing+=" $file"
  done
  [ -z "$differing" ] || fail "these differ between $what and the suite's release:$differing"
}

# Made again under a longer path with a space, with umask 077, another
# zone, another locale, with one job (on one CPU) where the first had as
# many as the machine's CPUs, later, and as root on a tmpfs as user 65534,
# in a clone made with core.autocrlf=true, as Git for Windows makes them:
# every file is the same bytes.
case_is_the_same_bytes_made_again() {
  mkdir -p "$WORK/locales"
  localedef -i fi_FI -f UTF-8 "$WORK/locales/fi_FI.UTF-8" >/dev/null 2>&1 ||
    [ -f "$WORK/locales/fi_FI.UTF-8/LC_TIME" ] || fail "localedef made no fi_FI.UTF-8"
  RELEASE_CPUS=0 release_again "-c core.autocrlf=true" "$WORK/a much longer path/with a space" "" \
    TZ=Pacific/Kiritimati LOCPATH="$WORK/locales" LANG=fi_FI.UTF-8 LC_ALL=fi_FI.UTF-8
  expect_the_same_release "$WORK/again" "a release made elsewhere"
}

# A rebuilder's shell changes no byte: compilers and flags of its own,
# CMake's generator, build type and toolchain, make's flags, jobs, a
# ccache first on PATH (here a stand-in that builds with -O0 and names
# itself as the compiler), and a SOURCE_DATE_EPOCH that is not the
# commit's time; the release says in one line which it set aside. On a
# Debian 12 of another point release (as root, /etc/debian_version says
# 12.99), the same bytes too.
case_is_the_same_bytes_from_any_shell() {
  local ccache=$WORK/ccache compiler
  mkdir -p "$ccache"
  for compiler in gcc g++ cc c++ i686-w64-mingw32-g++-posix i686-w64-mingw32-gcc-posix \
    aarch64-linux-gnu-g++ aarch64-linux-gnu-gcc; do
    printf '#!/bin/sh\nexec /usr/bin/%s -O0 "$@"\n' "$compiler" >"$ccache/$compiler"
    chmod +x "$ccache/$compiler"
  done
  local mounts=""
  if [ "$(id -u)" -eq 0 ]; then
    printf '12.99\n' >"$WORK/debian_version"
    mounts="mount --bind '$WORK/debian_version' /etc/debian_version"
  fi
  release_again "" "$WORK/clone" "$mounts" PATH="$ccache:$PATH" CFLAGS=-O0 CXXFLAGS="-O0 -g" \
    CPPFLAGS=-DNDEBUG=0 LDFLAGS=-Wl,-z,relro CC=clang CXX=clang++ CMAKE_GENERATOR=Ninja CMAKE_BUILD_TYPE=Debug \
    CMAKE_TOOLCHAIN_FILE=/nowhere.cmake MAKEFLAGS=-k CMAKE_BUILD_PARALLEL_LEVEL=1 SOURCE_DATE_EPOCH=1
  grep -qx "release: made of the commit alone, without CFLAGS, CXXFLAGS, CPPFLAGS, LDFLAGS, CC, CXX, CMAKE_GENERATOR, CMAKE_BUILD_TYPE, CMAKE_TOOLCHAIN_FILE, MAKEFLAGS, CMAKE_BUILD_PARALLEL_LEVEL, SOURCE_DATE_EPOCH of the environment" \
    "$WORK/release.log" || fail "the release did not say what it set aside: $(head -5 "$WORK/release.log")"
  expect_the_same_release "$WORK/again" "a release from a rebuilder's shell"
}

# The commit's source archive, as the hosting service's "Source code"
# gives it (git archive of the commit, unpacked: no .git), makes the same
# release with the same command, and pack.sh packs a build there too.
case_is_the_same_bytes_from_the_source_archive() {
  local source=$WORK/zundate-$VERSION command
  command=$(release_command)
  mkdir -p "$source"
  git -C "$SOURCE" archive --format=tar "$COMMIT" | tar -x -C "$source" || fail "git archive"
  [ ! -e "$source/.git" ] || fail "the source archive holds .git"
  (cd "$source" && eval "$command") >"$WORK/release.log" 2>&1 ||
    fail "the release from the source archive: $(tail -20 "$WORK/release.log")"
  expect_the_same_release "$source/build/release" "the release from the source archive"
}

# The release's sums check what a project vendored: from the directory
# that holds tools/, sha256sum -c --ignore-missing tools/zundate.sha256,
# which the copy carries itself, passes and checks every file of it,
# whichever archive it came from; so do the release's SHA256SUMS. A copy
# installed from a build of the same commit is checked by SHA256SUMS; a
# copy with one byte changed fails, the line naming the file.
case_sums_check_a_vendored_copy() {
  local archive project line
  for archive in "$RELEASE"/*.tar.gz "$RELEASE"/*.zip; do
    project=$WORK/project-$(basename "$archive")
    unpack_into "$archive" "$project"
    (cd "$project" && sha256sum -c --ignore-missing tools/zundate.sha256) >"$WORK/check" 2>&1 ||
      fail "$(basename "$archive"): $(cat "$WORK/check")"
    [ "$(grep -c ': OK$' "$WORK/check")" -eq "$(cd "$project" && find tools -type f ! -name zundate.sha256 | wc -l)" ] ||
      fail "$(basename "$archive"): not every file checked: $(cat "$WORK/check")"
    cp "$RELEASE/SHA256SUMS" "$project/"
    (cd "$project" && sha256sum --quiet -c --ignore-missing SHA256SUMS) >"$WORK/check" 2>&1 ||
      fail "$(basename "$archive"), by SHA256SUMS: $(cat "$WORK/check")"
  done
  # From builds of this commit, outside a release (no SOURCE_DATE_EPOCH),
  # installed as a project's developer does: this machine's kind and the
  # Windows program.
  clone_here "$WORK/source"
  local preset
  for preset in default windows; do
    (cd "$WORK/source" && unset SOURCE_DATE_EPOCH &&
      cmake --preset "$preset" -DBUILD_TESTING=OFF && cmake --build --preset "$preset" &&
      cmake --install "build/$preset" --prefix "$WORK/installed") >"$WORK/build.log" 2>&1 ||
      fail "the $preset build: $(tail -20 "$WORK/build.log")"
  done
  cp "$RELEASE/SHA256SUMS" "$WORK/installed/"
  (cd "$WORK/installed" && sha256sum -c --ignore-missing SHA256SUMS) >"$WORK/check" 2>&1 ||
    fail "the install: $(cat "$WORK/check")"
  [ "$(grep -c ': OK$' "$WORK/check")" -eq "$(cd "$WORK/installed" && find tools -type f | wc -l)" ] ||
    fail "the install: not every file checked: $(cat "$WORK/check")"
  # One byte changed, in the install and in a vendored copy.
  printf 'X' | dd of="$WORK/installed/tools/zundate-linux-$(uname -m)" bs=1 seek=100 conv=notrunc 2>/dev/null
  ! (cd "$WORK/installed" && sha256sum -c --ignore-missing SHA256SUMS) >"$WORK/check" 2>&1 ||
    fail "a changed program passed: $(cat "$WORK/check")"
  line=$(grep FAILED "$WORK/check")
  [ "$line" = "tools/zundate-linux-$(uname -m): FAILED" ] || fail "sha256sum said $(cat "$WORK/check")"
  project=$WORK/project-zundate-$VERSION-all-machines.tar.gz
  printf 'X' | dd of="$project/tools/zundate.1" bs=1 seek=10 conv=notrunc 2>/dev/null
  ! (cd "$project" && sha256sum -c --ignore-missing tools/zundate.sha256) >"$WORK/check" 2>&1 ||
    fail "a changed manual page passed: $(cat "$WORK/check")"
  [ "$(grep FAILED "$WORK/check")" = "tools/zundate.1: FAILED" ] || fail "sha256sum said $(cat "$WORK/check")"
}

# The release command stops, saying what to do in one line on standard
# error, with status 1 and no release (not an earlier one either), where
# the tree has changes not committed (a file changed, a file added, which
# git stash --include-untracked sets aside), where a tag on the commit is
# not the project's version, where a kind's toolchain or python3, which
# packs the archives, is missing (as dpkg-query says; the tag of the
# version goes on past the tag check to there).
case_stops_saying_what_to_do() {
  local clone=$WORK/clone command what
  command=$(release_command)
  command=${command##*&& }
  needs_own_mounts
  mkdir -p "$WORK/stub"
  # A dpkg-query that says the package $WORK/stub/absent names is not
  # installed, put in place of the system's, where the release looks (its
  # PATH is its own).
  cp "$(command -v dpkg-query)" "$WORK/stub/real-dpkg-query"
  printf '#!/bin/sh\nfor a; do [ "$a" != "$(cat %s)" ] || { echo not-installed; exit 0; }; done\nexec %s "$@"\n' \
    "$WORK/stub/absent" "$WORK/stub/real-dpkg-query" >"$WORK/stub/dpkg-query"
  chmod +x "$WORK/stub/dpkg-query"
  while IFS='|' read -r what absent expected; do
    echo "$absent" >"$WORK/stub/absent"
    rm -rf "$clone"
    clone_here "$clone"
    mkdir -p "$clone/build/release"
    : >"$clone/build/release/SHA256SUMS"
    case $what in
      changed) printf '\n' >>"$clone/README.md" ;;
      added) : >"$clone/new-file" ;;
      other-tag) git -C "$clone" tag v9.9.9 ;;
      version-tag | no-python3) git -C "$clone" tag "v$VERSION" ;;
    esac
    run in_own_mounts sh -c 'mount --bind "$1" "$2" && cd "$3" && eval "$4"' _ \
      "$WORK/stub/dpkg-query" "$(command -v dpkg-query)" "$clone" "$command"
    [ "$status" -eq 1 ] || fail "$what: status $status: $(cat "$WORK/stderr")"
    [ "$(wc -l <"$WORK/stderr")" -eq 1 ] || fail "$what: said $(cat "$WORK/stderr")"
    [ "$(cat "$WORK/stderr")" = "release: ${expected//VERSION/$VERSION}" ] ||
      fail "$what: said $(cat "$WORK/stderr")"
    [ ! -e "$clone/build/release" ] || fail "$what: left $(ls "$clone/build/release")"
    if [ "$what" = added ]; then
      (cd "$clone" && git stash -q --include-untracked) || fail "git stash --include-untracked failed"
      [ -z "$(git -C "$clone" status --porcelain --untracked-files=all)" ] || fail "the advice leaves changes"
    fi
  done <<'TABLE'
changed|-|the tree has changes not committed (git status): commit them, or set them aside (git stash --include-untracked), first
added|-|the tree has changes not committed (git status): commit them, or set them aside (git stash --include-untracked), first
other-tag|-|the tag v9.9.9 is not the project's version VERSION (CMakeLists.txt): tag vVERSION, or change the version
version-tag|g++-aarch64-linux-gnu|the toolchain of linux-aarch64 is missing: install g++-aarch64-linux-gnu (apt-get install g++-aarch64-linux-gnu, or bash .ci/install-packages)
no-python3|python3|python3 is missing: install it (apt-get install python3)
TABLE
}

# The release job's run: steps, read from the workflow, as a GitHub
# container job runs them: as root, in a fetch-depth 0 clone with the
# version tag on HEAD owned by the runner's user (uid 1001), with a HOME
# of its own and nothing else of this machine's environment but the
# GITHUB_* variables; each step by bash -e, in the workspace. They make
# the suite's release.
case_release_job_runs_as_github_runs_it() {
  needs_root "it runs the steps as root in a clone that another user owns"
  local workspace=$WORK/__w/zundate/zundate home=$WORK/github/home step=0 script
  clone_here "$workspace"
  git -C "$workspace" tag "v$VERSION"
  chown -R 1001:1001 "$workspace"
  mkdir -p "$home"
  python3 "$(dirname "$0")/workflow.py" "$SOURCE/.github/workflows/release.yml" | python3 -c 'import json, sys
for step in json.load(sys.stdin)["jobs"]["release"]["steps"]:
    if "run" in step:
        print(json.dumps(step["run"]))' >"$WORK/steps" || fail "cannot read the release job's steps"
  while IFS= read -r script; do
    step=$((step + 1))
    python3 -c 'import json, sys; print(json.loads(sys.argv[1]))' "$script" >"$WORK/step-$step.sh"
    (cd "$workspace" && env -i HOME="$home" PATH=/usr/sbin:/usr/bin:/sbin:/bin GITHUB_ACTIONS=true CI=true \
      GITHUB_WORKSPACE="$workspace" GITHUB_REF="refs/tags/v$VERSION" GITHUB_REF_NAME="v$VERSION" \
      GITHUB_REF_TYPE=tag GITHUB_SHA="$COMMIT" GITHUB_REPOSITORY=owner/zundate GITHUB_EVENT_NAME=push \
      RUNNER_TEMP="$WORK/runner-temp" bash -e "$WORK/step-$step.sh") >"$WORK/step-$step.log" 2>&1 ||
      fail "step $step, $(cat "$WORK/step-$step.sh"): $(tail -5 "$WORK/step-$step.log")"
  done <"$WORK/steps"
  [ "$step" -ge 2 ] || fail "the release job has $step run: steps"
  expect_the_same_release "$workspace/build/release" "the release job's release"
}

# The README's download path, followed word for word with the release's
# all-machines archive and SHA256SUMS downloaded into the project, gives
# a tools/ that checks itself and builds the Pascal example, which prints
# its stamp. (gh is a stand-in that checks its words: an attestation's
# signature no run here can check.)
case_readme_download_path() {
  native_only "the example runs tools/zundate itself"
  local project=$WORK/project line
  copy_example "$project"
  rmdir "$project/tools"
  cp "$RELEASE/zundate-$VERSION-all-machines.tar.gz" "$RELEASE/SHA256SUMS" "$project/"
  mkdir -p "$WORK/gh"
  printf '#!/bin/sh\n[ "$1 $2 $4" = "attestation verify --repo" ] && [ -f "$3" ] && [ $# -eq 5 ] || exit 1\n' >"$WORK/gh/gh"
  chmod +x "$WORK/gh/gh"
  sed -n '/^## Getting a copy$/,/^## /p' "$README" | sed -n '/^    cd /,/^$/p' | grep '^    ' | sed 's/^    //' >"$WORK/lines"
  [ "$(wc -l <"$WORK/lines")" -ge 4 ] || fail "the README has no download lines: $(cat "$WORK/lines")"
  # The lines in one shell, as a user types them, each to succeed.
  (cd "$WORK" && PATH=$WORK/gh:$PATH PROJECT=$project bash -e "$WORK/lines") >"$WORK/lines.log" 2>&1 </dev/null ||
    fail "the download lines: $(cat "$WORK/lines.log")"
  # The archive, then every file of tools/ but the sums.
  [ "$(grep -c ': OK$' "$WORK/lines.log")" -eq $(($(find "$project/tools" -type f ! -name zundate.sha256 | wc -l) + 1)) ] ||
    fail "not every file was checked: $(cat "$WORK/lines.log")"
  grep -qx "zundate-$VERSION-all-machines.tar.gz: OK" "$WORK/lines.log" || fail "the archive was not checked: $(cat "$WORK/lines.log")"
  [ ! -e "$project/SHA256SUMS" ] && [ ! -e "$project/zundate-$VERSION-all-machines.tar.gz" ] ||
    fail "the downloads are still there"
  (cd "$project" && make -s) >"$WORK/build.log" 2>&1 || fail "make: $(tail -20 "$WORK/build.log")"
  expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
}

e2e_main "$@"
