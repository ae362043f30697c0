#!/bin/bash
# Packs the install of the builds named into one archive in OUTDIR, as a
# project unpacks it.
#
#   bash packaging/pack.sh [--with FILE]... OUTDIR BUILD_DIR    a kind's archive:
#       zundate-VERSION-linux-KIND.tar.gz, whose top directory,
#       zundate-VERSION-linux-KIND, holds tools/ alone; or
#       zundate-VERSION-win32.zip, which holds tools/ itself, as Windows'
#       unpackers put it into the folder they are given
#   bash packaging/pack.sh [--with FILE]... OUTDIR BUILD_DIR...  the all-machines
#       one, zundate-VERSION-all-machines.tar.gz: every build installed
#       into the one tools/ (the programs, the script, the manual page)
#
# Each FILE goes into tools/ too (what names a release and its sums). The
# archive's bytes depend on the files alone (archive.py): every member at
# SOURCE_DATE_EPOCH, the commit's time where it is not set. The version
# is the one the first build was configured with. Prints the archive's
# path.
set -euo pipefail
usage() { echo "usage: bash packaging/pack.sh [--with FILE]... OUTDIR BUILD_DIR..." >&2; exit 2; }
packaging=$(cd "$(dirname "$0")" && pwd)
extras=()
while [ "${1-}" = --with ]; do
  [ $# -ge 2 ] || usage
  extras+=("$2")
  shift 2
done
[ $# -ge 2 ] || usage
out=$1
shift
if [ -z "${SOURCE_DATE_EPOCH-}" ]; then
  source=$(bash "$packaging/commit.sh" 2>&1) || { echo "pack: $source" >&2; exit 1; }
  SOURCE_DATE_EPOCH=${source#* }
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
[ ${#extras[@]} -eq 0 ] || cp -- "${extras[@]}" "$stage/top/tools/"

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
contents=$stage/$top
[ "$format" != zip ] || contents=$stage/$top/tools
python3 "$packaging/archive.py" "$out/$top.$format" "$contents"
rm -rf "$stage"
echo "$out/$top.$format"
