#!/bin/sh
# Builds hello with fpc, from any current directory: the project's own
# zundate first, found by the script's own path, then the compiler.
set -e
project=$(cd "$(dirname "$0")" && pwd)
"$project/tools/zundate"
mkdir -p "$project/build"
fpc -l- -v0 -FE"$project/build" -FU"$project/build" "$project/hello.pas"
