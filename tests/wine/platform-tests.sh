#!/bin/bash
# Runs the Win32 layer's tests (TEST_BINARY) under wine once per system
# set-up below: a copy of the binary named zundate.exe in a directory of
# its own, under the ANSI code page of LC_CTYPE and the user locale of
# LC_MESSAGES, with the tests that set-up checks.
#
# Usage: bash platform-tests.sh TEST_BINARY
set -euo pipefail
: "${ZUNDATE_WINE_ROOT:?no wine root for this test run}"
BINARY=$1
WINE_RUN=$(cd "$(dirname "$0")" && pwd)/wine-run.sh
ROOT=$ZUNDATE_WINE_ROOT/platform
rm -rf "$ROOT"
mkdir -p "$ROOT/locales"

# Wine needs the Unix locales it is started under.
for name in en_US fr_FR ja_JP ko_KR zh_CN zh_TW; do
  localedef -i "$name" -f UTF-8 "$ROOT/locales/$name.UTF-8" >/dev/null 2>&1 || true
  [ -f "$ROOT/locales/$name.UTF-8/LC_CTYPE" ] || { echo "localedef made no $name.UTF-8" >&2; exit 1; }
done

# A directory under $ROOT for a zundate.exe whose Windows path has a
# double-byte character cut in two by the module path's room of 261 bytes:
# a name of 101 "d", then 80 "あ" (2 bytes each in code page 932). Wine
# then gives the 260 bytes before that character, as if they were whole.
cut_directory() {
  local prefix=$ROOT/c
  local dos=${#prefix}  # "Z:" + the path, with "/" as "\", then "\"
  # The room must end an odd number of bytes into the "あ" part.
  [ $(((261 - (dos + 3 + 102)) % 2)) -eq 1 ] || prefix+=c
  printf '%s/%s/%s' "$prefix" "$(printf 'd%.0s' $(seq 101))" "$(printf 'あ%.0s' $(seq 80))"
}

failed=0
# name | LC_CTYPE | LC_MESSAGES | directory | ANSI code page | path | tests
while IFS='|' read -r name ctype messages dir acp path tests; do
  [ "$dir" = cut ] && dir=$(cut_directory) || dir=$ROOT/$dir
  mkdir -p "$dir"
  cp "$BINARY" "$dir/zundate.exe"
  [ "$path" = own ] && path=$("$WINE_RUN" winepath -w "$dir/zundate.exe" 2>/dev/null | tr -d "\r")
  status=0
  env -u LC_ALL -u LANG LOCPATH="$ROOT/locales" LC_CTYPE="$ctype" LC_MESSAGES="$messages" \
    ZUNDATE_EXPECT_ACP="$acp" ZUNDATE_EXPECT_PATH="$path" ZUNDATE_EXPECT_MODULE=zundate.exe \
    "$WINE_RUN" "$dir/zundate.exe" --gtest_filter="$tests" --gtest_brief=1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "ok $name"
  else
    echo "FAILED $name (LC_CTYPE=$ctype LC_MESSAGES=$messages, in $dir)"
    failed=1
  fi
done <<'TABLE'
western|fr_FR.UTF-8|fr_FR.UTF-8|files|1252|own|*
japanese|ja_JP.UTF-8|ja_JP.UTF-8|表|932|own|Win32LeadBytes.*:Win32ExecutablePath.*:*FailureReport*
chinese|zh_CN.UTF-8|zh_CN.UTF-8|plain|936|own|Win32LeadBytes.*:Win32ExecutablePath.*
taiwanese|zh_TW.UTF-8|zh_TW.UTF-8|plain|950|own|Win32LeadBytes.*:Win32ExecutablePath.*
english|en_US.UTF-8|en_US.UTF-8|plain|1252|own|Win32LeadBytes.*:Win32ExecutablePath.*
japanese code page, English user|ja_JP.UTF-8|en_US.UTF-8|表|932|own|Win32LeadBytes.*:Win32ExecutablePath.*
western code page, Japanese user|en_US.UTF-8|ja_JP.UTF-8|café|1252|own|Win32LeadBytes.*:Win32ExecutablePath.*
module path cut in a character|ja_JP.UTF-8|ja_JP.UTF-8|cut|932|refused|Win32ExecutablePath.*
yen sign as a best fit for "\"|ja_JP.UTF-8|ja_JP.UTF-8|¥|932|refused|Win32ExecutablePath.*
TABLE
exit "$failed"
