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
# Records SUITE as passed or failed by the status of the command that
# follows.
suite() {
  local name=$1
  shift
  if "$@"; then
    results+=("passed  $name")
  else
    results+=("FAILED  $name")
    failed=1
  fi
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
  echo "=== $preset"
  suite "$preset" cmake --workflow --preset "$preset"
done
if [ "$all_machines" -eq 1 ]; then
  echo "=== all-machines"
  suite all-machines all_machines_cases
  echo "=== release"
  suite release release_cases
fi
echo "=== summary"
printf '%s\n' "${results[@]}"
exit "$failed"
