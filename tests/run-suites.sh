#!/bin/bash
# Builds and runs every test suite, one for each machine kind of
# cmake/machines.txt (Linux on x86-64; Windows under wine; Linux on arm64
# and 32-bit ARM under qemu-user and on i386, natively where the kernel
# runs it), then the all-machines archive made from those builds,
# vendored into each example, then the release, made by its command in a
# clone of this commit. Each suite runs whatever
# became of the one before; the summary names each, and the status is 1
# if any failed.
#
# Usage: bash tests/run-suites.sh [PRESET...]   (default: all, and the
#                                               all-machines cases)
set -uo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
all_machines=0
if [ ${#presets[@]} -eq 0 ]; then
  mapfile -t presets < <(awk '!/^#/ && NF { print $1 }' cmake/machines.txt)
  all_machines=1
fi

results=()
failed=0
count=${#presets[@]}
[ "$all_machines" -eq 0 ] || count=$((count + 2))
number=0
# Runs the command that follows as suite NAME, saying which of how many
# it is, and records it as passed or failed by its status, with the time
# it took.
suite() {
  local name=$1 started=$SECONDS status=0
  shift
  number=$((number + 1))
  echo "=== suite $number of $count: $name"
  "$@" || status=$?
  if [ "$status" -eq 0 ]; then
    results+=("passed  $name ($((SECONDS - started)) s)")
  else
    results+=("FAILED  $name ($((SECONDS - started)) s)")
    failed=1
  fi
}

# Runs the workflow of PRESET, then says why each case CTest skipped was
# skipped: CTest shows no output of a skipped case, and keeps it in its
# log.
workflow() {
  local preset=$1 log
  log=$(mktemp)
  cmake --workflow --preset "$preset" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log" | while read -r test; do
    printf '  %s: %s\n' "$test" "$(awk -v t="$test" '
      $0 ~ "^[0-9]+/[0-9]+ Test: " && $3 == t { inside = 1; next }
      inside && /^<end of output>$/ { exit }
      inside && /^skipped/ { print; exit }
      inside && gtest { print "skipped: " $0; exit }
      inside && /: Skipped$/ { gtest = 1 }' "build/$preset/Testing/Temporary/LastTest.log")"
  done
  rm -f "$log"
  return "$status"
}

# Runs each case of the end-to-end script NAME (tests/e2e/NAME_test.sh,
# its dashes as underscores) with ARGUMENT, each within an hour; a case
# that skips (77) has said why.
run_cases() {
  local name=$1 argument=$2 script case status=0
  script=tests/e2e/${name//-/_}_test.sh
  for case in $(bash "$script" --list); do
    timeout 3600 bash "$script" "$argument" "$case"
    case $? in
      0 | 77) ;;
      *) echo "FAILED $name.$case"; status=1 ;;
    esac
  done
  return "$status"
}

# Packs the all-machines archive from the builds, then runs each case of
# the all-machines script against it.
all_machines_cases() {
  local archive
  archive=$(bash packaging/pack.sh build/all-machines "${presets[@]/#/build/}") || return 1
  run_cases all-machines "$archive"
}

# Makes the release with HACKING.md's command, word for word, in a clone
# of this commit, then runs each case of the release's tests against it.
release_cases() {
  local clone=build/release-suite command
  command=$(grep -m 1 '^    bash .ci/install-packages && bash packaging/release.sh' HACKING.md |
    sed 's/ *#.*//; s/^ *//')
  rm -rf "$clone"
  git clone -q . "$clone" && (cd "$clone" && eval "$command") || return 1
  run_cases release "$clone/build/release"
}

for preset in "${presets[@]}"; do
  suite "$preset" workflow "$preset"
done
if [ "$all_machines" -eq 1 ]; then
  suite all-machines all_machines_cases
  suite release release_cases
fi
echo "=== summary"
printf '%s\n' "${results[@]}"
exit "$failed"
