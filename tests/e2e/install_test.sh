# The installed program, its manual page and the archive of the Linux build.
# Usage: bash install_test.sh BUILD_DIR CASE
# ZUNDATE_EMULATOR, when set, runs the programs of another machine's build
# (lib.sh).
. "$(dirname "$0")/lib.sh"

README=$(cd "$(dirname "$0")/../.." && pwd)/README.md
EXAMPLES=$(cd "$(dirname "$0")/../../examples" && pwd)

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
# word for word, run from a checkout whose build/default is $BUILD.
vendor_as_the_readme_says() {
  local line
  line=$(grep -m 1 '^    cmake --install build/default --prefix ' "$README") ||
    fail "the README has no vendoring command"
  mkdir -p "$WORK/checkout/build"
  ln -sfn "$BUILD" "$WORK/checkout/build/default"
  (cd "$WORK/checkout" && PROJECT=$1 && eval "${line%%#*}") >"$WORK/install.log" 2>&1 ||
    fail "install: $(cat "$WORK/install.log")"
}

case_install_into_project() {
  local tools=$WORK/project/tools
  vendor_as_the_readme_says "$WORK/project"
  (cd "$tools" && find . -type f | sort) >"$WORK/files"
  printf '%s\n' ./zundate ./zundate.1 | cmp -s - "$WORK/files" ||
    fail "installed: $(cat "$WORK/files")"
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
    cp -r "$EXAMPLES/$example" "$project"
    vendor_as_the_readme_says "$project"
    case $build in
      make) (cd "$project" && make -s) ;;
      cmake) cmake -S "$project" -B "$project/cmake-build" && cmake --build "$project/cmake-build" ;;
      lazbuild) lazbuild --pcp="$WORK/lazarus-config" "$project/hello.lpi" ;;
    esac >"$WORK/build.log" 2>&1 || fail "$example by $build: $(tail -20 "$WORK/build.log")"
    expect_prints_its_stamp "$project/$program" "$project/tools/ZunDate.inc"
  done <<'TABLE'
pascal  make      build/hello
pascal  cmake     cmake-build/hello
lazarus lazbuild  build/hello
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
    zundate zundate.1
  # Unpacked into a project's tree, its copy works where it lands.
  run "${EMU[@]}" "$WORK/project/$top/zundate"
  expect_silent_success
  [ -f "$WORK/project/$top/ZunDate.inc" ] || fail "no stamp beside the unpacked copy"
  # The README's line puts the archive's files straight into tools/. It
  # names the x86-64 archive; another build's has its own machine's name.
  local line
  line=$(grep -m 1 '^    mkdir -p "$PROJECT/tools" && tar -xzf ' "$README") ||
    fail "the README has no unpacking command"
  line=${line//linux-x86_64/${top#zundate-*-}}
  mkdir -p "$WORK/checkout/build/default"
  cp "$WORK/out/$top.tar.gz" "$WORK/checkout/build/default/"
  (cd "$WORK/checkout" && PROJECT="$WORK/My Project" && eval "$line") >"$WORK/tar.log" 2>&1 ||
    fail "unpacking: $(cat "$WORK/tar.log")"
  (cd "$WORK/My Project/tools" && find . | sort) >"$WORK/files"
  printf '%s\n' . ./zundate ./zundate.1 | cmp -s - "$WORK/files" ||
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
  done < <(grep '^    cmake --preset .* && cpack --preset ' "$README")
  [ -n "${archive-}" ] || fail "the README has no packaging lines"
}

# The README's .gitignore line keeps the stamp out of version control.
case_gitignore_line() {
  command -v git >/dev/null || fail "git is missing"
  local line
  line=$(grep -m 1 -A 2 '^in version control. In the project' "$README" | tail -n 1) ||
    fail "the README has no .gitignore line"
  mkdir -p "$WORK/project/tools"
  git init -q "$WORK/project" || fail "git init"
  printf '%s\n' "${line#    }" >"$WORK/project/.gitignore"
  : >"$WORK/project/tools/ZunDate.inc"
  : >"$WORK/project/tools/zundate"
  (cd "$WORK/project" && git check-ignore -q tools/ZunDate.inc) ||
    fail "'${line#    }' does not ignore tools/ZunDate.inc"
  (cd "$WORK/project" && ! git check-ignore -q tools/zundate) ||
    fail "'${line#    }' ignores the program too"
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
    examples/pascal/CMakeLists.txt examples/lazarus/hello.lpi examples/lazarus/hello.lpr; do
    [[ " ${checked[*]} " == *" $expected "* ]] || fail "no snippet of $expected was checked"
  done
}

e2e_main "$@"
