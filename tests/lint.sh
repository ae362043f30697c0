#!/bin/bash
# What HACKING.md asks of every change, checked: the format of every C and
# C++ source (clang-format), and clang-tidy over one source with the
# build's compile commands. Each names the file and line it dislikes.
#
# Usage: bash tests/lint.sh format SOURCE_DIR
#        bash tests/lint.sh tidy BUILD_DIR SOURCE
set -uo pipefail

case ${1-} in
  format)
    command -v clang-format >/dev/null || { echo "clang-format is missing" >&2; exit 1; }
    cd "$2" || exit 1
    mapfile -t sources < <(find stamp datetext platform tests bench -type f \
                             \( -name '*.cc' -o -name '*.c' -o -name '*.h' \) | sort)
    [ ${#sources[@]} -gt 0 ] || { echo "no sources under $2" >&2; exit 1; }
    clang-format --dry-run -Werror "${sources[@]}"
    ;;
  tidy)
    command -v clang-tidy >/dev/null || { echo "clang-tidy is missing" >&2; exit 1; }
    # Every finding is an error, printed as FILE:LINE:COLUMN.
    clang-tidy -p "$2" --quiet --warnings-as-errors='*' "$3" 2>&1 |
      grep -v '^[0-9]* warnings\? generated\.$'
    [ "${PIPESTATUS[0]}" -eq 0 ]
    ;;
  *)
    echo "usage: bash tests/lint.sh format SOURCE_DIR | tidy BUILD_DIR SOURCE" >&2
    exit 2
    ;;
esac
