# The installed program, its manual page and the archive of the Linux build.
# Usage: bash install_test.sh BUILD_DIR CASE
# ZUNDATE_EMULATOR, when set, runs the programs of another machine's build
# (lib.sh).
. "$(dirname "$0")/lib.sh"

README=$(cd "$(dirname "$0")/../.." && pwd)/README.md

setup() {
  BUILD=$(realpath "$1")
}

# Renders the manual page FILE, which must give no warning at all.
expect_clean_manual_page() {
  command -v man >/dev/null || fail "man is missing"
  MANWIDTH=80 man --warnings -l "$1" >"$WORK/page" 2>"$WORK/warnings" ||
    fail "man failed: $(cat "$WORK/warnings")"
  [ ! -s "$WORK/warnings" ] || fail "man warns: $(cat "$WORK/warnings")"
  grep -q '^ZUNDATE(1)' "$WORK/page" || fail "not the page of zundate(1)"
  local section
  for section in ENVIRONMENT FILES 'EXIT STATUS' DIAGNOSTICS 'SEE ALSO' CAVEATS; do
    grep -qx "$section" "$WORK/page" || fail "no $section section"
  done
  # The variables the C library reads for the stamp, each an entry.
  grep -qE '^ {5}(LC_ALL, LC_TIME, LANG|LOCPATH|TZ)( |$)' "$WORK/page" ||
    fail "ENVIRONMENT lists no variable"
  [ "$(grep -cE '^ {5}(LC_ALL, LC_TIME, LANG|LOCPATH|TZ)( |$)' "$WORK/page")" -eq 3 ] ||
    fail "ENVIRONMENT does not list LC_ALL, LOCPATH and TZ"
}

# Installs the build into PROJECT/tools with the README's own command,
# word for word, run from a checkout whose build/default is $BUILD. Its
# log is $WORK/install.log.
vendor_as_the_readme_says() {
  local line
  line=$(grep -m 1 '^ *cmake --install build/default --prefix ' "$README") ||
    fail "the README has no vendoring command"
  mkdir -p "$WORK/checkout/build"
  ln -sfn "$BUILD" "$WORK/checkout/build/default"
  (cd "$WORK/checkout" && PROJECT=$1 && eval "${line%%#*}") >"$WORK/install.log" 2>&1 ||
    fail "install: $(cat "$WORK/install.log")"
}

case_install_into_project() {
  local tools=$WORK/project/tools
  vendor_as_the_readme_says "$WORK/project"
  (cd "$WORK/project" && find . -type f | sort) >"$WORK/files"
  printf '%s\n' ./tools/zundate ./tools/zundate.1 | cmp -s - "$WORK/files" ||
    fail "installed: $(cat "$WORK/files")"
  # The log names the files where they land.
  grep -qxF -- "-- Installing: $tools/zundate" "$WORK/install.log" ||
    fail "the install log says: $(cat "$WORK/install.log")"
  # The installed copy, run from elsewhere, stamps beside itself.
  mkdir "$WORK/elsewhere"
  cd "$WORK/elsewhere" || fail "no directory"
  expect_run_stamps_now "$tools/ZunDate.inc" ":" "${EMU[@]}" "$tools/zundate"
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "wrote into the current directory"
  expect_clean_manual_page "$tools/zundate.1"
}

# Each example, vendored as the README says and built unchanged, prints
# the stamp of its own build.
case_examples_vendored() {
  native_only "the examples run tools/zundate themselves"
  local example build program
  while read -r example build program; do
    local project=$WORK/$example-$build
    copy_example "$project" "$example"
    vendor_as_the_readme_says "$project"
    case $build in
      make) (cd "$project" && make -s) ;;
      cmake) cmake -S "$project" -B "$project/cmake-build" && cmake --build "$project/cmake-build" ;;
      script) "$project/build.sh" ;;
      lazbuild) lazbuild --pcp="$WORK/lazarus-config" "$project/hello.lpi" ;;
      fpmake) (cd "$project" && fpc -l- -v0 fpmake.pp && ./fpmake build) ;;
      fpcmake) (cd "$project" && fpcmake -w && make) ;;
    esac >"$WORK/build.log" 2>&1 || fail "$example by $build: $(tail -20 "$WORK/build.log")"
    expect_prints_its_stamp "$project/${program//MACHINE/$(fpc -iTP)-$(fpc -iTO)}" "$project/tools/ZunDate.inc"
  done <<'TABLE'
