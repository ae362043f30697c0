# The stamp compiled by its real consumer: the example Pascal project,
# built with fpc in every language mode of fpc 3.2.2, and the Lazarus project by lazbuild.
# Usage: bash pascal_test.sh ZUNDATE TEST_BUILD CASE
# The cases that set the clock run the test build (see posix.sh).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/pascal.sh"

setup() {
  PROJECT=$WORK/project
  copy_example "$PROJECT"
  ZUNDATE=$PROJECT/tools/zundate
  cp "$1" "$ZUNDATE"
  TEST_BUILD=$(realpath "$2")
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

# Copies examples/EXAMPLE to PROJECT, with the program under test as its
# tools/zundate.
vendor_example() {
  copy_example "$2" "$1"
  cp "$PROJECT/tools/zundate" "$2/tools/zundate"
}

# The source files fpc's messages in LOG say it compiled, in order.
compiled() { sed -n 's/^\(([0-9]*) \)\{0,1\}Compiling \([^ ]*\)$/\2/p' "$1" | xargs -n 1 basename | tr '\n' ' '; }

# The Lazarus project, vendored under a user's directory: each of its
# three build modes (Debug in the project, Release only in its session,
# where it is active) stamps every build, with plain lazbuild (the mode
# made active in the session) and with --bm. The second build of a mode
# compiles again the one unit that includes the stamp, and no other; once
# the stamp is there, lazbuild's code tools say nothing of the include.
case_lazarus_example() {
  native_only "the Lazarus example runs tools/zundate itself"
  command -v lazbuild >/dev/null || fail "lazbuild is missing"
  local project=$WORK/$USERS_DIRECTORY/lazarus mode program how round first args
  vendor_example lazarus "$project"
  while read -r mode program; do
    for how in plain bm; do
      first=""
      for round in 1 2; do
        [ "$round" -eq 1 ] || sleep 1.1
        if [ "$how" = plain ]; then
          sed -i "s/<BuildModes Active=\"[^\"]*\"/<BuildModes Active=\"$mode\"/" "$project/hello.lps"
          args=()
        else
          args=("--bm=$mode")
        fi
        # A user with such a directory has a UTF-8 locale, which lazbuild
        # needs to take the path of the project file.
        LC_ALL=C.UTF-8 lazbuild --pcp="$WORK/lazarus-config" --verbose "${args[@]}" \
          "$project/hello.lpi" >"$WORK/lazbuild.log" 2>&1 ||
          fail "$mode, $how, build $round: $(tail -20 "$WORK/lazbuild.log")"
        grep -q "Compile Project, Mode: $mode," "$WORK/lazbuild.log" ||
          fail "$mode, $how: lazbuild built $(grep -o 'Mode: [^,]*' "$WORK/lazbuild.log")"
        expect_prints_its_stamp "$project/$program" "$project/tools/ZunDate.inc"
        [ "$(cat "$WORK/values")" != "$first" ] || fail "$mode, $how: build $round did not stamp anew"
        first=$(cat "$WORK/values")
        [ "$round" -eq 2 ] || continue
        ! grep -q HandleException "$WORK/lazbuild.log" ||
          fail "lazbuild complains: $(grep HandleException "$WORK/lazbuild.log")"
        [ "$(compiled "$WORK/lazbuild.log")" = "hello.lpr buildstamp.pas " ] ||
          fail "$mode, $how: the second build compiled $(compiled "$WORK/lazbuild.log")"
      done
    done
  done <<'TABLE'
Default  build/hello
Debug    build/debug/hello
Release  build/release/hello
TABLE
}

# The same project built twice with fpc alone: the second build compiles
# the unit that includes the stamp, and no other, and the program prints
# the second stamp.
case_one_unit_compiled_again() {
  native_only "the example runs tools/zundate itself"
  local project=$WORK/units round
  vendor_example lazarus "$project"
  mkdir "$project/build"
  for round in 1 2; do
    [ "$round" -eq 1 ] || sleep 1.1
    (cd "$project" && tools/zundate && fpc -l- -vi -FEbuild -FUbuild hello.lpr) \
      >"$WORK/fpc.log" 2>&1 || fail "build $round: $(tail -20 "$WORK/fpc.log")"
    expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
  done
  [ "$(compiled "$WORK/fpc.log")" = "hello.lpr buildstamp.pas " ] ||
    fail "the second build compiled $(compiled "$WORK/fpc.log")"
}

# The stamp's const section before the uses clause does not compile.
case_include_before_the_uses_clause() {
  local project=$WORK/before
  vendor_example pascal "$project"
  sed -i '/^{\$I tools\/ZunDate.inc}$/d; s/^uses$/{$I tools\/ZunDate.inc}\nuses/' "$project/hello.pas"
  ! (cd "$project" && make -s ZUNDATE="$(quoted "${EMU[@]}" tools/zundate)") >"$WORK/make.log" 2>&1 ||
    fail "it compiled"
  grep -q '"BEGIN" expected but "USES" found' "$WORK/make.log" || fail "fpc said $(cat "$WORK/make.log")"
}

# The build script, run twice, from the project and from elsewhere, each
# time builds a program that prints its own build's stamp.
case_build_script() {
  native_only "the script runs tools/zundate itself"
  local project=$WORK/$USERS_DIRECTORY/script from first=""
  vendor_example pascal "$project"
  mkdir "$WORK/elsewhere"
  for from in "$project" "$WORK/elsewhere"; do
    [ -z "$first" ] || sleep 1.1
    (cd "$from" && "$project/build.sh") >"$WORK/build.log" 2>&1 ||
      fail "from $from: $(cat "$WORK/build.log")"
    expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
    [ "$(cat "$WORK/values")" != "$first" ] || fail "from $from: the build did not stamp anew"
    first=$(cat "$WORK/values")
  done
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "wrote into the current directory"
}

# Sets the second build of PROJECT WAIT apart from the first: WAIT
# seconds later, or "same-second": the first build's files dated at the
# start of a whole second, the new stamp half a second into it. Two runs
# at their own pace cannot be kept within one second on a busy machine.
apart() {
  local project=$1 wait=$2 second
  if [ "$wait" != same-second ]; then
    sleep "$wait"
    return
  fi
  sleep 1.1
  second=$(date +%s)
  find "$project" -type f ! -path "$project/tools/*" -newer "$project/fpmake.pp" \
    -exec touch -d "@$second" {} +
  mv "$project/tools/zundate" "$project/tools/zundate.stamping"
  printf '#!/bin/sh\n"$0.stamping" "$@" && touch -d @%s.5 "${0%%/*}/ZunDate.inc"\n' "$second" \
    >"$project/tools/zundate"
  chmod +x "$project/tools/zundate"
}

# fpmake: the example, built twice by "build" (everything) and by
# "compile" (what is out of date), the second time with a stamp newer
# than what the first build made, within the same whole second (the test
# build's clock says a later moment each time): "build" prints each
# build's stamp, "compile" the first one's, as the README says. What the
# README says of fpmake holds too: without the include dependency, or
# with zundate as a command of the package's own, the second "compile"
# keeps the first build's stamp even a second later.
case_fpmake_example() {
  native_only "the example runs tools/zundate itself"
  local variant command wait expected project round first program
  while read -r variant command wait expected; do
    project=$WORK/fpmake-$variant-$command
    vendor_example fpmake "$project"
    cp "$TEST_BUILD" "$project/tools/zundate"
    case $variant in
      no-dependency) sed -i '/AddInclude/d' "$project/fpmake.pp" ;;
      package-command)
        sed -i "/ExecuteProcess/d; s|^    P.IncludePath.Add('tools');|&\n    P.Commands.AddCommand(caBeforeCompile, 'tools/zundate');|" \
          "$project/fpmake.pp" ;;
    esac
    (cd "$project" && fpc -l- -v0 fpmake.pp) >"$WORK/fpmake.log" 2>&1 ||
      fail "$variant: fpc fpmake.pp: $(cat "$WORK/fpmake.log")"
    program=$project/bin/$(fpc -iTP)-$(fpc -iTO)/hello
    first=""
    for round in 1 2; do
      [ "$round" -eq 1 ] || apart "$project" "$wait"
      (cd "$project" && TZ=UTC ZUNDATE_CLOCK=$((1772874303 + round)) ./fpmake "$command") \
        >"$WORK/fpmake.log" 2>&1 ||
        fail "$variant: ./fpmake $command, build $round: $(tail -20 "$WORK/fpmake.log")"
      "$program" >"$WORK/printed" || fail "$variant: $program failed"
      if [ "$round" -eq 2 ] && [ "$expected" = stale ]; then
        [ "$(cat "$WORK/printed")" = "$first" ] ||
          fail "$variant: ./fpmake $command compiled the program again"
      else
        expect_prints_its_stamp "$program" "$project/tools/ZunDate.inc"
        [ "$(cat "$WORK/printed")" != "$first" ] ||
          fail "$variant: ./fpmake $command, build $round did not stamp anew"
      fi
      first=$(cat "$WORK/printed")
    done
  done <<'TABLE'
