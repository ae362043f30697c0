# The release: what the release command makes, that it makes the same
# bytes again whoever makes it wherever, that its SHA256SUMS checks a
# project's vendored copy, where it stops, that the publishing workflow
# runs exactly it, and that the README's download path builds a project.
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

# A clone of this commit at DIRECTORY.
clone_here() {
  git clone -q "$SOURCE" "$1" && git -C "$1" checkout -q "$COMMIT" || fail "cannot clone $SOURCE"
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

# The files of ARCHIVE, by their paths in a project: tools/...
tools_of() {
  cmake -E tar tf "$1" | grep -v '/$' | sed 's|^[^/]*/||' | LC_ALL=C sort
}

# A release holds each kind's archive, the all-machines one, BUILD-INFO.txt
# and SHA256SUMS; the sums cover each archive, BUILD-INFO.txt and every
# file of tools/ the archives hold, by its path there, one file to a path;
# the all-machines archive is every kind's program with the script and the
# manual page; BUILD-INFO.txt names the version, the commit and each
# kind's compiler, linker and C library.
case_holds_every_artefact() {
  [ "$(ls "$RELEASE" | LC_ALL=C sort)" = "$(expected_files)" ] ||
    fail "the release holds $(ls "$RELEASE"), not $(expected_files)"
  (cd "$RELEASE" && sha256sum --quiet -c --ignore-missing SHA256SUMS) >"$WORK/check" 2>&1 ||
    fail "sha256sum: $(cat "$WORK/check")"
  local archive file
  mkdir "$WORK/unpacked"
  for archive in "$RELEASE"/*.tar.gz "$RELEASE"/*.zip; do
    tools_of "$archive" >>"$WORK/tools"
    (cd "$WORK/unpacked" && cmake -E tar xf "$archive") || fail "cannot unpack $archive"
  done
  { ls "$RELEASE" | grep -vx SHA256SUMS; LC_ALL=C sort -u "$WORK/tools"; } | LC_ALL=C sort >"$WORK/expected"
  awk '{ print $2 }' "$RELEASE/SHA256SUMS" | LC_ALL=C sort | cmp -s - "$WORK/expected" ||
    fail "SHA256SUMS lists $(awk '{ print $2 }' "$RELEASE/SHA256SUMS"), not $(cat "$WORK/expected")"
  for file in $(LC_ALL=C sort -u "$WORK/tools"); do
    [ "$(find "$WORK/unpacked" -path "*/$file" -exec sha256sum {} + | awk '{ print $1 }' | sort -u | wc -l)" -eq 1 ] ||
      fail "the archives hold more than one $file"
  done
  { printf '%s\n' tools/zundate tools/zundate.1; machine_rows | awk '{ print "tools/" $2 }'; } |
    LC_ALL=C sort | cmp -s - <(tools_of "$RELEASE/zundate-$VERSION-all-machines.tar.gz") ||
    fail "the all-machines archive holds $(tools_of "$RELEASE/zundate-$VERSION-all-machines.tar.gz")"
  local info=$RELEASE/BUILD-INFO.txt preset
  grep -qx "zundate $VERSION" "$info" && grep -qx "commit $COMMIT" "$info" ||
    fail "BUILD-INFO.txt: $(cat "$info")"
  for preset in $(machine_rows | awk '{ print $1 }'); do
    grep -qE "^  $preset: [^ ]+ [^ ,]+, [^ ]+ [^ ,]+, [^ ]+ [^ ,]+$" "$info" ||
      fail "BUILD-INFO.txt names no compiler, linker and C library for $preset: $(cat "$info")"
  done
}

