# The stamp compiled by its real consumer: the example Pascal project,
# built with fpc in every language mode of fpc 3.2.2, and the Lazarus project by lazbuild.
# Usage: bash pascal_test.sh ZUNDATE TEST_BUILD CASE
# The cases that set the clock run the test build (see posix_test.sh).
. "$(dirname "$0")/lib.sh"

setup() {
  PROJECT=$WORK/project
  copy_example "$PROJECT"
  cp "$1" "$PROJECT/tools/zundate"
  TEST_BUILD=$(realpath "$2")
}

# The case runs the test build in place of the shipped program, and says so.
use_test_build() {
  echo "runs the test build (its clock set by a hook)"
  cp "$TEST_BUILD" "$PROJECT/tools/zundate"
}

# The settings that stop the test build's clock at 13:07:09 on 7 March
# 2026, in UTC.
CLOCK_AT_1307=(TZ=UTC ZUNDATE_CLOCK=1772888829)

case_example() {
  use_test_build
  # The project's own copy of zundate writes the stamp, the build includes it.
  expect_example_prints "$PROJECT" "03 07 2026" "13:07:09" \
    ZUNDATE="$(quoted env "${CLOCK_AT_1307[@]}" "${EMU[@]}" tools/zundate)"
  [ -f "$PROJECT/tools/ZunDate.inc" ] || fail "no stamp in tools/"
}

case_example_now() {
  expect_example_prints "$PROJECT" - - ZUNDATE="$(quoted "${EMU[@]}" tools/zundate)"
}

# A directory like a user's, with a space and a letter beyond ASCII.
USERS_DIRECTORY="My Projects/Jürgen Lee"

# The CMake build of the example stamps and recompiles on every build:
# where the example is, under a user's directory, and with the source
# under another name (fpc names a program after its source unless told).
case_cmake_example() {
  native_only "the CMake example runs tools/zundate itself"
  local where source project build values first round
  while read -r where source; do
    project=$WORK/$where/cmake-$source
    [ "$where" = users ] && project=$WORK/$USERS_DIRECTORY/cmake-$source
    mkdir -p "$project"
    cp -r "$PROJECT/." "$project"
    if [ "$source" != hello.pas ]; then
      mv "$project/hello.pas" "$project/$source"
      sed -i "s/hello\.pas/$source/g" "$project/CMakeLists.txt"
    fi
    build=$project/cmake-build
    cmake -S "$project" -B "$build" >"$WORK/cmake.log" 2>&1 ||
      fail "configure: $(cat "$WORK/cmake.log")"
    first=""
    for round in 1 2; do
      [ "$round" -eq 1 ] || sleep 1.1
      cmake --build "$build" >"$WORK/build.log" 2>&1 || fail "build: $(cat "$WORK/build.log")"
      values=$(stamp_literal "$project/tools/ZunDate.inc" 3; stamp_literal "$project/tools/ZunDate.inc" 4)
      [ -x "$build/hello" ] || fail "$source: no program at $build/hello"
      [ "$("$build/hello")" = "$values" ] ||
        fail "$source, build $round printed $("$build/hello"), the stamp holds $values"
      [ "$values" != "$first" ] || fail "$source: the second build did not stamp"
      first=$values
    done
  done <<'TABLE'
here   hello.pas
users  hello.pas
here   app.pas
TABLE
}

# make, from a project under a user's directory.
case_make_under_a_users_directory() {
  local project=$WORK/$USERS_DIRECTORY/hello
  copy_example "$project"
  cp "$PROJECT/tools/zundate" "$project/tools/zundate"
  (cd "$project" && make -s ZUNDATE="$(quoted "${EMU[@]}" tools/zundate)") >"$WORK/make.log" 2>&1 ||
    fail "make: $(cat "$WORK/make.log")"
  expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
}

# Separators that must be written as more than their byte, and a byte
# above 127, in every fpc mode: the compiled constant holds exactly the
# rendered text. fpc reads the sources of delphiunicode mode as UTF-8, and
# refuses the lone byte of a single-byte locale there.
case_separators() {
  use_test_build
  local name charmap t_fmt time rejected
  while read -r name charmap t_fmt time rejected; do
    make_locale "$name" "$charmap" "$t_fmt"
    # shellcheck disable=SC2046
    expect_example_prints $([ "$rejected" = - ] || echo --rejected-in "$rejected") \
      "$PROJECT" "03 07 2026" "$(printf '%b' "$time")" \
      ZUNDATE="$(quoted env "LOCPATH=$WORK/locales" "LC_ALL=$name" "${CLOCK_AT_1307[@]}" "${EMU[@]}" tools/zundate)"
  done <<'TABLE'
quote     UTF-8      %H<U0027>%M<U0027>%S  13'07'09          -
middot    ISO-8859-1 %H<U00B7>%M<U00B7>%S  13\xb707\xb709    delphiunicode
tab       UTF-8      %H<U0009>%M<U0009>%S  13\t07\t09        -
none      UTF-8      %H%M%S                130709            -
TABLE
}

# The Lazarus project, vendored under a user's directory, built twice by
# lazbuild: its "Execute before" command stamps each build, and the second
# build (no -B) compiles the program again because the include changed.
# Once the stamp is there, lazbuild's code tools find the include too, and
# say nothing of it.
case_lazarus_example() {
  native_only "the Lazarus example runs tools/zundate itself"
  command -v lazbuild >/dev/null || fail "lazbuild is missing"
  local project=$WORK/$USERS_DIRECTORY/lazarus round first=""
  mkdir -p "$project"
  cp -r "$(dirname "$0")/../../examples/lazarus/." "$project"
  mkdir -p "$project/tools"
  cp "$PROJECT/tools/zundate" "$project/tools/zundate"
  # A user with such a directory has a UTF-8 locale, which lazbuild needs
  # to take the path of the project file.
  for round in 1 2; do
    [ "$round" -eq 1 ] || sleep 1.1
    LC_ALL=C.UTF-8 lazbuild --pcp="$WORK/lazarus-config" "$project/hello.lpi" >"$WORK/lazbuild.log" 2>&1 ||
      fail "lazbuild, build $round: $(tail -20 "$WORK/lazbuild.log")"
    if [ "$round" -eq 2 ] && grep -q HandleException "$WORK/lazbuild.log"; then
      fail "lazbuild complains: $(grep HandleException "$WORK/lazbuild.log")"
    fi
    expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
    [ "$(cat "$WORK/values")" != "$first" ] || fail "the second build did not stamp anew"
    first=$(cat "$WORK/values")
  done
}

e2e_main "$@"
