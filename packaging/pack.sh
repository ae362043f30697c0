#!/bin/bash
# Packs the install of the builds named into one archive in OUTDIR, as a
# project unpacks it: a top directory, zundate-VERSION-NAME, that holds
# tools/ alone.
#
#   bash packaging/pack.sh OUTDIR BUILD_DIR          a kind's archive:
#       zundate-VERSION-linux-KIND.tar.gz, or zundate-VERSION-win32.zip
#   bash packaging/pack.sh OUTDIR BUILD_DIR...       the all-machines one:
#       zundate-VERSION-all-machines.tar.gz, every build installed into the
#       one tools/ (the programs, the script and the manual page)
#
# The archive's bytes depend on the installed files alone (archive.py):
# every member at SOURCE_DATE_EPOCH, the commit's time where it is not
# set. The version is the one the first build was configured with. Prints
# the archive's path.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: bash packaging/pack.sh OUTDIR BUILD_DIR..." >&2; exit 2; }
packaging=$(cd "$(dirname "$0")" && pwd)
out=$1
shift
if [ -z "${SOURCE_DATE_EPOCH-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$packaging" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt")
[ -n "$version" ] || { echo "pack: $1 is no configured build of zundate" >&2; exit 1; }
mkdir -p "$out"
stage=$out/.stage
# A stage of an earlier run must leave nothing in this one.
rm -rf "$stage"
components=()
[ $# -eq 1 ] || components=(--component Unspecified)
for build in "$@"; do
  cmake --install "$build" --prefix "$stage/top" "${components[@]}" >/dev/null
done

# The kind's name, as its program in tools/ says it.
if [ $# -gt 1 ]; then
  name=all-machines format=tar.gz
elif [ -e "$stage/top/tools/zundate.exe" ]; then
  name=win32 format=zip
else
  program=$(cd "$stage/top/tools" && ls zundate-linux-*)
  name=${program#zundate-} format=tar.gz
fi
top=zundate-$version-$name
mv "$stage/top" "$stage/$top"
rm -f "$out/$top.$format"
python3 "$packaging/archive.py" "$out/$top.$format" "$stage/$top"
rm -rf "$stage"
echo "$out/$top.$format"