# Makes the release again, in a clone of this commit, with each setting
# apart from the suite's first: under a longer path with a space, with
# umask 077, another zone, another locale, 15 jobs, later, and as root on
# a tmpfs as user 65534. Every file is the same bytes.
case_is_the_same_bytes_made_again() {
  local parent="$WORK/a much longer path/with a space" command
  command=$(release_command)
  mkdir -p "$parent" "$WORK/again" "$WORK/home" "$WORK/locales"
  localedef -i fi_FI -f UTF-8 "$WORK/locales/fi_FI.UTF-8" >/dev/null 2>&1 ||
    [ -f "$WORK/locales/fi_FI.UTF-8/LC_TIME" ] || fail "localedef made no fi_FI.UTF-8"
  # The clone, under umask 077, by whoever can read this checkout; the
  # release by the user of the settings.
  cat >"$WORK/clone.sh" <<'SCRIPT'
set -eu
source=$1 commit=$2 clone=$3 user=$4
umask 077
git clone -q "$source" "$clone"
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
  local settings=(env TZ=Pacific/Kiritimati LOCPATH="$WORK/locales" LANG=fi_FI.UTF-8
                  LC_ALL=fi_FI.UTF-8 CMAKE_BUILD_PARALLEL_LEVEL=15 HOME="$WORK/home")
  local clone=$parent/zundate
  status=0
  if [ "$(id -u)" -eq 0 ]; then
    in_own_mounts sh -c 'mount -t tmpfs none "$1" && chmod 777 "$1" || exit 125
      bash "$2" "$3" "$4" "$5" 65534:65534 || exit 1
      shift 5; exec "$@"' _ "$parent" "$WORK/clone.sh" "$SOURCE" "$COMMIT" "$clone" \
      setpriv --reuid=65534 --regid=65534 --clear-groups "${settings[@]}" \
      bash "$WORK/again.sh" "$clone" "$WORK/again" "$command" >"$WORK/release.log" 2>&1 || status=$?
  else
    { bash "$WORK/clone.sh" "$SOURCE" "$COMMIT" "$clone" "" &&
      "${settings[@]}" bash "$WORK/again.sh" "$clone" "$WORK/again" "$command"; } \
      >"$WORK/release.log" 2>&1 || status=$?
  fi
  [ "$status" -eq 0 ] || fail "the second release: $(tail -20 "$WORK/release.log")"
  [ "$(ls "$WORK/again")" = "$(ls "$RELEASE")" ] ||
    fail "the second release holds $(ls "$WORK/again")"
  local file differing=""
  for file in $(ls "$RELEASE"); do
    cmp -s "$RELEASE/$file" "$WORK/again/$file" || differing+=" $file"
  done
  [ -z "$differing" ] || fail "these differ between the two releases:$differing"
}

# With the release's SHA256SUMS copied into PROJECT, sha256sum -c
# --ignore-missing there passes and checks every file of its tools/.
expect_sums_check() {
  local project=$1 what=$2
  cp "$RELEASE/SHA256SUMS" "$project/"
  (cd "$project" && sha256sum -c --ignore-missing SHA256SUMS) >"$WORK/check" 2>&1 ||
    fail "$what: $(cat "$WORK/check")"
  [ "$(grep -c ': OK$' "$WORK/check")" -eq "$(cd "$project" && find tools -type f | wc -l)" ] ||
    fail "$what: not every file checked: $(cat "$WORK/check")"
}

# With the release's SHA256SUMS in the project, sha256sum -c
# --ignore-missing checks the vendored copy, whichever archive it came
# from, and one installed from a build of the same commit; a copy with
# one byte changed fails, the line naming the file.
case_sums_check_a_vendored_copy() {
  local archive project line
  for archive in "$RELEASE"/*.tar.gz "$RELEASE"/*.zip; do
    project=$WORK/project-$(basename "$archive")
    mkdir -p "$project"
    cmake -E tar xf "$archive" >/dev/null && mv zundate-*/tools "$project/" && rm -rf zundate-* ||
      fail "cannot unpack $archive"
    expect_sums_check "$project" "$(basename "$archive")"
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
  expect_sums_check "$WORK/installed" "the install"
  # One byte changed.
  printf 'X' | dd of="$WORK/installed/tools/zundate-linux-$(uname -m)" bs=1 seek=100 conv=notrunc 2>/dev/null
  ! (cd "$WORK/installed" && sha256sum -c --ignore-missing SHA256SUMS) >"$WORK/check" 2>&1 ||
    fail "a changed program passed: $(cat "$WORK/check")"
  line=$(grep FAILED "$WORK/check")
  [ "$line" = "tools/zundate-linux-$(uname -m): FAILED" ] || fail "sha256sum said $(cat "$WORK/check")"
}

