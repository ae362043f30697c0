# End-to-end tests of zundate.exe under wine.
# Usage: bash windows_test.sh ZUNDATE_EXE TEST_BUILD_EXE CASE
# The cases that make a module path call fail run TEST_BUILD_EXE, the same
# object files linked with those calls redirected (tests/wine/
# test_build_hooks.c), and say so.
# ZUNDATE_WINE_ROOT names the prefix of this test run (tests/wine).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/namespaces.sh"
. "$(dirname "$0")/pascal.sh"

WINE_TOOLS=$(cd "$(dirname "$0")/../wine" && pwd)
README=$(cd "$(dirname "$0")/../.." && pwd)/README.md
WINE_RUN=$WINE_TOOLS/wine-run.sh
# shellcheck source=../wine/paths.sh
. "$WINE_TOOLS/paths.sh"

setup() {
  BUILT=$(realpath "$1")
  TEST_BUILD=$(realpath "$2")
  BIN=$WORK/project/tools
  mkdir -p "$BIN"
  chmod 755 "$WORK/project" "$BIN"
  cp "$BUILT" "$BIN/zundate.exe"
  ZUNDATE=$BIN/zundate.exe
  STAMP=$BIN/ZunDate.inc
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

# Runs the rest of the case with the ANSI code page of the locale CTYPE
# and the user locale of MESSAGES (CTYPE's if not given), both compiled
# into $WORK from the system's LANGUAGE.CHARMAP sources.
use_locales() {
  local ctype=$1 messages=${2:-$1} name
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
  use_locales en_US.UTF-8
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

case_read_only_stamp() {
  printf 'earlier stamp' >"$STAMP"
  chmod 444 "$STAMP"
  # Root's wine may overwrite a read-only file: as root, the program runs
  # as an unprivileged user in a prefix of that user's own; anyone else
  # runs it in the test run's prefix.
  local runner=("$WINE_RUN")
  if [ "$(id -u)" -eq 0 ]; then
    local home=$WORK/home
    mkdir -p "$home/tmp"
    chown -R 65534:65534 "$home" "$BIN" || fail "chown"
    # Wine complains on stderr when it cannot enter the current directory,
    # and the test run's own may be closed to other users.
    cd "$home" || fail "no home"
    runner=(as_nobody env HOME="$home" WINEPREFIX="$home/prefix" TMPDIR="$home/tmp"
            WINEDEBUG=-all wine)
    "${runner[@]}" wineboot -i >/dev/null 2>&1
    as_nobody env HOME="$home" WINEPREFIX="$home/prefix" wineserver -w
  fi
  run "${runner[@]}" "$ZUNDATE"
  expect_silent_success
  expect_bytes "$STAMP" "earlier stamp"
  chmod 644 "$STAMP"
  run "${runner[@]}" "$ZUNDATE"
  expect_silent_success
  grep -q CompileTime "$STAMP" || fail "the user could not write the stamp at all"
  [ "$(id -u)" -ne 0 ] || as_nobody env HOME="$home" WINEPREFIX="$home/prefix" wineserver -k || true
}

# A directory of Z:\ whose DOS path, with its closing "\", is LENGTH
# characters long, the first WIDE of its last part "あ": two bytes each in
# code page 932, one character.
long_directory() {
  local length=$1 wide=${2:-0} dir=$WORK/long
  # The characters to add after $dir, each part with the "/" before it:
  # as many parts of at most 100 as it takes, of even lengths, so that the
  # last holds its WIDE characters.
  local room=$((length - 2 - ${#dir} - 1)) parts part
  parts=$(((room + 100) / 101))
  while [ "$parts" -gt 0 ]; do
    part=$(((room - parts) / parts))
    [ "$parts" -gt 1 ] || part=$((room - 1))
    dir=$dir/$(printf '%*s' "$part" '' | tr ' ' d)
    room=$((room - part - 1))
    parts=$((parts - 1))
  done
  [ $((2 + ${#dir} + 1)) -eq "$length" ] || fail "cannot make a $length-long directory"
  local last=${dir##*/}
  [ "$wide" -eq 0 ] || dir=${dir%/*}/$(printf 'あ%.0s' $(seq "$wide"))${last:$wide}
  mkdir -p "$dir"
  echo "$dir"
}

# Windows counts the stamp path in characters: 259 is the longest the
# channel takes, however many bytes the code page makes of it. A module
# path that fills its room of 261 bytes comes back cut: no stamp at all,
# also where only the file's name was cut (zundate12.exe in 248
# characters is 261, zundate1.exe 260; z.exe in 248 characters, 7 of them
# "あ", is 260 bytes; 8 make 261).
case_long_paths() {
  set_time_format "HH:mm:ss"
  mkdir "$WORK/cwd"
  cd "$WORK/cwd" || fail "no directory"
  local locale length wide exe where dir
  while read -r locale length wide exe where; do
    rm -rf "$WORK/long"
    use_locales "$locale"
    dir=$(long_directory "$length" "$wide")
    cp "$BUILT" "$dir/$exe"
    if [ "$where" = beside ]; then
      expect_run_stamps "$dir/$exe" ":"
    else
      run "$WINE_RUN" "$dir/$exe"
      expect_silent_success
      [ -z "$(find "$WORK" -name ZunDate.inc)" ] ||
        fail "$length/$wide: stamp written: $(find "$WORK" -name ZunDate.inc)"
    fi
  done <<'TABLE'
en_US.UTF-8  248  0  z.exe        beside
en_US.UTF-8  248  0  zundate1.exe  beside
en_US.UTF-8  248  0  zundate12.exe nowhere
en_US.UTF-8  249  0  z.exe        nowhere
en_US.UTF-8  280  0  zundate.exe  nowhere
ja_JP.UTF-8  248  1  z.exe        beside
ja_JP.UTF-8  248  3  z.exe        beside
ja_JP.UTF-8  249  1  z.exe        nowhere
ja_JP.UTF-8  248  7  z.exe        beside
ja_JP.UTF-8  248  8  z.exe        nowhere
TABLE
}

# The stamp of zundate.exe, CR LF and code page bytes as they come,
# compiled by the example Pascal project.
case_pascal() {
  local project=$WORK/project format
  copy_example "$project"
  use_locales en_US.UTF-8
  set_time_format "HH:mm:ss"
  expect_example_prints "$project" - - ZUNDATE="$(quoted "$WINE_RUN" tools/zundate.exe)"
  # The middle dot is the one byte B7 in code page 1252 (see pascal_test.sh).
  set_time_format "HH·mm·ss"
  expect_example_prints --rejected-in delphiunicode "$project" - - \
    ZUNDATE="$(quoted "$WINE_RUN" tools/zundate.exe)"
  grep -q "$(printf '\xb7')" "$BIN/ZunDate.inc" || fail "no middle dot in the stamp"
}

# The case runs the test build in place of the shipped program, and says so.
use_test_build() {
  echo "runs the test build (a module path call made to fail)"
  cp "$TEST_BUILD" "$ZUNDATE"
}

# zundate.exe makes its stamp with CreateFileA, one WriteFile and
# CloseHandle: CREATE_ALWAYS has emptied the file, and nothing trims it
# after the write, also over an earlier, longer stamp.
case_one_write() {
  use_test_build
  set_time_format "HH:mm:ss"
  head -c 300 /dev/zero | tr '\0' 'x' >"$STAMP"
  local calls
  calls=$("$WINE_RUN" winepath -w "$WORK/calls" 2>/dev/null | tr -d '\r')
  ZUNDATE_CALLS=$calls expect_run_stamps "$ZUNDATE" ":"
  [ "$(tr -d '\r' <"$WORK/calls" | tr '\n' ' ')" = "CreateFileA WriteFile CloseHandle " ] ||
    fail "the calls on the stamp: $(cat "$WORK/calls" 2>&1)"
}

# GetModuleFileNameA failing gives no path at all: no stamp, and the
# ZunDate.inc of the current directory is left as it was.
case_module_path_refused() {
  use_test_build
  mkdir "$WORK/current"
  cd "$WORK/current" || fail "no directory"
  printf 'not ours' >ZunDate.inc
  ZUNDATE_HOOK=module-path-a run "$WINE_RUN" "$ZUNDATE"
  expect_silent_success
  expect_bytes "$WORK/current/ZunDate.inc" "not ours"
  [ ! -e "$STAMP" ] || fail "a stamp beside the program"
}

case_archive() {
  expect_archive "$(dirname "$BUILT")" "$WORK/unpacked" tools/zundate.exe tools/zundate.txt tools/zundate-check.cmd
  # Dropped into a project's tree, its copy stamps beside itself.
  set_time_format "HH:mm:ss"
  expect_run_stamps "$WORK/unpacked/tools/zundate.exe" ":"
  # Its text names the version, says how to check the copy, and holds the
  # README's Windows lines and step 3, word for word.
  tr -d '\r' <"$WORK/unpacked/tools/zundate.txt" >"$WORK/text"
  [ "$(head -n 1 "$WORK/text")" = "zundate $(project_version)" ] ||
    fail "tools/zundate.txt names no version: $(head -n 1 "$WORK/text")"
  grep -qxF '       tools\zundate-check.cmd' "$WORK/text" || fail "tools/zundate.txt says no way to check the copy"
  local line
  while IFS= read -r line; do
    grep -qxF -- "$line" "$WORK/text" || fail "tools/zundate.txt lacks the README's line: $line"
  done < <(readme_windows_lines; readme_step_3)
}

# The README's inline command that starts with WORDS, as it stands.
readme_command() {
  grep -o "\`$1[^\`]*\`" "$README" | head -n 1 | tr -d '\`' | grep . || fail "the README has no \`$1 ...\`"
}

# Builds at DIRECTORY/certutil.exe the stand-in for Windows' certutil
# (tests/wine/certutil.c), whose sums are those of the FILES that follow,
# as they are now.
certutil_for() {
  local directory=$1 file
  shift
  mkdir -p "$directory"
  [ -e "$directory/certutil.exe" ] ||
    i686-w64-mingw32-gcc -O2 -o "$directory/certutil.exe" "$WINE_TOOLS/certutil.c" || fail "cannot build certutil.exe"
  for file; do
    printf '%s %s\n' "$(sha256sum <"$file" | cut -d ' ' -f 1)" "$(basename "$file")"
  done >"$directory/certutil-sums.txt"
}

# The Windows archive of a release as a Windows user unpacks it: Windows'
# own tar (bsdtar stands in) in the project's folder, or Explorer's
# "Extract All" into the folder it proposes, named after the zip, there
# to be changed to the project's, as the README says: the zip holds
# tools\ alone, so that the project has tools\zundate.exe. Then the
# README's lines, from the project's folder under wine (a folder with a
# space and parentheses): certutil's sum of the zip is its line in the
# release's sums, tools\zundate-check.cmd finds every file the release's,
# and names one that is not, and the .bat line stamps. (certutil is a
# stand-in that answers as Windows 10's does, from sums made here.)
case_zip_as_windows_unpacks_it() {
  command -v bsdtar >/dev/null || fail "bsdtar is missing"
  local project="$WORK/My Project (x86)" unpack sums check
  pack_as_a_release "$(dirname "$BUILT")" "$WORK/out"
  mkdir -p "$project" "$WORK/proposed/$(basename "$archive" .zip)"
  cp "$archive" "$project/"
  # The README's line, with bsdtar for Windows' tar, which is bsdtar.
  unpack=$(readme_command "tar -xf zundate-")
  unpack=${unpack//zundate-$(project_version)-win32.zip/$(basename "$archive")}
  (cd "$project" && eval "bsd$unpack") || fail "bsd$unpack cannot unpack $archive"
  (cd "$WORK/proposed/$(basename "$archive" .zip)" && bsdtar -xf "$archive") || fail "bsdtar cannot unpack $archive"
  [ "$(ls -A "$WORK/proposed/$(basename "$archive" .zip)")" = tools ] ||
    fail "Extract All's folder holds $(ls -A "$WORK/proposed/$(basename "$archive" .zip)")"
  [ -f "$project/tools/zundate.exe" ] && [ -f "$project/tools/zundate.txt" ] ||
    fail "unpacked in the project: $(cd "$project" && find . | sort)"
  cd "$project" || fail "no project"
  # The zip's sum, by the README's certutil line.
  certutil_for "$WORK/certutil" "$project/$(basename "$archive")"
  sums=$(readme_command "certutil -hashfile zundate-")
  sums=${sums//zundate-$(project_version)-win32.zip/$(basename "$archive")}
  WINEPATH='Z:'"${WORK//\//\\}"'\certutil' run "$WINE_RUN" cmd /c "$sums"
  [ "$(sed -n 2p "$WORK/stdout" | tr -d '\r')" = "$(sha256sum <"$archive" | cut -d ' ' -f 1)" ] ||
    fail "$sums printed $(cat "$WORK/stdout")"
  # The copy's check, and a copy with one file changed.
  check=$(readme_command 'tools\\zundate-check.cmd')
  certutil_for "$WORK/certutil" "$project"/tools/*
  WINEPATH='Z:'"${WORK//\//\\}"'\certutil' run "$WINE_RUN" cmd /c "$check"
  [ "$status" -eq 0 ] || fail "$check: status $status: $(cat "$WORK/stdout")"
  [ "$(tr -d '\r' <"$WORK/stdout" | sort)" = "$(cd "$release_stage" && for f in tools/*; do
    [ "$f" = tools/zundate.sha256 ] || echo "$f: OK"; done | sort)" ] ||
    fail "$check said $(cat "$WORK/stdout")"
  printf 'x' >>"$project/tools/zundate.txt"
  certutil_for "$WORK/certutil" "$project"/tools/*
  WINEPATH='Z:'"${WORK//\//\\}"'\certutil' run "$WINE_RUN" cmd /c "$check"
  [ "$status" -eq 1 ] && tr -d '\r' <"$WORK/stdout" | grep -qx 'tools/zundate.txt: FAILED' ||
    fail "a changed zundate.txt: status $status, $check said $(cat "$WORK/stdout")"
  # The README's .bat line, in a .bat of the project's folder.
  set_time_format "HH.mm.ss"
  printf '@echo off\r\n%s\r\n' "$(readme_windows_lines | sed -n 's/^    \.bat  *//p')" >"$project/build.bat"
  expect_run_stamps_now "$project/tools/ZunDate.inc" "." "$WINE_RUN" cmd /c build.bat
}

# Makes $WORK/run anew with the directory DIR in it, or, for "cut", one
# whose module path's room ends inside a double-byte character, and
# prints its path.
fresh_run_directory() {
  rm -rf "${WORK:?}/run"
  local dir=$WORK/run/$1
  [ "$1" != cut ] || dir=$(cut_in_a_character_directory "$WORK/run/c")
  mkdir -p "$dir"
  printf '%s\n' "$dir"
}

# A path under a code page, and where the stamp lands: beside the
# executable, or nowhere when the ANSI path the system gives is not the
# executable's. With code page 932 表 ends in the byte of "\"; with code
# page 1252 é is no lead byte; "¥" (932), "＼" and "∖" (1252) and "₩" (949)
# come back as a look-alike "\"; "cut" is a module path whose room ends
# inside a double-byte character.
case_path_under_a_code_page() {
  set_time_format "HH:mm:ss"
  local ctype messages dir exe where
  while read -r ctype messages dir exe where; do
    dir=$(fresh_run_directory "$dir")
    cp "$BUILT" "$dir/$exe"
    use_locales "$ctype" "$messages"
    run "$WINE_RUN" "$dir/$exe"
    expect_silent_success
    if [ "$where" = beside ]; then
      [ "$(stamps_written)" = ".${dir#"$WORK"}/ZunDate.inc" ] ||
        fail "$exe in $dir under $ctype/$messages: stamps written: $(stamps_written)"
      [ "$(ls -A "$dir" | wc -l)" -eq 2 ] || fail "stray files in $dir: $(ls -A "$dir")"
    else
      [ -z "$(stamps_written)" ] || fail "$exe in $dir under $ctype: stamps written: $(stamps_written)"
    fi
  done <<'TABLE'
ja_JP.UTF-8 ja_JP.UTF-8 表     zundate.exe beside
ja_JP.UTF-8 ja_JP.UTF-8 named  表.exe      beside
ja_JP.UTF-8 ja_JP.UTF-8 表     表.exe      beside
ja_JP.UTF-8 en_US.UTF-8 plain  表.exe      beside
en_US.UTF-8 ja_JP.UTF-8 café   zundate.exe beside
ja_JP.UTF-8 ja_JP.UTF-8 cut    zundate.exe nowhere
ja_JP.UTF-8 ja_JP.UTF-8 ¥      zundate.exe nowhere
en_US.UTF-8 en_US.UTF-8 ＼     zundate.exe nowhere
en_US.UTF-8 en_US.UTF-8 ∖      zundate.exe nowhere
ko_KR.UTF-8 ko_KR.UTF-8 ₩      zundate.exe nowhere
TABLE
}

# Runs COMMAND... with wine's clock at SECONDS since the epoch (UTC).
# Wine's i386 side reads the time with glibc's __clock_gettime64: a
# preload of its own, for i386 processes only ($LIB), answers for the
# real-time clock.
at_moment() {
  # LD_PRELOAD ends a path at a space, and $WORK (under TMPDIR) may have
  # one: the preload goes with the test run's wine prefix.
  local seconds=$1 preload=$ZUNDATE_WINE_ROOT/preload-$1
  shift
  [[ $preload != *" "* ]] || fail "LD_PRELOAD cannot take $preload: it has a space"
  if [ ! -d "$preload" ]; then
    mkdir -p "$preload/lib/i386-linux-gnu" "$preload/lib/x86_64-linux-gnu"
    gcc -m32 -O2 -fPIC -shared -nostdlib -DFIXED_SECONDS="${seconds}LL" \
      -o "$preload/lib/i386-linux-gnu/clock.so" "$WINE_TOOLS/fixed_clock.c" ||
      fail "cannot build the i386 clock"
    # The 64-bit processes find an empty one, and say nothing.
    : >"$preload/empty.c"
    gcc -shared -nostdlib -o "$preload/lib/x86_64-linux-gnu/clock.so" "$preload/empty.c" ||
      fail "cannot build the empty preload"
  fi
  LD_PRELOAD="$preload/\$LIB/clock.so" "$@"
}

# ... at 1 January 10000, a year the date cannot hold.
at_year_10000() { at_moment 253402300800 "$@"; }

# The stamp of a fixed moment, in UTC: the very bytes the Linux programs
# write for it (posix_stamp_test.sh's exact_bytes, date_edges). GetLocalTime
# has no end in 2038: 2040 is a moment like any other.
case_fixed_moments() {
  set_time_format "HH:mm:ss"
  local moment date time
  while IFS='|' read -r moment date time; do
    TZ=UTC run at_moment "$(TZ=UTC date -d "$moment" +%s)" "$WINE_RUN" "$ZUNDATE"
    expect_silent_success
    expect_stamp "$STAMP" "$date" "$time"
  done <<'TABLE'
2026-03-07 09:05:03|03 07 2026|'09:05:03'
2038-01-19 03:14:08|01 19 2038|'03:14:08'
2040-01-01 00:00:00|01 01 2040|'00:00:00'
TABLE
}

# What runs under wine for each way a build names its copy, where tools/
# holds the script beside zundate.exe, as the all-machines layout does.
# zundate.exe, by the Windows time format's ".", where Windows's rules add
# ".exe": a command prompt's tools\zundate, and a name started by
# CreateProcess (Lazarus, fpmake) with no path in front, or with its
# ".exe". A name with a path in front (./, ../, a whole path) runs the
# script file instead, which wine tries as it is before adding ".exe":
# the script's stamp (':' here, with no Linux program beside it), which
# the caller does not wait for, and with the script not runnable, error
# 193 (README: Windows and wine).
case_names_of_the_command() {
  set_time_format "HH.mm.ss"
  local helper=$WORK/start_as.exe
  build_start_as "$helper"
  cp "$(dirname "$0")/../../packaging/zundate" "$BIN/zundate"
  cd "$WORK/project" || fail "no project"
  local how name runs whole
  whole=$(cd "$BIN" && pwd -P)
  whole="Z:${whole//\//\\}/zundate"
  while read -r how name runs; do
    [ -n "$how" ] || continue
    name=${name/WHOLE/$whole}
    rm -f "$STAMP"
    chmod +x "$BIN/zundate"
    if [ "$how" = cmd ]; then
      set -- "$WINE_RUN" cmd /c "$name"
    else
      set -- "$WINE_RUN" "$helper" command-line "$name"
    fi
    case $runs in
      exe) expect_run_stamps_now "$STAMP" "." "$@" ;;
      script)
        # wine does not wait for a program of the system's own.
        run "$@"
        local tries=0
        while [ ! -s "$STAMP" ] && [ $((tries += 1)) -le 100 ]; do sleep 0.05; done
        grep -q CompileTime "$STAMP" && [ "$(stamp_literal "$STAMP" 4 | tr -d 0-9)" = "::" ] ||
          fail "$name: not the script's stamp: $(od -c "$STAMP" 2>&1 | head -5)"
        grep -q '^zundate: no program for this machine' "$WORK/stderr" ||
          fail "$name: the script said $(cat "$WORK/stderr")" ;;
      error-193)
        chmod -x "$BIN/zundate"
        run "$@"
        grep -q 'error 193' "$WORK/stderr" || fail "$name: said $(cat "$WORK/stderr")"
        [ ! -e "$STAMP" ] || fail "$name: a stamp" ;;
    esac
  done <<'TABLE'
cmd             tools\zundate              exe
create_process  tools/zundate              exe
create_process  tools\zundate              exe
create_process  tools\zundate.exe          exe
create_process  ./tools/zundate            script
create_process  ../project/tools/zundate   script
create_process  WHOLE                      script
create_process  ./tools/zundate            error-193
TABLE
}

# Builds at HELPER the program that starts a program as a build tool does
# (tests/wine/start_as.c).
build_start_as() {
  i686-w64-mingw32-gcc -O2 -o "$1" "$WINE_TOOLS/start_as.c" || fail "cannot build start_as.exe"
}

# The README's Windows lines, "TOOL LINE" each, as they stand.
readme_windows_lines() {
  grep -E '^    (Lazarus|Delphi|fpmake|make|\.bat)  +' "$README" || fail "the README has no Windows lines"
}

# Each README line for a Windows build tool, started as that tool starts
# a program, in a project under a directory whose name has a space, with
# the Windows archive's layout and the all-machines one (the script and
# Linux programs beside zundate.exe): when the call returns, zundate.exe
# has written a whole stamp with the Windows time format's separator,
# and said nothing.
case_build_tools_run_it() {
  set_time_format "HH.mm.ss"
  local helper=$WORK/start_as.exe project="$WORK/My Project" windows_project
  build_start_as "$helper"
  mkdir -p "$project/tools" "$WORK/elsewhere"
  windows_project=$(cd "$project" && "$WINE_RUN" winepath -w "$PWD" 2>/dev/null | tr -d '\r')
  [ -n "$windows_project" ] || fail "winepath gave no Windows path for $project"
  local layout tool line command
  for layout in windows-zip all-machines; do
    rm -rf "$project/tools"
    mkdir -p "$project/tools"
    cp "$BUILT" "$project/tools/zundate.exe"
    if [ "$layout" = all-machines ]; then
      cp "$(dirname "$0")/../../packaging/zundate" "$project/tools/zundate"
      chmod +x "$project/tools/zundate"
      printf '#!/bin/sh\necho "the Linux program ran" >&2\n' >"$project/tools/zundate-linux-x86_64"
      chmod +x "$project/tools/zundate-linux-x86_64"
    fi
    while read -r tool line; do
      rm -f "$project/tools/ZunDate.inc" "$project/build.bat" "$project/pre-build.cmd"
      cd "$WORK/elsewhere" || fail "no directory"
      case $tool in
        Lazarus)
          command=${line//\$(ProjPath)/$windows_project\\}
          command=${command//\"/}
          set -- "$WINE_RUN" "$helper" tprocess "$command" ;;
        Delphi)
          # MSBuild writes the event into a command file that cmd runs.
          printf '%s\r\n' "${line//\$(PROJECTDIR)/$windows_project}" >"$project/pre-build.cmd"
          set -- "$WINE_RUN" cmd /q /c "$windows_project\\pre-build.cmd" ;;
        fpmake)
          # ExtractFilePath(ParamStr(0)), fpmake.exe being in the project.
          command=${line#*+ \'}
          command="$windows_project\\${command%%\'*}"
          set -- "$WINE_RUN" "$helper" execute-process "$command" ;;
        make)
          cd "$project" || fail "no project"
          set -- "$WINE_RUN" "$helper" command-line "$line" ;;
        .bat)
          printf '@echo off\r\n%s\r\n' "$line" >"$project/build.bat"
          set -- "$WINE_RUN" cmd /c "$windows_project\\build.bat" ;;
      esac
      expect_run_stamps_now "$project/tools/ZunDate.inc" "." "$@"
    done < <(readme_windows_lines)
  done
}

# A failure ends the run with its report, naming the running module by
# its file name, also where its ANSI path was refused; where the system
# names no module at all (the test build's hook), the program's own name.
case_failure_report() {
  local ctype dir exe module stamp hook
  while read -r ctype dir exe module stamp hook; do
    dir=$(fresh_run_directory "$dir")
    if [ "$hook" = - ]; then
      cp "$BUILT" "$dir/$exe"
    else
      cp "$TEST_BUILD" "$dir/$exe"
    fi
    use_locales "$ctype"
    printf 'earlier stamp' >"$dir/ZunDate.inc"
    ZUNDATE_HOOK=${hook#-} run at_year_10000 "$WINE_RUN" "$dir/$exe"
    [ "$status" -eq 1 ] || fail "$exe: exit status $status, expected 1"
    [ ! -s "$WORK/stdout" ] || fail "$exe: stdout not empty"
    # The report is in the OEM code page: 932's, or 850's, where the
    # module's name is ASCII.
    printf 'Exception EConvertError in module %s at ' "$module" |
      iconv -f UTF-8 -t CP932 >"$WORK/start"
    head -c "$(stat -c %s "$WORK/start")" "$WORK/stderr" | cmp -s - "$WORK/start" &&
      LC_ALL=C grep -qE "at [0-9A-F]{8}\.$(printf '\r')\$" <(head -n 1 "$WORK/stderr") &&
      [ "$(tail -n +2 "$WORK/stderr" | od -An -c | tr -d ' \n')" = 'Invalidargumenttodateencode.\r\n\r\n' ] ||
      fail "$exe in $dir: report is $(od -c "$WORK/stderr" | head -20)"
    if [ "$stamp" = emptied ]; then
      expect_emptied_stamp "$dir/ZunDate.inc" "$exe"
    else
      expect_bytes "$dir/ZunDate.inc" "earlier stamp"
    fi
  done <<'TABLE'
en_US.UTF-8 plain  zundate.exe zundate.exe emptied   -
ja_JP.UTF-8 表     表.exe      表.exe      emptied   -
ja_JP.UTF-8 plain  a¥b.exe     a?b.exe     untouched -
ja_JP.UTF-8 cut    zundate.exe zundate.exe untouched -
en_US.UTF-8 plain  other.exe   zundate.exe untouched module-path-w
TABLE
}

e2e_main "$@"