pascal  make      build/hello
pascal  cmake     cmake-build/hello
pascal  script    build/hello
lazarus lazbuild  build/release/hello
fpmake  fpmake    bin/MACHINE/hello
fpcmake fpcmake   hello
TABLE
}

# The fixed stamp for a reproducible build, word for word: the README's
# line, and the manual's lines as man shows them.
case_fixed_stamp() {
  local readme manual where
  readme=$(grep -m 1 '^    d=@\$SOURCE_DATE_EPOCH; ' "$README") || fail "the README has no such command"
  MANWIDTH=80 man -l "$(dirname "$README")/doc/zundate.1" >"$WORK/page" 2>&1 || fail "man failed"
  manual=$(sed -n '/^ *d=@\$SOURCE_DATE_EPOCH/,/^$/p' "$WORK/page")
  [ -n "$manual" ] || fail "the manual has no such command"
  for where in README manual; do
    rm -rf "$WORK/project"
    mkdir -p "$WORK/project/tools"
    if [ "$where" = README ]; then
      (cd "$WORK/project" && SOURCE_DATE_EPOCH=1700000000 && eval "$readme")
    else
      (cd "$WORK/project" && SOURCE_DATE_EPOCH=1700000000 && eval "$manual")
    fi || fail "the $where's command failed"
    expect_stamp "$WORK/project/tools/ZunDate.inc" "11 14 2023" "'22:13:20'"
  done
}

case_manual_page() {
  expect_clean_manual_page "$(dirname "$0")/../../doc/zundate.1"
}

