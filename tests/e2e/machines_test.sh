# The list of machine kinds, cmake/machines.txt, against what is written
# by hand elsewhere: the presets, and the documents that name the kinds.
# (The build, the packaging, the suites and the other tests read the list
# itself.) Usage: bash machines_test.sh CASE
. "$(dirname "$0")/lib.sh"

SOURCE=$(cd "$(dirname "$0")/../.." && pwd)

setup() { :; }

# Each kind has a configure, build, test and workflow preset of its
# preset's name, and each configure preset is a kind's.
case_presets() {
  command -v cmake >/dev/null || fail "cmake is missing"
  (cd "$SOURCE" && cmake --list-presets=all) >"$WORK/presets" 2>&1 ||
    fail "cmake --list-presets: $(cat "$WORK/presets")"
  local kind preset
  for kind in configure build test workflow; do
    sed -n "/^Available $kind presets:/,/^Available/s/^  \"\([^\"]*\)\".*/\1/p" \
      "$WORK/presets" >"$WORK/$kind"
    [ -s "$WORK/$kind" ] || fail "no $kind presets: $(cat "$WORK/presets")"
    for preset in $(machine_rows | awk '{ print $1 }'); do
      grep -qx -- "$preset" "$WORK/$kind" || fail "no $kind preset $preset for its kind"
    done
  done
  while read -r preset; do
    machine_rows | awk -v p="$preset" '$1 == p' | grep -q . ||
      fail "the configure preset $preset is no kind of $MACHINES_LIST"
  done <"$WORK/configure"
}

# The documents that tell users which machine runs what, the README and
# the manual page, name every kind's program; none of them, HACKING.md
# neither, names a Linux program that the list lacks, but in the line the
# script prints where a machine has none ("... is missing").
case_documents() {
  local document program name
  for document in README.md doc/zundate.1; do
    for program in $(machine_rows | awk '{ print $2 }'); do
      grep -qF -- "$program" "$SOURCE/$document" || fail "$document does not name $program"
    done
  done
  for document in README.md HACKING.md doc/zundate.1; do
    for name in $(grep -v 'is missing' "$SOURCE/$document" | grep -oE 'zundate-linux-[a-z0-9_]+' | sort -u); do
      machine_rows | awk -v p="$name" '$2 == p' | grep -q . ||
        fail "$document names $name, which is no kind of $MACHINES_LIST"
    done
  done
}

# A native build knows its processor by the kernel's name (i686, armv8l),
# a cross build by its toolchain file's (i386, arm): each names its program
# by its kind of the list, as the build itself works it out.
case_program_names() {
  command -v cmake >/dev/null || fail "cmake is missing"
  local preset program machines processor
  while read -r preset program machines _; do
    if [ "$program" = zundate.exe ]; then
      set -- windows
    else
      set -- ${machines//,/ } "${program#zundate-linux-}"
      [ "$1" != - ] || shift
    fi
    for processor; do
      cat >"$WORK/ask.cmake" <<ASK
include("$SOURCE/cmake/machines.cmake")
zundate_machine_of("$processor" row)
zundate_machine_column("\${row}" program program)
message("\${program}")
ASK
      [ "$(cmake -P "$WORK/ask.cmake" 2>&1)" = "$program" ] ||
        fail "a build for $processor names its program $(cmake -P "$WORK/ask.cmake" 2>&1), not $program"
    done
  done < <(machine_rows)
  cat >"$WORK/ask.cmake" <<ASK
include("$SOURCE/cmake/machines.cmake")
zundate_machine_of(s390x row)
ASK
  ! cmake -P "$WORK/ask.cmake" >"$WORK/out" 2>&1 &&
    tr -s ' \n' ' ' <"$WORK/out" | grep -q "No machine kind in .* for the processor 's390x'" ||
    fail "a kind the list lacks: $(cat "$WORK/out")"
}

e2e_main "$@"