as-is            build    0            fresh
as-is            compile  same-second  stale
no-dependency    compile  1.1          stale
package-command  compile  1.1          stale
TABLE
}

# No other ZunDate.inc is compiled in place of the project's own: with old
# stamps in the current directory, in a tools/ of the current directory,
# and beside the sources (the project's root), each example built by fpc
# (make, and the build script from elsewhere), lazbuild (from elsewhere)
# and fpmake prints the stamp of its own tools/.
case_stray_stamps_are_not_compiled() {
  native_only "the examples run tools/zundate themselves"
  command -v lazbuild >/dev/null || fail "lazbuild is missing"
  local example build program project here stray
  while read -r example build program; do
    project=$WORK/$example-$build
    vendor_example "$example" "$project"
    here=$WORK/elsewhere-$build
    mkdir -p "$here/tools"
    for stray in "$here/ZunDate.inc" "$here/tools/ZunDate.inc" "$project/ZunDate.inc"; do
      stamp_bytes "12 31 1999" "'23:59:59'" >"$stray"
    done
    case $build in
      make) (cd "$project" && make -s) ;;
      script) (cd "$here" && "$project/build.sh") ;;
      lazbuild) (cd "$here" && lazbuild --pcp="$WORK/lazarus-config" "$project/hello.lpi") ;;
      fpmake) (cd "$project" && fpc -l- -v0 fpmake.pp && ./fpmake build) ;;
    esac >"$WORK/build.log" 2>&1 || fail "$example by $build: $(tail -20 "$WORK/build.log")"
    expect_prints_its_stamp "$project/${program//MACHINE/$(fpc -iTP)-$(fpc -iTO)}" \
      "$project/tools/ZunDate.inc"
  done <<'TABLE'
