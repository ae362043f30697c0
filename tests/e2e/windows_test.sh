# End-to-end tests of zundate.exe under wine.
# Usage: bash windows_test.sh PATH_TO_ZUNDATE_EXE CASE
# ZUNDATE_WINE_ROOT names the prefix of this test run (tests/wine).
. "$(dirname "$0")/lib.sh"

WINE_RUN=$(cd "$(dirname "$0")/../wine" && pwd)/wine-run.sh

setup() {
  BUILT=$1
  BIN=$WORK/project/tools
  mkdir -p "$BIN"
  chmod 755 "$WORK/project" "$BIN"
  cp "$BUILT" "$BIN/zundate.exe"
  ZUNDATE=$BIN/zundate.exe
  STAMP=$BIN/ZunDate.inc
  export LC_ALL=C
  unset LANG LC_TIME LOCPATH
}

# The user's time format, which sets the locale's time separator.
set_time_format() {
  "$WINE_RUN" reg add 'HKCU\Control Panel\International' /v sTimeFormat \
    /d "$1" /f >/dev/null 2>&1 || fail "could not set sTimeFormat to $1"
}

# Runs zundate.exe (or another copy, as $1) with the arguments that follow,
# and checks a silent, whole stamp of the moment beside it.
expect_run_stamps() {
  local exe=$1 sep=$2
  shift 2
  expect_run_stamps_now "$(dirname "$exe")/ZunDate.inc" "$sep" "$WINE_RUN" "$exe" "$@"
}

case_exact_bytes() {
  set_time_format "HH:mm:ss"
  expect_run_stamps "$ZUNDATE" ":"
  [ "$(stat -c %s "$STAMP")" -eq 86 ] || fail "stamp is not 86 bytes"
}

case_arguments_ignored() {
  set_time_format "HH:mm:ss"
  expect_run_stamps "$ZUNDATE" ":" /? -o 'C:\elsewhere.inc' "$WORK"
  [ ! -e "$WORK/ZunDate.inc" ] || fail "an argument was used"
}

case_other_current_directory() {
  set_time_format "HH:mm:ss"
  mkdir "$WORK/elsewhere"
  cd "$WORK/elsewhere" || fail "no directory"
  expect_run_stamps ../project/tools/zundate.exe ":"
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "wrote into the current directory"
}

case_longer_stamp_replaced() {
  set_time_format "HH:mm:ss"
  head -c 1000 /dev/zero | tr '\0' 'x' >"$STAMP"
  expect_run_stamps "$ZUNDATE" ":"
}

# Compiles the system's locale NAME (as LANGUAGE.CHARMAP) into $WORK and
# runs the rest of the test under it.
use_locale() {
  local name=$1
  mkdir -p "$WORK/locales"
  localedef -i "${name%%.*}" -f "${name#*.}" "$WORK/locales/$name" >/dev/null 2>&1
  [ -f "$WORK/locales/$name/LC_CTYPE" ] || fail "localedef made no $name"
  export LOCPATH=$WORK/locales LC_ALL=$name
}

# Runs the rest with the ANSI code page of CTYPE and the user locale of
# MESSAGES, both compiled into $WORK as use_locale does.
use_locales() {
  local ctype=$1 messages=$2 name
  mkdir -p "$WORK/locales"
  for name in "$ctype" "$messages"; do
    [ -f "$WORK/locales/$name/LC_CTYPE" ] ||
      localedef -i "${name%%.*}" -f "${name#*.}" "$WORK/locales/$name" >/dev/null 2>&1
    [ -f "$WORK/locales/$name/LC_CTYPE" ] || fail "localedef made no $name"
  done
  unset LC_ALL
  export LOCPATH=$WORK/locales LC_CTYPE=$ctype LC_MESSAGES=$messages
}

# Every file under $WORK named like the stamp, one per line, from $WORK.
stamps_written() {
  (cd "$WORK" && find . -name '*ZunDate.inc*' | sort)
}

case_separators() {
  local format sep
  # Code page 1252, where the middle dot is the byte B7.
  use_locale en_US.UTF-8
  while IFS='|' read -r format sep; do
    set_time_format "$(printf '%b' "$format")"
    expect_run_stamps "$ZUNDATE" "$(printf '%b' "$sep")"
  done <<'TABLE'
HH.mm.ss|.
HHmmss|
HH\xc2\xb7mm\xc2\xb7ss|\xb7
HH.-mm.-ss|:
H:mm:ss tt|:
TABLE
}

