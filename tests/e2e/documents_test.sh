# The copies of facts in the documents and the benchmark, each against
# its one home: the stamp against tests/expected-stamp.txt, HACKING.md's
# presets and labels against CMakePresets.json and the build's tests, the
# messages the README quotes against what the programs and tools print.
# Usage: bash documents_test.sh BUILD_DIR CASE
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/pascal.sh"

SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
README=$SOURCE/README.md

setup() { BUILD=$(realpath "$1"); }

# The stamp the README and the manual page show, for a run at 09:05:03 on
# 7 March 2026, is the definition's, line for line.
case_stamp_examples_are_the_definitions() {
  stamp_bytes "03 07 2026" "'09:05:03'" | tr -d '\r' >"$WORK/expected"
  readme_block_after '^09:05:03 on 7 March 2026' >"$WORK/readme"
  cmp -s "$WORK/expected" "$WORK/readme" || fail "the README's stamp is $(cat "$WORK/readme")"
  sed -n '/^\.Bd -literal -offset indent$/,/^\.Ed$/p' "$SOURCE/doc/zundate.1" | sed -n '2,5p' >"$WORK/manual"
  cmp -s "$WORK/expected" "$WORK/manual" || fail "the manual's stamp is $(cat "$WORK/manual")"
}

# Each program of the benchmark that writes a stamp writes the
# definition's: the C programs a fixed one, the sh and python3 peers one
# of the moment.
case_benchmark_stamps_are_the_definitions() {
  native_only "the benchmark's programs are this machine's"
  local program
  for program in floor empty_then_write write_in_place; do
    mkdir -p "$WORK/$program"
    gcc -O2 -o "$WORK/$program/$program" "$SOURCE/bench/$program.c" || fail "cannot build $program.c"
    (cd "$WORK/$program" && ./"$program") || fail "$program failed"
    expect_stamp "$WORK/$program/ZunDate.inc" "12 22 2026" "'09:05:03'"
  done
  for program in zundate.sh zundate.py; do
    mkdir -p "$WORK/$program"
    cp "$SOURCE/bench/$program" "$WORK/$program/"
    case $program in
      *.sh) set -- sh ;;
      *.py) set -- python3 ;;
    esac
    expect_run_stamps_now "$WORK/$program/ZunDate.inc" ":" "$@" "$WORK/$program/$program"
  done
}

# HACKING.md names each preset of CMakePresets.json by its display name,
# and lists the tests of label full as the build has them: each pattern it
# gives matches one at least, and each test of the label one pattern.
case_presets_and_labels_in_hacking() {
  local name patterns test pattern matched
  while IFS= read -r name; do
    grep -qF -- "$name" "$SOURCE/HACKING.md" || fail "HACKING.md does not name the preset \"$name\""
  done < <(python3 -c 'import json, sys
presets = json.load(open(sys.argv[1]))
for kind in ("configurePresets", "testPresets", "buildPresets"):
    for preset in presets.get(kind, []):
        if not preset.get("hidden") and "displayName" in preset:
            print(preset["displayName"])' "$SOURCE/CMakePresets.json")
  patterns=$(awk '/^Label full holds: / { inside = 1 } inside && /^$/ { exit } inside' "$SOURCE/HACKING.md" |
    grep -oE '`[^`]+`' | tr -d '`')
  [ -n "$patterns" ] || fail "HACKING.md has no line \"Label full holds: ...\""
  # CTest lists the tests of a copy of the build's test files: listing
  # them in the build would write its log, which the suite reads.
  mkdir -p "$WORK/tests"
  (cd "$BUILD" && find . -name CTestTestfile.cmake -exec cp --parents {} "$WORK/tests" \;) ||
    fail "cannot copy the build's test files"
  ctest --test-dir "$WORK/tests" -N -L full | sed -n 's/^ *Test *#[0-9]*: //p' >"$WORK/full"
  [ -s "$WORK/full" ] || fail "the build has no test of label full"
  # The cross builds have the sweep alone: HACKING's line is of the
  # default build, whose every test of the label it names.
  local native=1
  ! grep -q '^CMAKE_TOOLCHAIN_FILE:' "$BUILD/CMakeCache.txt" || native=""
  while IFS= read -r test; do
    matched=""
    for pattern in $patterns; do
      # shellcheck disable=SC2053
      [[ $test == $pattern ]] && matched=1
    done
    [ -n "$matched" ] || fail "HACKING.md's label full does not name $test"
  done <"$WORK/full"
  for pattern in $patterns; do
    matched=""
    while IFS= read -r test; do
      # shellcheck disable=SC2053
      [[ $test == $pattern ]] && matched=1
    done <"$WORK/full"
    [ -n "$matched" ] || [ -z "$native" ] || fail "HACKING.md's label full names $pattern, which is no test of it"
  done
}

# The messages the README quotes are the ones a user sees: the script's
# line on a machine with no program (s390x, by uname), and fpc's where a
# clone lacks tools/.
case_readme_messages_are_real() {
  local line
  line=$(grep -m 1 '^    zundate: no program for this machine' "$README" | sed 's/^ *//') ||
    fail "the README quotes no line of the script's"
  mkdir -p "$WORK/project/tools" "$WORK/bin"
  cp "$SOURCE/packaging/zundate" "$WORK/project/tools/"
  printf '#!/bin/sh\ncase $1 in -m) echo s390x ;; *) echo Linux ;; esac\n' >"$WORK/bin/uname"
  chmod +x "$WORK/bin/uname"
  # With no /proc/sys/kernel/arch to tell, uname says s390x: the script
  # reads the kernel's arch file first, which this machine has.
  if [ -r /proc/sys/kernel/arch ]; then
    command -v unshare >/dev/null && unshare --user --map-root-user --mount true 2>/dev/null || {
      echo "skipped: needs a mount namespace of its own to hide the kernel's arch file"
      exit 77
    }
    run unshare --user --map-root-user --mount sh -c 'mount -t tmpfs none /proc/sys/kernel && cd "$1" &&
      PATH="$2:$PATH" exec tools/zundate' _ "$WORK/project" "$WORK/bin"
  else
    cd "$WORK/project" || fail "no project"
    PATH="$WORK/bin:$PATH" run tools/zundate
  fi
  [ "$status" -eq 0 ] && [ "$(cat "$WORK/stderr")" = "$line" ] || fail "the script said $(cat "$WORK/stderr"), the README $line"
  grep -q 'Cannot open include file' "$README" || fail "the README quotes no message of fpc's"
  copy_example "$WORK/clone"
  rmdir "$WORK/clone/tools"
  (cd "$WORK/clone" && fpc -l- -v0 hello.pas) >"$WORK/fpc.log" 2>&1 && fail "fpc built without tools/"
  grep -q "$(grep -o 'Cannot open include file' "$README" | head -n 1)" "$WORK/fpc.log" ||
    fail "fpc said $(cat "$WORK/fpc.log")"
}

e2e_main "$@"