pascal   make      build/hello
pascal   script    build/hello
lazarus  lazbuild  build/release/hello
fpmake   fpmake    bin/MACHINE/hello
TABLE
}

# fpcmake: the Makefile written from the example's Makefile.fpc, made
# once for every target as a project commits it, builds twice, without
# fpcmake, a program that prints its own build's stamp, and still knows
# another target.
case_fpcmake_example() {
  native_only "the example runs tools/zundate itself"
  command -v fpcmake >/dev/null || fail "fpcmake is missing"
  local project=$WORK/$USERS_DIRECTORY/fpcmake round first=""
  vendor_example fpcmake "$project"
  (cd "$project" && fpcmake -Tall -w) >"$WORK/fpcmake.log" 2>&1 || fail "fpcmake: $(cat "$WORK/fpcmake.log")"
  for round in 1 2; do
    [ "$round" -eq 1 ] || sleep 1.1
    (cd "$project" && make) >"$WORK/make.log" 2>&1 || fail "make, build $round: $(tail -20 "$WORK/make.log")"
    expect_prints_its_stamp "$project/hello" "$project/tools/ZunDate.inc"
    [ "$(cat "$WORK/values")" != "$first" ] || fail "build $round did not stamp anew"
    first=$(cat "$WORK/values")
  done
  (cd "$project" && make -n OS_TARGET=win32 CPU_TARGET=i386) >"$WORK/make.log" 2>&1 ||
    fail "the Makefile knows no other target: $(tail -5 "$WORK/make.log")"
}

e2e_main "$@"