# In code page 932 the character 表 is the bytes 95 5C: its second byte
# is the byte of "\".
case_double_byte_directory() {
  use_locale ja_JP.UTF-8
  local dir=$WORK/表 named=$WORK/named
  mkdir -p "$dir" "$named"
  cp "$BUILT" "$dir/zundate.exe"
  cp "$BUILT" "$named/表.exe"
  cp "$BUILT" "$dir/表.exe"
  run "$WINE_RUN" "$dir/zundate.exe"
  expect_silent_success
  [ -f "$dir/ZunDate.inc" ] || fail "no stamp in $dir: $(ls -A "$WORK")"
  rm "$dir/ZunDate.inc"
  run "$WINE_RUN" "$named/表.exe"
  expect_silent_success
  [ "$(ls -A "$named")" = "$(printf 'ZunDate.inc\n表.exe')" ] ||
    fail "stamp not beside 表.exe: $(ls -A "$named")"
  run "$WINE_RUN" "$dir/表.exe"
  expect_silent_success
  [ -f "$dir/ZunDate.inc" ] || fail "no stamp beside $dir/表.exe: $(ls -A "$dir")"
  [ "$(ls -A "$dir" | wc -l)" -eq 3 ] || fail "stray files in $dir: $(ls -A "$dir")"
}

case_read_only_stamp() {
  # Root's wine may overwrite a read-only file: run as an unprivileged user
  # in a prefix of that user's own.
  local home=$WORK/home
  mkdir -p "$home/tmp"
  chown -R 65534:65534 "$home" "$BIN"
  printf 'earlier stamp' >"$STAMP"
  chown 65534:65534 "$STAMP"
  chmod 444 "$STAMP"
  # Wine complains on stderr when it cannot enter the current directory,
  # and the test run's own may be closed to other users.
  cd "$home" || fail "no home"
  as_nobody() {
    setpriv --reuid=65534 --regid=65534 --clear-groups \
      env HOME="$home" WINEPREFIX="$home/prefix" TMPDIR="$home/tmp" \
      WINEDEBUG=-all "$@"
  }
  as_nobody wineboot -i >/dev/null 2>&1
  as_nobody wineserver -w
  run as_nobody wine "$ZUNDATE"
  expect_silent_success
  expect_bytes "$STAMP" "earlier stamp"
  chmod 644 "$STAMP"
  run as_nobody wine "$ZUNDATE"
  expect_silent_success
  grep -q CompileTime "$STAMP" || fail "nobody could not write the stamp at all"
  as_nobody wineserver -k || true
}

