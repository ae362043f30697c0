# Helpers for end-to-end cases that build the Pascal examples. Sourced
# after lib.sh.

# Prints each WORD in single quotes, for a command that a shell of make's
# or CMake's reads again: a space or a letter beyond ASCII stays in its
# word.
quoted() {
  local word sep=""
  for word; do
    printf "%s'%s'" "$sep" "${word//\'/\'\\\'\'}"
    sep=" "
  done
}

# The project's examples, each a project of its own.
EXAMPLES=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../examples" && pwd)

# Copies examples/EXAMPLE (examples/pascal if none is named) into
# PROJECT, its zundate to come in PROJECT/tools.
copy_example() {
  local project=$1 example=${2:-pascal}
  mkdir -p "$project/tools"
  cp -r "$EXAMPLES/$example/." "$project"
}

# PROGRAM prints exactly the two constants of the stamp at STAMP.
expect_prints_its_stamp() {
  local program=$1 stamp=$2
  [ -s "$stamp" ] || fail "no stamp at $stamp"
  { stamp_literal "$stamp" 3; stamp_literal "$stamp" 4; } >"$WORK/values"
  "$program" >"$WORK/printed" || fail "$program failed"
  cmp -s "$WORK/values" "$WORK/printed" ||
    fail "$program printed $(od -An -c "$WORK/printed"), the stamp holds $(od -An -c "$WORK/values")"
}

# Every language mode of fpc 3.2.2.
FPC_MODES=(fpc objfpc delphi tp macpas iso extendedpascal delphiunicode)

# Builds the example project in PROJECT with make and the arguments that
# follow, in every mode of FPC_MODES, and checks that the program prints
# DATE and TIME: the values of its constants. A DATE of "-" expects the
# values that the stamp in PROJECT/tools holds after each build. With
# --rejected-in MODE first, fpc must refuse the stamp in that mode, as a
# malformed UTF-8 string.
expect_example_prints() {
  local rejected_in=""
  if [ "$1" = --rejected-in ]; then
    rejected_in=$2
    shift 2
  fi
  local project=$1 date=$2 time=$3 mode
  shift 3
  command -v fpc >/dev/null || fail "fpc is missing"
  cp "$project/hello.pas" "$WORK/hello.pas"
  for mode in "${FPC_MODES[@]}"; do
    # ISO and Extended Pascal have no uses clause: the stamp follows the
    # program heading there.
    case $mode in
      iso | extendedpascal) sed '/^uses$/,/;$/d' "$WORK/hello.pas" >"$project/hello.pas" ;;
      *) cp "$WORK/hello.pas" "$project/hello.pas" ;;
    esac
    if [ "$mode" = "$rejected_in" ]; then
      ! (cd "$project" && make -s MODE="$mode" "$@") >"$WORK/make.log" 2>&1 &&
        grep -q 'Malformed UTF-8' "$WORK/make.log" ||
        fail "$mode mode did not refuse the stamp: $(cat "$WORK/make.log")"
      rm -rf "$project/build"
      continue
    fi
    (cd "$project" && make -s MODE="$mode" "$@") >"$WORK/make.log" 2>&1 ||
      fail "make in $mode mode: $(cat "$WORK/make.log")"
    if [ "$date" = - ]; then
      expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
    else
      printf '%s\n%s\n' "$date" "$time" >"$WORK/values"
      "$project/build/hello" >"$WORK/printed" || fail "hello failed"
      cmp -s "$WORK/values" "$WORK/printed" ||
        fail "$mode mode printed $(od -An -c "$WORK/printed"), expected $(od -An -c "$WORK/values")"
    fi
    rm -rf "$project/build"
  done
  cp "$WORK/hello.pas" "$project/hello.pas"
}
