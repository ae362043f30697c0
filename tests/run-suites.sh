#!/bin/bash
# Builds and runs every test suite: Linux, Windows under wine, and arm64
# Linux under qemu-user. Each suite runs whatever became of the one before;
# the summary names each, and the status is 1 if any failed.
#
# Usage: bash tests/run-suites.sh [PRESET...]   (default: all three)
set -uo pipefail
cd "$(dirname "$0")/.."
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(default windows linux-aarch64)

results=()
failed=0
for preset in "${presets[@]}"; do
  echo "=== $preset"
  if cmake --workflow --preset "$preset"; then
    results+=("passed  $preset")
  else
    results+=("FAILED  $preset")
    failed=1
  fi
done
echo "=== summary"
printf '%s\n' "${results[@]}"
exit "$failed"
