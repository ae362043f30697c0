#!/bin/bash
# Runs the Win32 layer's tests (TEST_BINARY) under wine once per system
# set-up below: a copy of the binary under the row's file name in a
# directory of its own, under the ANSI code page of LC_CTYPE and the user
# locale of LC_MESSAGES, with the tests that set-up checks.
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

# shellcheck source=paths.sh
. "$(dirname "$0")/paths.sh"

# Runs COMMAND... under set-up's locales, whatever the caller's: winepath
# too, which writes the path in the locale's encoding.
in_setup() {
  env -u LC_ALL -u LANG -u LC_TIME LOCPATH="$ROOT/locales" LC_CTYPE="$ctype" \
    LC_MESSAGES="$messages" "$@"
}

failed=0
# name | LC_CTYPE | LC_MESSAGES | directory | file | ANSI code page | path |
# module name | tests
while IFS='|' read -r name ctype messages dir file acp path module tests; do
  if [ "$dir" = cut ]; then
    dir=$(cut_in_a_character_directory "$ROOT/c")
  else
    dir=$ROOT/$dir
  fi
  mkdir -p "$dir"
  cp "$BINARY" "$dir/$file"
  if [ "$path" = own ]; then
    path=$(in_setup "$WINE_RUN" winepath -w "$dir/$file" 2>/dev/null | tr -d "\r")
  fi
  status=0
  in_setup ZUNDATE_EXPECT_ACP="$acp" ZUNDATE_EXPECT_PATH="$path" ZUNDATE_EXPECT_MODULE="$module" \
    "$WINE_RUN" "$dir/$file" --gtest_filter="$tests" --gtest_brief=1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "ok $name"
  else
    echo "FAILED $name (LC_CTYPE=$ctype LC_MESSAGES=$messages, in $dir)"
    failed=1
  fi
done <<'TABLE'
western|fr_FR.UTF-8|fr_FR.UTF-8|files|zundate.exe|1252|own|zundate.exe|*:-Win32FileNameLength.*
japanese|ja_JP.UTF-8|ja_JP.UTF-8|表|zundate.exe|932|own|zundate.exe|Win32LeadBytes.*:Win32ExecutablePath.*:Win32ModuleName.*:Win32FileNameLength.*
chinese|zh_CN.UTF-8|zh_CN.UTF-8|plain|zundate.exe|936|own|zundate.exe|Win32LeadBytes.*:Win32ExecutablePath.*
taiwanese|zh_TW.UTF-8|zh_TW.UTF-8|plain|zundate.exe|950|own|zundate.exe|Win32LeadBytes.*:Win32ExecutablePath.*
english|en_US.UTF-8|en_US.UTF-8|plain|zundate.exe|1252|own|zundate.exe|Win32LeadBytes.*:Win32ExecutablePath.*
japanese code page, English user|ja_JP.UTF-8|en_US.UTF-8|表|表.exe|932|own|表.exe|Win32LeadBytes.*:Win32ExecutablePath.*:Win32ModuleName.*
western code page, Japanese user|en_US.UTF-8|ja_JP.UTF-8|café|zundate.exe|1252|own|zundate.exe|Win32LeadBytes.*:Win32ExecutablePath.*
module path cut in a character|ja_JP.UTF-8|ja_JP.UTF-8|cut|zundate.exe|932|refused|zundate.exe|Win32ExecutablePath.*:Win32ModuleName.*
yen sign as a best fit for "\"|ja_JP.UTF-8|ja_JP.UTF-8|¥|zundate.exe|932|refused|zundate.exe|Win32ExecutablePath.*:Win32ModuleName.*
yen sign in the file name|ja_JP.UTF-8|ja_JP.UTF-8|plain|a¥b.exe|932|refused|a?b.exe|Win32ExecutablePath.*:Win32ModuleName.*
TABLE
exit "$failed"
