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

# Packs the all-machines archive from the builds, then runs each case of
# the all-machines script against it.
all_machines_cases() {
  local case archive status=0
  archive=$(bash packaging/pack.sh build/all-machines "${presets[@]/#/build/}") || return 1
  for case in $(bash tests/e2e/all_machines_test.sh --list); do
    timeout 1800 bash tests/e2e/all_machines_test.sh "$archive" "$case"
    case $? in
      0 | 77) ;;  # passed, or skipped with its reason
      *) echo "FAILED all-machines.$case"; status=1 ;;
    esac
  done
  return "$status"
}

# Makes the release with HACKING.md's command, word for word, in a clone
# of this commit, then runs each case of the release's tests against it.
release_cases() {
  local clone=build/release-suite command case status=0
  command=$(grep -m 1 '^    bash .ci/install-packages && bash packaging/release.sh' HACKING.md |
    sed 's/ *#.*//; s/^ *//')
  rm -rf "$clone"
  git clone -q . "$clone" && (cd "$clone" && eval "$command") || return 1
  for case in $(bash tests/e2e/release_test.sh --list); do
    timeout 3600 bash tests/e2e/release_test.sh "$clone/build/release" "$case"
    case $? in
      0 | 77) ;;  # passed, or skipped with its reason
      *) echo "FAILED release.$case"; status=1 ;;
    esac
  done
  return "$status"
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
