# The stamp compiled by its real consumer: the example Pascal project,
# built with fpc in Delphi and objfpc modes.
# Usage: bash pascal_test.sh PATH_TO_ZUNDATE CASE
. "$(dirname "$0")/lib.sh"

setup() {
  PROJECT=$WORK/project
  copy_example "$PROJECT"
  cp "$1" "$PROJECT/tools/zundate"
  export LC_ALL=C
  unset LANG LC_TIME LOCPATH
}

case_example() {
  # The project's own copy of zundate writes the stamp, the build includes it.
  expect_example_prints "$PROJECT" "03 07 2026" "13:07:09" \
    ZUNDATE="faketime -f '2026-03-07 13:07:09' tools/zundate"
  [ -f "$PROJECT/tools/ZunDate.inc" ] || fail "no stamp in tools/"
}

case_example_now() {
  expect_example_prints "$PROJECT" - -
}

# The CMake build of the example stamps and recompiles on every build.
case_cmake_example() {
  local build=$WORK/cmake-build values first="" round
  cmake -S "$PROJECT" -B "$build" >"$WORK/cmake.log" 2>&1 ||
    fail "configure: $(cat "$WORK/cmake.log")"
  for round in 1 2; do
    [ "$round" -eq 1 ] || sleep 1.1
    cmake --build "$build" >"$WORK/build.log" 2>&1 || fail "build: $(cat "$WORK/build.log")"
    values=$(stamp_literal "$PROJECT/tools/ZunDate.inc" 3; stamp_literal "$PROJECT/tools/ZunDate.inc" 4)
    [ "$("$build/hello")" = "$values" ] ||
      fail "build $round printed $("$build/hello"), the stamp holds $values"
    [ "$values" != "$first" ] || fail "the second build did not stamp"
    first=$values
  done
}

# Separators that must be written as more than their byte: the compiled
# constant still holds exactly the rendered text.
case_separators() {
  local name charmap t_fmt time
  while read -r name charmap t_fmt time; do
    make_locale "$name" "$charmap" "$t_fmt"
    expect_example_prints "$PROJECT" "03 07 2026" "$(printf '%b' "$time")" \
      ZUNDATE="env LOCPATH=$WORK/locales LC_ALL=$name faketime -f '2026-03-07 13:07:09' tools/zundate"
  done <<'TABLE'
quote     UTF-8      %H<U0027>%M<U0027>%S  13'07'09
middot    ISO-8859-1 %H<U00B7>%M<U00B7>%S  13\xb707\xb709
tab       UTF-8      %H<U0009>%M<U0009>%S  13\t07\t09
none      UTF-8      %H%M%S                130709
TABLE
}

e2e_main "$@"