# The release command stops, saying what to do in one line on standard
# error, with status 1 and no release, where the tree has changes not
# committed (a file changed, a file added), where a tag on the commit is
# not the project's version, and where a kind's toolchain is missing (as
# dpkg-query says; the tag of the version goes on past the tag check to
# there).
case_stops_saying_what_to_do() {
  local clone=$WORK/clone command what
  command=$(release_command)
  command=${command##*&& }
  mkdir -p "$WORK/stub"
  # A dpkg-query that says the arm64 toolchain is not installed.
  printf '#!/bin/sh\nfor a; do [ "$a" != g++-aarch64-linux-gnu ] || { echo not-installed; exit 0; }; done\nexec %s "$@"\n' \
    "$(command -v dpkg-query)" >"$WORK/stub/dpkg-query"
  chmod +x "$WORK/stub/dpkg-query"
  while IFS='|' read -r what expected; do
    rm -rf "$clone"
    clone_here "$clone"
    case $what in
      changed) printf '\n' >>"$clone/README.md" ;;
      added) : >"$clone/new-file" ;;
      other-tag) git -C "$clone" tag v9.9.9 ;;
      version-tag) git -C "$clone" tag "v$VERSION" ;;
    esac
    run env PATH="$WORK/stub:$PATH" sh -c "cd '$clone' && $command"
    [ "$status" -eq 1 ] || fail "$what: status $status: $(cat "$WORK/stderr")"
    [ "$(wc -l <"$WORK/stderr")" -eq 1 ] || fail "$what: said $(cat "$WORK/stderr")"
    [ "$(cat "$WORK/stderr")" = "release: ${expected//VERSION/$VERSION}" ] ||
      fail "$what: said $(cat "$WORK/stderr")"
    [ ! -e "$clone/build/release" ] || fail "$what: made $(ls "$clone/build/release")"
  done <<'TABLE'
changed|the tree has changes not committed (git status): commit or stash them first
added|the tree has changes not committed (git status): commit or stash them first
other-tag|the tag v9.9.9 is not the project's version VERSION (CMakeLists.txt): tag vVERSION, or change the version
version-tag|the toolchain of linux-aarch64 is missing: install g++-aarch64-linux-gnu (apt-get install g++-aarch64-linux-gnu, or bash .ci/install-packages)
TABLE
}

# The workflow that publishes a version tag's release runs on Debian 12,
# and its steps are the checkout, the release command the suite runs and
# the upload of every file the command makes; nothing else is made there.
case_workflow_runs_the_command() {
  local workflow=$SOURCE/.github/workflows/release.yml command
  [ -f "$workflow" ] || fail "no $workflow"
  command=$(release_command)
  grep -qE '^ +tags: \["v\*"\]$' "$workflow" || fail "the workflow does not run for version tags"
  grep -qE '^ +container: buildpack-deps:bookworm-scm$' "$workflow" || fail "the workflow is not on Debian 12"
  [ "$(grep -E '^ +- (run|uses):' "$workflow" | sed 's/^ *- //')" = "$(printf '%s\n' \
    "uses: actions/checkout@v4" "run: $command" "uses: softprops/action-gh-release@v2")" ] ||
    fail "the workflow's steps are $(grep -E '^ +- ' "$workflow")"
  grep -qE '^ +files: build/release/\*$' "$workflow" || fail "the workflow does not upload build/release"
}

# The README's download path, followed word for word with the release's
# all-machines archive and SHA256SUMS downloaded into the project, gives
# a tools/ that builds the Pascal example, which prints its stamp.
case_readme_download_path() {
  native_only "the example runs tools/zundate itself"
  local project=$WORK/project line
  copy_example "$project"
  rmdir "$project/tools"
  cp "$RELEASE/zundate-$VERSION-all-machines.tar.gz" "$RELEASE/SHA256SUMS" "$project/"
  sed -n '/^### Downloading a release$/,/^### /p' "$README" | grep '^    ' | sed 's/^    //' >"$WORK/lines"
  [ -s "$WORK/lines" ] || fail "the README has no download lines"
  # The lines in one shell, as a user types them, each to succeed.
  (cd "$WORK" && PROJECT=$project bash -e "$WORK/lines") >"$WORK/lines.log" 2>&1 </dev/null ||
    fail "the download lines: $(cat "$WORK/lines.log")"
  grep -q ': OK$' "$WORK/lines.log" || fail "nothing was checked: $(cat "$WORK/lines.log")"
  (cd "$project" && make -s) >"$WORK/build.log" 2>&1 || fail "make: $(tail -20 "$WORK/build.log")"
  expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
}

e2e_main "$@"