# A directory of Z:\ whose DOS path, with its closing "\", is LENGTH long.
long_directory() {
  local length=$1 dir=$WORK
  while [ $((2 + ${#dir} + 1)) -lt "$length" ]; do
    local room=$((length - 2 - ${#dir} - 2))
    [ "$room" -gt 100 ] && room=100
    dir=$dir/$(printf '%*s' "$room" '' | tr ' ' d)
  done
  [ $((2 + ${#dir} + 1)) -eq "$length" ] || fail "cannot make a $length-long directory"
  mkdir -p "$dir"
  echo "$dir"
}

case_long_paths() {
  set_time_format "HH:mm:ss"
  local dir
  mkdir "$WORK/cwd"
  cd "$WORK/cwd" || fail "no directory"
  # The stamp path is 259 characters: the longest the channel takes.
  dir=$(long_directory 248)
  cp "$BUILT" "$dir/z.exe"
  expect_run_stamps "$dir/z.exe" ":"
  rm "$dir/ZunDate.inc"
  # 260: the module path fits, the stamp path does not.
  dir=$(long_directory 249)
  cp "$BUILT" "$dir/z.exe"
  run "$WINE_RUN" "$dir/z.exe"
  expect_silent_success
  [ ! -e "$dir/ZunDate.inc" ] || fail "stamp written to a 260-long path"
  # The module path itself is longer than its room and comes back cut.
  dir=$(long_directory 280)
  cp "$BUILT" "$dir/zundate.exe"
  run "$WINE_RUN" "$dir/zundate.exe"
  expect_silent_success
  [ -z "$(find "$WORK" -name ZunDate.inc)" ] || fail "stamp written: $(find "$WORK" -name ZunDate.inc)"
}

# The stamp of zundate.exe, CR LF and code page bytes as they come,
# compiled by the example Pascal project.
case_pascal() {
  local project=$WORK/project format
  copy_example "$project"
  use_locale en_US.UTF-8
  set_time_format "HH:mm:ss"
  expect_example_prints "$project" - - ZUNDATE="$WINE_RUN tools/zundate.exe"
  # The middle dot is the one byte B7 in code page 1252 (see pascal_test.sh).
  set_time_format "HH·mm·ss"
  expect_example_prints --rejected-in delphiunicode "$project" - - \
    ZUNDATE="$WINE_RUN tools/zundate.exe"
  grep -q "$(printf '\xb7')" "$BIN/ZunDate.inc" || fail "no middle dot in the stamp"
}

case_archive() {
  expect_archive "$(dirname "$BUILT")" 'zundate-*-win32.zip' "$WORK/unpacked" \
    PRE-BUILD.txt zundate.exe
  # Dropped into a project's tree, its copy stamps beside itself.
  set_time_format "HH:mm:ss"
  expect_run_stamps "$WORK/unpacked/$top/zundate.exe" ":"
  grep -q 'ZunDate.inc' "$WORK/unpacked/$top/PRE-BUILD.txt" || fail "no pre-build text"
}

# The system's code page and the user's locale set apart: the path is in
# the former, and so are its lead bytes. With code page 932, 表 ends in
# the byte of "\"; with code page 1252, é is no lead byte.
case_code_page_and_user_locale_apart() {
  set_time_format "HH:mm:ss"
  local ctype messages dir exe
  while read -r ctype messages dir exe; do
    rm -rf "${WORK:?}/run"
    mkdir -p "$WORK/run/$dir"
    cp "$BUILT" "$WORK/run/$dir/$exe"
    use_locales "$ctype" "$messages"
    run "$WINE_RUN" "$WORK/run/$dir/$exe"
    expect_silent_success
    [ "$(stamps_written)" = "./run/$dir/ZunDate.inc" ] ||
      fail "$ctype/$messages: stamps written: $(stamps_written)"
  done <<'TABLE'
ja_JP.UTF-8 en_US.UTF-8 plain 表.exe
en_US.UTF-8 ja_JP.UTF-8 café  zundate.exe
TABLE
}

# A module path whose room of 261 bytes ends inside a double-byte
# character comes back as the 260 bytes before it, with no error: no
# stamp anywhere.
case_module_path_cut_in_a_character() {
  use_locale ja_JP.UTF-8
  local dir=$WORK/c
  # The room must end an odd number of bytes into the "あ" part.
  [ $(((261 - (${#dir} + 3 + 102)) % 2)) -eq 1 ] || dir+=c
  dir+=/$(printf 'd%.0s' $(seq 101))/$(printf 'あ%.0s' $(seq 80))
  mkdir -p "$dir"
  cp "$BUILT" "$dir/zundate.exe"
  run "$WINE_RUN" "$dir/zundate.exe"
  expect_silent_success
  [ -z "$(stamps_written)" ] || fail "stamps written: $(stamps_written)"
}

# A directory name the ANSI path can only give as a look-alike "\": that
# path is not the executable's, and no stamp is written anywhere.
case_best_fit_backslash() {
  local locale name
  while read -r locale name; do
    rm -rf "${WORK:?}/run"
    mkdir -p "$WORK/run/$name"
    cp "$BUILT" "$WORK/run/$name/zundate.exe"
    use_locale "$locale"
    run "$WINE_RUN" "$WORK/run/$name/zundate.exe"
    expect_silent_success
    [ -z "$(stamps_written)" ] || fail "$name in $locale: stamps written: $(stamps_written)"
  done <<'TABLE'
ja_JP.UTF-8 ¥
en_US.UTF-8 ＼
en_US.UTF-8 ∖
ko_KR.UTF-8 ₩
TABLE
}

e2e_main "$@"
