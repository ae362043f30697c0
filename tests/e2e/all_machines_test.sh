# The all-machines archive vendored into a copy of each example: with the
# machine kind changed, the one rule each build has runs that kind's
# program, whose stamp lands in tools/; on a kind with no program of its
# own the script writes the stamp itself.
# Usage: bash all_machines_test.sh ARCHIVE CASE
#
# The kind is changed in a mount namespace of the case's own (as_machine,
# namespaces.sh). The programs of other kinds run under qemu-user, through a
# stub in their place that also notes which one ran.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/namespaces.sh"
. "$(dirname "$0")/pascal.sh"

README=$(cd "$(dirname "$0")/../.." && pwd)/README.md

setup() {
  needs_own_mounts
  ARCHIVE=$(realpath "$1")
  [ -f "$ARCHIVE" ] || fail "no archive at $ARCHIVE"
}

# Unpacks the archive into PROJECT with the README's step 1, word for
# word, run from the directory that holds the archive.
unpack_as_the_readme_says() {
  local line
  line=$(grep -m 1 '^ *tar -xzf zundate-[0-9.]*-all-machines.tar.gz ' "$README") ||
    fail "the README has no line to unpack the all-machines archive"
  (cd "$(dirname "$ARCHIVE")" && PROJECT=$1 && eval "$line") >"$WORK/tar.log" 2>&1 ||
    fail "unpacking: $(cat "$WORK/tar.log")"
}

# The archive unpacked into PROJECT as the README says, each of its Linux
# programs replaced by a stub that notes its kind in $WORK/ran and runs the
# real one: as it is where this machine's kernel runs that kind, under the
# kind's runner (qemu-user) elsewhere.
vendor_all_machines() {
  local project=$1 program machines also runner here
  here=$(uname -m)
  mkdir -p "$project"
  unpack_as_the_readme_says "$project"
  while read -r _ program machines also _ _ runner; do
    [[ $program == zundate-linux-* ]] || continue
    [[ ",$machines,$also," != *",$here,"* ]] || runner=""
    mv "$project/tools/$program" "$project/tools/real-$program"
    printf '#!/bin/sh\necho %s >>"%s"\nexec %s "${0%%/*}/real-%s" "$@"\n' \
      "$program" "$WORK/ran" "$runner" "$program" >"$project/tools/$program"
    chmod +x "$project/tools/$program"
  done < <(machine_rows)
}

# The machines each example is built as: the first of each Linux kind's
# machines in the list, told by /proc (as_machine, namespaces.sh), and the
# program the script must run there. The script's own test
# (script_test.sh) has a row for every name and every way of telling it.
every_machine() {
  machine_rows | awk '$2 ~ /^zundate-linux-/ { split($3, m, ","); print m[1], $2 }'
}

# Builds EXAMPLE (a directory of examples/) by BUILD, a command run in the
# project, on every machine of every_machine, and checks that each build ran
# that machine's program, and that the program of that build prints the
# stamp it left in tools/.
expect_every_machine_builds() {
  local example=$1 program=$2 machine kind project
  shift 2
  while read -r machine kind; do
    project=$WORK/$example-$machine
    copy_example "$project" "$example"
    vendor_all_machines "$project"
    rm -f "$WORK/ran"
    (cd "$project" && as_machine proc Linux "$machine" "$@") </dev/null >"$WORK/build.log" 2>&1 ||
      fail "$example on $machine: $(tail -20 "$WORK/build.log")"
    [ "$(sort -u "$WORK/ran")" = "$kind" ] ||
      fail "$example on $machine ran $(cat "$WORK/ran" 2>/dev/null), not $kind"
    expect_prints_its_stamp "$project/${program//MACHINE/$(fpc -iTP)-$(fpc -iTO)}" \
      "$project/tools/ZunDate.inc"
  done < <(every_machine)
}

case_make() { expect_every_machine_builds pascal build/hello make -s; }

case_cmake() {
  expect_every_machine_builds pascal cmake-build/hello \
    sh -c 'cmake -S . -B cmake-build && cmake --build cmake-build'
}

case_build_script() { expect_every_machine_builds pascal build/hello ./build.sh; }

case_lazarus() {
  command -v lazbuild >/dev/null || fail "lazbuild is missing"
  local mode program
  while read -r mode program; do
    expect_every_machine_builds lazarus "$program" \
      env LC_ALL=C.UTF-8 lazbuild --pcp="$WORK/lazarus-config" "--bm=$mode" hello.lpi
  done <<'TABLE'
Default  build/hello
Debug    build/debug/hello
Release  build/release/hello
TABLE
}

case_fpmake() {
  expect_every_machine_builds fpmake bin/MACHINE/hello \
    sh -c 'fpc -l- -v0 fpmake.pp && ./fpmake build'
}

case_fpcmake() {
  command -v fpcmake >/dev/null || fail "fpcmake is missing"
  expect_every_machine_builds fpcmake hello sh -c 'fpcmake -Tall -w && make'
}

# On a 64-bit kernel whose own program lost its run bit, as a copy may,
# make builds the example with the program of a kind the kernel also
# runs (the list's "also": i386 on x86-64, 32-bit ARM on arm64), which
# says nothing, as the README says.
case_program_without_its_run_bit() {
  local program also kernel own project
  while read -r _ program _ also _; do
    [ "$also" != - ] || continue
    for kernel in ${also//,/ }; do
      own=$(machine_rows | awk -v k="$kernel" 'index("," $3 ",", "," k ",") { print $2 }')
      project=$WORK/project-$kernel
      copy_example "$project"
      vendor_all_machines "$project"
      chmod -x "$project/tools/$own"
      rm -f "$WORK/ran"
      (cd "$project" && as_machine proc Linux "$kernel" make -s) >"$WORK/stdout" 2>"$WORK/stderr" ||
        fail "$kernel: make: $(cat "$WORK/stderr")"
      [ "$(cat "$WORK/ran" 2>/dev/null)" = "$program" ] || fail "$kernel ran $(cat "$WORK/ran" 2>/dev/null), not $program"
      [ ! -s "$WORK/stderr" ] || fail "$kernel: said $(cat "$WORK/stderr")"
      expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
    done
  done < <(machine_rows)
}

# A machine with no program of its own: make builds the example all the
# same, with the stamp the script writes by itself, and the rule's command
# says so in one line.
case_machine_without_a_program() {
  local project=$WORK/project line
  copy_example "$project"
  vendor_all_machines "$project"
  rm -f "$WORK/ran"
  (cd "$project" && as_machine uname Linux s390x make -s) >"$WORK/stdout" 2>"$WORK/stderr" ||
    fail "make: $(cat "$WORK/stderr")"
  [ ! -e "$WORK/ran" ] || fail "ran $(cat "$WORK/ran")"
  line="zundate: no program for this machine (Linux s390x): tools/zundate-linux-s390x is missing; stamping with date(1), ':' between the time fields"
  [ "$(cat "$WORK/stderr")" = "$line" ] || fail "said $(cat "$WORK/stderr")"
  expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
}

e2e_main "$@"