case_archive() {
  expect_archive "$BUILD" 'zundate-*-linux-*.tar.gz' "$WORK/project" \
    tools/zundate tools/zundate.1
  # Unpacked into a project's tree, its copy works where it lands.
  run "${EMU[@]}" "$WORK/project/$top/tools/zundate"
  expect_silent_success
  [ -f "$WORK/project/$top/tools/ZunDate.inc" ] || fail "no stamp beside the unpacked copy"
  # The vendored program is the same file whichever way it came.
  vendor_as_the_readme_says "$WORK/installed"
  cmp "$WORK/installed/tools/zundate" "$WORK/project/$top/tools/zundate" ||
    fail "the install and the archive hold different programs"
  cmp "$BUILD/zundate" "$WORK/installed/tools/zundate" || fail "the install is not the build"
  # The README's line puts the archive's tools/ into the project. It
  # names the x86-64 archive; another build's has its own machine's name.
  local line
  line=$(grep -m 1 '^    tar -xzf build/default/.* -C "$PROJECT"$' "$README") ||
    fail "the README has no unpacking command"
  line=${line//linux-x86_64/${top#zundate-*-}}
  mkdir -p "$WORK/checkout/build/default"
  cp "$WORK/out/$top.tar.gz" "$WORK/checkout/build/default/"
  mkdir -p "$WORK/My Project"
  (cd "$WORK/checkout" && PROJECT="$WORK/My Project" && eval "$line") >"$WORK/tar.log" 2>&1 ||
    fail "unpacking: $(cat "$WORK/tar.log")"
  (cd "$WORK/My Project" && find . | sort) >"$WORK/files"
  printf '%s\n' . ./tools ./tools/zundate ./tools/zundate.1 | cmp -s - "$WORK/files" ||
    fail "unpacked: $(cat "$WORK/files")"
  expect_run_stamps_now "$WORK/My Project/tools/ZunDate.inc" ":" \
    "${EMU[@]}" "$WORK/My Project/tools/zundate"
}

# The README's packaging lines, word for word, in a copy of the sources
# with no build yet: each makes the archive its comment names.
case_packaging_lines() {
  native_only "the native build's case makes every archive"
  local source=$WORK/checkout line archive
  mkdir -p "$source"
  (cd "$(dirname "$README")" && tar --exclude=./build --exclude=./.git -cf - .) |
    (cd "$source" && tar -xf -) || fail "cannot copy the sources"
  while IFS= read -r line; do
    archive=${line##*# }
    archive=${archive%% *}
    (cd "$source" && eval "${line%%#*}") >"$WORK/package.log" 2>&1 ||
      fail "${line%%#*}: $(tail -20 "$WORK/package.log")"
    [ -f "$source/$archive" ] || fail "no $archive after: ${line%%#*}"
  done < <(grep -e '^    cmake --preset .* && cpack --preset ' \
             -e '^    cmake -P cmake/package-all-machines.cmake ' "$README")
  [ -n "${archive-}" ] || fail "the README has no packaging lines"
  [[ $archive == *all-machines* ]] || fail "the last packaging line is not the all-machines one"
  tar -tzf "$source/$archive" | grep -v '/$' | sort >"$WORK/list"
  printf "$(basename "${archive%.tar.gz}")/%s\n" PRE-BUILD.txt tools/zundate \
    tools/zundate-linux-aarch64 tools/zundate-linux-arm tools/zundate-linux-i386 \
    tools/zundate-linux-x86_64 tools/zundate.1 tools/zundate.exe | sort |
    cmp -s - "$WORK/list" || fail "the all-machines archive holds: $(cat "$WORK/list")"
}

# The README's third step, as it stands: its lines from the .gitattributes
# one to the git add.
readme_commit_step() {
  sed -n '/-text. >>\.gitattributes$/,/^ *git add -f /p' "$README" | sed 's/^ *//'
}

# A repository at REPOSITORY whose own rules work against the vendored
# program: every file is text with LF line ends, and tools/ is ignored.
make_hostile_repository() {
  git init -q "$1" || fail "git init"
  git -C "$1" config user.email test@example.invalid
  git -C "$1" config user.name test
  printf '* text eol=lf\n' >"$1/.gitattributes"
  printf '# Tools\ntools/\n' >"$1/.gitignore"
}

# The README's steps, followed as written, in a repository that stores
# every file as text and ignores tools/, for a project at its top and one
# in a subdirectory: a clean clone builds, its program prints that build's
# stamp, its copy of zundate is the vendored one byte for byte, and the
# stamp stays out of version control.
case_committed_in_a_repository() {
  native_only "the example runs tools/zundate itself"
  command -v git >/dev/null || fail "git is missing"
  local step where repository project clone
  step=$(readme_commit_step)
  [ "$(printf '%s\n' "$step" | wc -l)" -eq 3 ] || fail "the README's third step is: $step"
  for where in . sub/app; do
    repository=$WORK/repository-${where//\//-}
    make_hostile_repository "$repository"
    project=$repository/$where
    copy_example "$project"
    vendor_as_the_readme_says "$project"
    (cd "$project" && eval "$step" && git add . && git commit -q -m vendored) \
      >"$WORK/git.log" 2>&1 || fail "$where: $(cat "$WORK/git.log")"
    clone=$WORK/clone-${where//\//-}
    git clone -q "$repository" "$clone" || fail "$where: git clone"
    cmp "$project/tools/zundate" "$clone/$where/tools/zundate" ||
      fail "$where: the clone's zundate is not the vendored one"
    (cd "$clone/$where" && make -s) >"$WORK/build.log" 2>&1 ||
      fail "$where: the clone does not build: $(tail -20 "$WORK/build.log")"
    expect_prints_its_stamp "$clone/$where/build/hello" "$clone/$where/tools/ZunDate.inc"
    (cd "$clone" && git check-ignore -q "$where/tools/ZunDate.inc") ||
      fail "$where: the stamp is not ignored"
    [ -z "$(cd "$clone" && git status --porcelain -- "$where/tools")" ] ||
      fail "$where: tools/ changed: $(cd "$clone" && git status --porcelain)"
  done
  # The two lines also work in the repository's own files, for a project
  # in a subdirectory.
  repository=$WORK/repository-top-rules
  git init -q "$repository" || fail "git init"
  printf '%s\n' "$step" | sed -n 's/^printf .%s\\n. .\(.*\). >>\.gitignore$/\1/p' >"$repository/.gitignore"
  mkdir -p "$repository/sub/tools"
  : >"$repository/sub/tools/ZunDate.inc"
  : >"$repository/sub/tools/zundate"
  (cd "$repository" && git check-ignore -q sub/tools/ZunDate.inc && ! git check-ignore -q sub/tools/zundate) ||
    fail "the .gitignore line $(cat "$repository/.gitignore") does not work in a subdirectory"
}

# A program committed as text is broken in every clone; the README's
# remedy, the -text line and git add --renormalize, mends it.
case_committed_as_text_and_mended() {
  command -v git >/dev/null || fail "git is missing"
  local repository=$WORK/repository line
  make_hostile_repository "$repository"
  vendor_as_the_readme_says "$repository"
  (cd "$repository" && git add -f tools/zundate && git commit -q -m text) >"$WORK/git.log" 2>&1 ||
    fail "$(cat "$WORK/git.log")"
  git clone -q "$repository" "$WORK/broken" || fail "git clone"
  ! cmp -s "$repository/tools/zundate" "$WORK/broken/tools/zundate" ||
    fail "stored as text, the program came through unchanged: this case proves nothing"
  line=$(readme_commit_step | head -n 1)
  grep -q 'git add --renormalize tools' "$README" || fail "the README has no remedy"
  (cd "$repository" && eval "$line" && git add --renormalize tools && git add .gitattributes &&
    git commit -q -m binary) >"$WORK/git.log" 2>&1 || fail "$(cat "$WORK/git.log")"
  git clone -q "$repository" "$WORK/mended" || fail "git clone"
  cmp "$repository/tools/zundate" "$WORK/mended/tools/zundate" || fail "still not the vendored program"
}

# Each snippet the README shows after "From [examples/FILE](...)" is made
# of that file's own lines, so that what a user copies is what the tests
# build.
case_readme_snippets() {
  local file="" in_block=0 line text checked=()
  while IFS= read -r line; do
    if [[ $line =~ ^From\ \[(examples/[^]]+)\] ]]; then
      file=${BASH_REMATCH[1]}
      in_block=0
      continue
    fi
    [ -n "$file" ] || continue
    if [[ $line == "    "* || ( $in_block -eq 1 && -z $line ) ]]; then
      in_block=1
      text=${line#    }
      text=${text#"${text%%[![:space:]]*}"}
      [ -z "$text" ] && continue
      grep -qxF -- "$text" <(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' "$EXAMPLES/../$file") ||
        fail "README line not in $file: $text"
      [[ " ${checked[*]} " == *" $file "* ]] || checked+=("$file")
    elif [ "$in_block" -eq 1 ]; then
      file=""
      in_block=0
    fi
  done <"$README"
  local expected
  for expected in examples/pascal/hello.pas examples/pascal/Makefile \
    examples/pascal/CMakeLists.txt examples/pascal/build.sh \
    examples/lazarus/hello.lpi examples/lazarus/buildstamp.pas \
    examples/fpmake/fpmake.pp examples/fpcmake/Makefile.fpc; do
    [[ " ${checked[*]} " == *" $expected "* ]] || fail "no snippet of $expected was checked"
  done
}

e2e_main "$@"
