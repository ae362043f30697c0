# End-to-end tests of the Linux executable.
# Usage: bash posix_test.sh ZUNDATE TEST_BUILD MEMFD_START LIMITED_START DYNAMIC CASE
#
# Every case runs ZUNDATE, the program that ships, except those that set
# the clock or stop the run at a file call: they run TEST_BUILD, the same
# object files linked with those calls redirected (test_build_hooks.c),
# and say so with use_test_build; the start by the loader runs DYNAMIC,
# the same linked dynamically. ZUNDATE_EMULATOR, when set, is the
# command that runs a program built for another machine; a case it cannot
# reach says why and is skipped (status 77).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/namespaces.sh"

setup() {
  BUILT=$(realpath "$1")
  TEST_BUILD=$(realpath "$2")
  MEMFD_START=$(realpath "$3")
  LIMITED_START=$(realpath "$4")
  DYNAMIC=$(realpath "$5")
  BIN=$WORK/project/tools
  mkdir -p "$BIN"
  chmod 755 "$WORK/project" "$BIN"
  cp "$BUILT" "$BIN/zundate"
  ZUNDATE=$BIN/zundate
  STAMP=$BIN/ZunDate.inc
}

# Runs the program at PATH (the emulator first, if any) with ARGUMENT...
program() { "${EMU[@]}" "$@"; }

# Seconds since the epoch of MOMENT in UTC, for the test build's clock.
epoch() { TZ=UTC date -d "$1" +%s; }

# Runs COMMAND... with the test build's clock stopped at MOMENT in UTC.
at() {
  local seconds
  seconds=$(epoch "$1")
  shift
  TZ=UTC ZUNDATE_CLOCK=$seconds "$@"
}

# A stopped clock at 09:05:03 on 7 March 2026.
at_0905() { at '2026-03-07 09:05:03' "$@"; }

# The program that ships asks for no loader and needs no library of the
# machine it runs on.
case_static_binary() {
  if [ "${ZUNDATE_EXPECT_STATIC:-1}" != 1 ]; then
    echo "skipped: the dynamic build (ZUNDATE_STATIC=OFF)"
    exit 77
  fi
  command -v readelf >/dev/null || fail "readelf is missing"
  LC_ALL=C readelf -lW "$BUILT" >"$WORK/headers" 2>&1 || fail "readelf: $(cat "$WORK/headers")"
  ! grep -q INTERP "$WORK/headers" ||
    fail "it asks for a loader: $(grep -A 1 INTERP "$WORK/headers")"
  LC_ALL=C readelf -dW "$BUILT" >"$WORK/dynamic" 2>&1
  ! grep -q NEEDED "$WORK/dynamic" || fail "it needs libraries: $(grep NEEDED "$WORK/dynamic")"
  # ... and is of the machine kind its preset names (ZUNDATE_EXPECT_MACHINE).
  local kind class machine flags
  LC_ALL=C readelf -hW "$BUILT" >"$WORK/header" 2>&1
  while read -r kind class machine flags; do
    [ "$kind" = "${ZUNDATE_EXPECT_MACHINE:-x86_64}" ] || continue
    grep -qE "Class: +$class$" "$WORK/header" && grep -qE "Machine: +$machine$" "$WORK/header" &&
      { [ "$flags" = - ] || grep -qE "Flags: .*$flags" "$WORK/header"; } ||
      fail "not a $kind program: $(grep -E 'Class|Machine|Flags' "$WORK/header")"
    return 0
  done <<'TABLE'
x86_64   ELF64  Advanced.Micro.Devices.X86-64  -
aarch64  ELF64  AArch64                        -
arm      ELF32  ARM                            Version5.EABI
i386     ELF32  Intel.80386                    -
TABLE
  fail "no row for ${ZUNDATE_EXPECT_MACHINE:-x86_64}"
}

case_exact_bytes() {
  use_test_build
  run at_0905 program "$ZUNDATE"
  expect_silent_success
  expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
  [ "$(stat -c %s "$STAMP")" -eq 86 ] || fail "stamp is not 86 bytes"
}

# The edges of the date, and those of a 32-bit time: its last second,
# the one after (2038-01-19 03:14:08 UTC) and the end of an unsigned one.
case_date_edges() {
  use_test_build
  local moment date time
  while IFS='|' read -r moment date time; do
    run at "$moment" program "$ZUNDATE"
    expect_silent_success
    expect_stamp "$STAMP" "$date" "$time"
  done <<'TABLE'
2026-01-05 00:00:00|01 05 2026|'00:00:00'
2026-11-30 13:07:09|11 30 2026|'13:07:09'
2026-03-09 14:05:30|03 09 2026|'14:05:30'
2028-02-29 12:00:00|02 29 2028|'12:00:00'
2038-01-19 03:14:07|01 19 2038|'03:14:07'
2038-01-19 03:14:08|01 19 2038|'03:14:08'
2106-02-07 06:28:16|02 07 2106|'06:28:16'
0001-01-01 00:00:00|01 01 0001|'00:00:00'
9999-12-31 23:59:59|12 31 9999|'23:59:59'
TABLE
}

case_clock() {
  expect_run_stamps_now "$STAMP" ":" program "$ZUNDATE"
}

case_midnight_between_readings() {
  use_test_build
  # Every clock reading is one second later than the one before.
  TZ=UTC ZUNDATE_CLOCK="$(epoch '2026-12-31 23:59:59'),1" run program "$ZUNDATE"
  expect_silent_success
  expect_stamp "$STAMP" "12 31 2026" "'00:00:00'"
}

case_arguments_ignored() {
  cd "$WORK" || fail "no directory"
  expect_run_stamps_now "$STAMP" ":" program "$ZUNDATE" --help -o elsewhere.inc "$WORK"
  [ ! -e elsewhere.inc ] && [ ! -e "$WORK/ZunDate.inc" ] || fail "an argument was used"
}

case_other_current_directory() {
  mkdir "$WORK/elsewhere"
  cd "$WORK/elsewhere" || fail "no directory"
  expect_run_stamps_now "$STAMP" ":" program ../project/tools/zundate
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "wrote into the current directory"
  rm "$STAMP"
  if [ ${#EMU[@]} -eq 0 ]; then
    PATH=$BIN:$PATH expect_run_stamps_now "$STAMP" ":" zundate
  else
    PATH=$BIN:$PATH expect_run_stamps_now "$STAMP" ":" bash -c 'exec "$@" "$(command -v zundate)"' _ "${EMU[@]}"
  fi
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "wrote into the current directory"
}

# The stamp lands beside the file a symbolic link points to.
case_symbolic_link() {
  mkdir "$WORK/bin"
  ln -s "$ZUNDATE" "$WORK/bin/zundate"
  expect_run_stamps_now "$STAMP" ":" program "$WORK/bin/zundate"
  [ ! -e "$WORK/bin/ZunDate.inc" ] || fail "a stamp beside the link"
}

case_longer_stamp_replaced() {
  head -c 1000 /dev/zero | tr '\0' 'x' >"$STAMP"
  expect_run_stamps_now "$STAMP" ":" program "$ZUNDATE"
}

case_locale_separators() {
  use_test_build
  local name charmap t_fmt time size
  while read -r name charmap t_fmt time size; do
    make_locale "$name" "$charmap" "$t_fmt"
    LOCPATH=$WORK/locales LC_ALL=$name run at '2026-03-07 13:07:09' program "$ZUNDATE"
    expect_silent_success
    expect_stamp "$STAMP" "03 07 2026" "$(printf '%b' "$time")"
    [ "$(stat -c %s "$STAMP")" -eq "$size" ] || fail "$name: not $size bytes"
  done <<'TABLE'
dot       UTF-8      %H.%M.%S              '13.07.09'          86
none      UTF-8      %H%M%S                '130709'            84
quote     UTF-8      %H<U0027>%M<U0027>%S  '13''07''09'        88
middot    ISO-8859-1 %H<U00B7>%M<U00B7>%S  '13\xb707\xb709'    86
tab       UTF-8      %H<U0009>%M<U0009>%S  '13'#9'07'#9'09'    92
long      UTF-8      %H<U0020>h<U0020>%M   '13:07:09'          86
twelve    UTF-8      %I:%M:%S<U0020>%p     '13:07:09'          86
ampm      UTF-8      %r                    '13:07:09'          86
TABLE
}

case_unset_locale_is_colon() {
  LC_ALL= LANG=no_SUCH.locale expect_run_stamps_now "$STAMP" ":" program "$ZUNDATE"
}

# Run as_nobody (lib.sh): root may write where the user may not.
case_read_only_stamp() {
  printf 'earlier stamp' >"$STAMP"
  [ "$(id -u)" -ne 0 ] || chown 65534:65534 "$BIN" "$STAMP"
  chmod 444 "$STAMP"
  run as_nobody "${EMU[@]}" "$ZUNDATE"
  expect_silent_success
  expect_bytes "$STAMP" "earlier stamp"
  # The same user can write the stamp once the file allows it.
  chmod 644 "$STAMP"
  run as_nobody "${EMU[@]}" "$ZUNDATE"
  expect_silent_success
  grep -q CompileTime "$STAMP" || fail "nobody could not write the stamp at all"
}

case_read_only_directory() {
  chmod 555 "$BIN"
  run as_nobody "${EMU[@]}" "$ZUNDATE"
  chmod 755 "$BIN"
  expect_silent_success
  [ ! -e "$STAMP" ] || fail "a stamp appeared in a read-only directory"
}

case_own_directory_by_relative_path() {
  cp "$ZUNDATE" "$WORK/zundate"
  cd "$WORK" || fail "no directory"
  expect_run_stamps_now "$WORK/ZunDate.inc" ":" program ./zundate
}

# The executable's directory is gone by the time it runs: nothing is
# written, in particular not into the current directory.
case_missing_directory() {
  mkdir "$WORK/gone"
  cp "$ZUNDATE" "$WORK/gone/zundate"
  exec 3<"$WORK/gone/zundate"
  rm -r "$WORK/gone"
  cd "$WORK" || fail "no directory"
  run program /proc/self/fd/3
  exec 3<&-
  expect_silent_success
  [ -z "$(find "$WORK" -name ZunDate.inc)" ] || fail "a stamp was written"
}

# Started from a copy in memory, the program has no directory: nothing is
# written, neither at the root nor in the current directory.
case_memory_file_start() {
  native_only "the emulator runs programs from files only"
  [ ! -e /ZunDate.inc ] || fail "/ZunDate.inc is there already: remove it first"
  mkdir "$WORK/current"
  cd "$WORK/current" || fail "no directory"
  run "$MEMFD_START" "$ZUNDATE"
  expect_silent_success
  [ ! -e /ZunDate.inc ] || { rm -f /ZunDate.inc; fail "wrote /ZunDate.inc"; }
  [ -z "$(find "$WORK" -name ZunDate.inc)" ] || fail "a stamp was written"
}

# A real directory whose name starts as a memory file's does ("/memfd:")
# is a directory like any other: the stamp lands beside the program.
case_directory_named_like_a_memory_file() {
  native_only "the root holds no emulator"
  static_only
  needs_root "it runs the program in a root of its own"
  local root=$WORK/root
  mkdir -p "$root/memfd:tools" "$root/proc"
  cp "$ZUNDATE" "$root/memfd:tools/zundate"
  expect_run_stamps_now "$root/memfd:tools/ZunDate.inc" ":" in_root "$root" /memfd:tools/zundate
}

# A size limit (ulimit -f) makes the write fail like a full disk: the
# stamp is left empty, and the build goes on.
case_file_size_limit() {
  printf 'earlier stamp' >"$STAMP"
  run prlimit --fsize=0 "${EMU[@]}" "$ZUNDATE"
  expect_silent_success
  expect_emptied_stamp "$STAMP"
}

# A write that writes nothing of the stamp, and says no error, is a
# failed write: the stamp is left empty, at once.
case_write_that_writes_nothing() {
  use_test_build
  printf 'earlier stamp' >"$STAMP"
  ZUNDATE_HOOK=write-nothing run timeout 10 "${EMU[@]}" "$ZUNDATE"
  expect_silent_success
  expect_emptied_stamp "$STAMP"
}

# The report of a failure that ends the run: exit status 1, nothing on
# stdout, the report REPORT (an extended regular expression over the
# bytes as `od -c` shows them, blanks removed) on stderr, and the stamp
# emptied, or with "no-stamp" second, no stamp anywhere.
expect_failure_report() {
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  [ ! -s "$WORK/stdout" ] || fail "stdout not empty"
  od -An -c "$WORK/stderr" | tr -d ' \n' | grep -qxE "$1" ||
    fail "report is: $(od -c "$WORK/stderr" | head -5)"
  if [ "${2-}" = no-stamp ]; then
    [ -z "$(find "$WORK" -name ZunDate.inc)" ] || fail "a stamp was written"
  else
    expect_emptied_stamp "$STAMP"
  fi
}

CONVERT_REPORT='ExceptionEConvertErrorinmodulezundateat[0-9A-F]{8}\.\\r\\nInvalidargumenttodateencode\.\\r\\n\\r\\n'
MEMORY_REPORT='ExceptionEOutOfMemoryinmodulezundateat[0-9A-F]{8}\.\\r\\nOutofmemory\.\\r\\n\\r\\n'

case_year_the_date_cannot_hold() {
  use_test_build
  printf 'earlier stamp' >"$STAMP"
  TZ=UTC ZUNDATE_CLOCK=253402300800 run program "$ZUNDATE"
  expect_failure_report "$CONVERT_REPORT"
}

# The report into a pipe whose reader has gone: the run still ends with
# its status, 1. (SIGPIPE as a build tool leaves it, not ignored.)
case_report_into_a_closed_pipe() {
  use_test_build
  printf 'earlier stamp' >"$STAMP"
  local result=$WORK/status
  { sleep 0.2
    TZ=UTC ZUNDATE_CLOCK=253402300800 env --default-signal=PIPE "${EMU[@]}" "$ZUNDATE" 2>&1 >/dev/null
    echo $? >"$result"
  } | true
  [ "$(cat "$result")" = 1 ] || fail "exit status $(cat "$result"), expected 1"
  expect_emptied_stamp "$STAMP"
}

# Makes in ROOT what a system keeps for the C library's time settings: a
# locale archive holding fi_FI.UTF-8 only, two zones, a zone of 16000
# transitions (over 128 KiB, which the C library maps apart), the alias
# table, and an /etc/localtime that names no file.
make_time_settings_root() {
  local root=$1 locales=$2 months=(Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec) i
  mkdir -p "$root/usr/lib/locale" "$root/usr/share/zoneinfo/Europe" \
    "$root/usr/share/zoneinfo/Asia" "$root/usr/share/locale" "$root/etc" \
    "$root/locales" "$root/short" "$root/big"
  # fi_FI.UTF-8 in the archive, or, in a root with no archive, as a
  # directory of /usr/lib/locale; and in directories for LOCPATH, by its
  # name and by the shortest name the C library falls back to.
  if [ "$locales" = archive ]; then
    localedef --prefix="$root" -i fi_FI -f UTF-8 fi_FI.UTF-8 >/dev/null 2>&1
    [ -s "$root/usr/lib/locale/locale-archive" ] || fail "localedef made no archive"
  else
    localedef -i fi_FI -f UTF-8 "$root/usr/lib/locale/fi_FI.utf8" >/dev/null 2>&1
    [ -s "$root/usr/lib/locale/fi_FI.utf8/LC_TIME" ] || fail "localedef made no directory"
  fi
  localedef -i fi_FI -f UTF-8 "$root/locales/fi_FI.UTF-8" >/dev/null 2>&1
  localedef -i fi_FI -f UTF-8 "$root/short/fi" >/dev/null 2>&1
  [ -s "$root/locales/fi_FI.UTF-8/LC_TIME" ] && [ -s "$root/short/fi/LC_TIME" ] ||
    fail "localedef made no LOCPATH locales"
  # ... and a locale whose LC_TIME file is large, for the room beside the
  # archive: long names, and a hundred alternative digits (localedef takes
  # no name much longer than these).
  local long key count
  long=$(printf 'x%.0s' $(seq 50))
  {
    printf 'comment_char %%\nescape_char /\nLC_TIME\n'
    for key in abday:7 day:7 abmon:12 mon:12 alt_digits:100; do
      printf '%s "%s"' "${key%:*}" "$long"
      for ((count = 1; count < ${key#*:}; count++)); do printf ';/\n"%s"' "$long"; done
      echo
    done
    printf 'd_t_fmt "%%a %%d %%b %%Y %%T"\nd_fmt "%%d.%%m.%%Y"\nt_fmt "%%H.%%M.%%S"\n'
    printf 'am_pm "AM";"PM"\nt_fmt_ampm "%%I:%%M:%%S %%p"\nEND LC_TIME\n'
  } >"$WORK/big.src"
  localedef -c -i "$WORK/big.src" -f UTF-8 "$root/big/big" >/dev/null 2>&1
  [ "$(stat -c %s "$root/big/big/LC_TIME")" -gt 32768 ] || fail "the big LC_TIME is small"
  cp /usr/share/zoneinfo/Europe/Helsinki "$root/usr/share/zoneinfo/Europe/"
  cp /usr/share/zoneinfo/Asia/Tokyo "$root/usr/share/zoneinfo/Asia/"
  [ ! -e /usr/share/locale/locale.alias ] || cp -L /usr/share/locale/locale.alias "$root/usr/share/locale/"
  {
    echo "Zone Big/Zone 0:00 - LMT 1900"
    for ((i = 0; i < 16000; i++)); do
      echo "  $((1 + i % 2)):00 - T$((1 + i % 2))X $((1901 + i / 336)) ${months[i / 28 % 12]} $((1 + i % 28))"
    done
    echo "  3:00 - CCC"
  } >"$WORK/big.zi"
  zic -d "$root/usr/share/zoneinfo" "$WORK/big.zi" || fail "zic made no zone"
  [ "$(stat -c %s "$root/usr/share/zoneinfo/Big/Zone")" -gt 131072 ] || fail "the big zone is small"
  ln -s /usr/share/zoneinfo/Nowhere "$root/etc/localtime"
}

# Under an address space or data limit, with any locale and zone setting,
# present or missing, a run writes the stamp an unlimited run writes, or
# ends in the report with an empty stamp only where memory kept a setting
# from loading: never for a setting that loads nothing, and for one that
# does only below every limit at which it stamps. (A run the kernel ends
# before main has begun no stamp.)
case_memory_limits() {
  native_only "the limit would be the emulator's"
  static_only
  needs_root "it runs the program in roots of its own"
  local locales root archive_kib
  # Two roots: fi_FI.UTF-8 in the locale archive, and in a directory of
  # /usr/lib/locale with no archive at all.
  for locales in archive dirs; do
    root=$WORK/root-$locales
    mkdir -p "$root/tools" "$root/proc"
    cp "$ZUNDATE" "$root/tools/zundate"
    cp "$LIMITED_START" "$root/limited_start"
    make_time_settings_root "$root" "$locales"
  done
  archive_kib=$(($(stat -c %s "$WORK/root-archive/usr/lib/locale/locale-archive") / 1024))
  # The settings: the root, whether a report may come (where a locale
  # other than C or POSIX is named, or a zone may run short), the zone
  # date(1) shows, the separator, and the variables (LC_ALL before
  # LC_TIME before LANG, an empty LOCPATH as none). The fallback rows are
  # found by names the C library derives: fi_FI.UTF-8@euro, and a
  # directory "fi" for fi_FI.UTF-8.
  cat >"$WORK/settings" <<'TABLE'
fi_FI      archive yes Europe/Helsinki  .  LC_ALL=fi_FI.UTF-8 TZ=Europe/Helsinki
missing    archive yes Asia/Tokyo       :  LANG=en_US.UTF-8 TZ=Asia/Tokyo
c_zone     archive yes Asia/Tokyo       :  LC_ALL=C TZ=Asia/Tokyo
no_zone    archive no  UTC              :  LC_ALL=C TZ=Nowhere/City
posix_tz   archive no  <+0545>-5:45     :  LC_ALL=POSIX LANG=fi_FI.UTF-8 TZ=<+0545>-5:45
posix_fi   archive yes <+0545>-5:45     .  LOCPATH= LC_ALL=fi_FI.UTF-8 TZ=<+0545>-5:45
dangling   archive no  UTC              :  LC_ALL=C LC_TIME=fi_FI.UTF-8
big_zone   archive yes big              :  LC_ALL=C TZ=/usr/share/zoneinfo/Big/Zone
locpath    archive yes <+0545>-5:45     .  LOCPATH=/locales LC_TIME=fi_FI.UTF-8 TZ=<+0545>-5:45
modifier   archive yes <+0545>-5:45     .  LOCPATH=/locales LC_ALL=fi_FI.UTF-8@euro TZ=<+0545>-5:45
short      archive yes <+0545>-5:45     .  LOCPATH=/short LC_ALL=fi_FI.UTF-8 TZ=<+0545>-5:45
big_time   archive yes <+0545>-5:45     .  LOCPATH=/big LC_ALL=big TZ=<+0545>-5:45
directory  dirs    yes <+0545>-5:45     .  LC_ALL=fi_FI.UTF-8 TZ=<+0545>-5:45
dir_modifier dirs  yes <+0545>-5:45     .  LANG=fi_FI.utf8@x TZ=<+0545>-5:45
dir_missing  dirs  yes <+0545>-5:45     :  LANG=de_DE.UTF-8 TZ=<+0545>-5:45
TABLE
  # The limits: unlimited first, page by page where the program starts,
  # then by 64 KiB past twice the archive (a 32-bit C library maps a
  # locale's data apart from a first window of the archive); data page by
  # page over the heap.
  {
    echo "none 0"
    for kib in $(seq 1000 4 1400) $(seq 1464 64 $((2 * archive_kib + 2048))); do echo "as $kib"; done
    for kib in $(seq 0 4 400) $(seq 432 32 2600); do echo "data $kib"; done
  } >"$WORK/limits"
  # Each run of a root's rows in that root: its status, the moment around
  # it in the row's zone (by bash itself, from the precise clock), its
  # stamp and its output, under $WORK/runs.
  cat >"$WORK/sweep.sh" <<'SWEEP'
set -u
work=$1 locales=$2 chroot=$(command -v chroot)
mkdir -p "$work/runs"
while read -r name root _ zone _ settings; do
  [ "$root" = "$locales" ] || continue
  [ "$zone" = big ] && zone=/proc/usr/share/zoneinfo/Big/Zone
  while read -r kind kib; do
    out=$work/runs/$name.$kind.$kib
    rm -f /proc/tools/ZunDate.inc
    TZ=$zone printf '%(%Y %m %d %H:%M:%S)T\n' "${EPOCHREALTIME%.*}" >"$out.before"
    # shellcheck disable=SC2086
    env -i $settings "$chroot" /proc /limited_start "$kind" "$kib" /tools/zundate \
      >"$out.stdout" 2>"$out.stderr" </dev/null
    echo $? >"$out.status"
    TZ=$zone printf '%(%Y %m %d %H:%M:%S)T\n' "${EPOCHREALTIME%.*}" >"$out.after"
    [ ! -e /proc/tools/ZunDate.inc ] || cp /proc/tools/ZunDate.inc "$out.inc"
  done <"$work/limits"
done <"$work/settings"
SWEEP
  for locales in archive dirs; do
    with_root "$WORK/root-$locales" bash "$WORK/sweep.sh" "$WORK" "$locales" ||
      fail "the sweep did not run in the $locales root"
  done
  local name may zone sep kind kib out status stamped reported
  while read -r name _ may zone sep _; do
    [ "$zone" != big ] || zone=$WORK/root-archive/usr/share/zoneinfo/Big/Zone
    for kind in none as data; do
      echo "checking $name under $kind limits"
      # The limits of this row and kind, highest first: below the first
      # that reported, none may stamp.
      stamped="" reported=""
      while read -r kib; do
        out=$WORK/runs/$name.$kind.$kib
        status=$(cat "$out.status")
        case $status in
          0)
            [ ! -s "$out.stdout" ] && [ ! -s "$out.stderr" ] ||
              fail "$name, $kind $kib KiB: output: $(cat "$out.stdout" "$out.stderr")"
            expect_stamp_of_now "$out.inc" "$sep" "$(cat "$out.before")" "$(cat "$out.after")"
            [ -z "$reported" ] || fail "$name, $kind $kib KiB: stamped, though $reported KiB reported"
            stamped=$kib ;;
          1)
            [ "$may" = yes ] || fail "$name, $kind $kib KiB: a report, for a setting that loads nothing"
            reported=${reported:-$kib}
            od -An -c "$out.stderr" | tr -d ' \n' | grep -qxE "$MEMORY_REPORT" ||
              fail "$name, $kind $kib KiB: report is $(od -c "$out.stderr" | head -5)"
            expect_emptied_stamp "$out.inc" "$name, $kind $kib KiB" ;;
          *)
            [ ! -e "$out.inc" ] || fail "$name, $kind $kib KiB: status $status left a stamp" ;;
        esac
      done < <(awk -v k="$kind" '$1 == k { print $2 }' "$WORK/limits" | sort -rn)
      [ -n "$stamped" ] || fail "$name: no run stamped under $kind limits"
      echo "$name $kind: reports up to ${reported:-no} KiB" >>"$WORK/bands"
    done
  done <"$WORK/settings"
  cat "$WORK/bands"
  # The sweep reaches the band where the archive does not fit.
  grep -qx 1 "$WORK"/runs/fi_FI.as.*.status || fail "no limit kept fi_FI.UTF-8 from loading"
}

# Starts 12 runs together under the hooks HOOKS (the test build's), whose
# stamps differ in length: no separator, ":" and a tab, taking turns. Each
# run waits at a gate for its line, so that they start together, and
# holds its trim back, so that without a lock they would all write before
# any of them trims.
run_together() {
  local hooks=$1 names=(none colon tab) i pids=()
  rm -f "$WORK/gate" "$WORK"/out.*
  mkfifo "$WORK/gate"
  exec 5<>"$WORK/gate"
  for i in $(seq 12); do
    (read -r _ <"$WORK/gate"
     exec env ZUNDATE_HOOK="slow-trim,$hooks" LOCPATH="$WORK/locales" \
       LC_ALL=${names[$((i % 3))]} "${EMU[@]}" "$ZUNDATE") >"$WORK/out.$i" 2>&1 &
    pids+=($!)
  done
  printf '\n%.0s' "${pids[@]}" >&5
  for i in "${pids[@]}"; do wait "$i" || fail "$hooks: a run ended with status $?"; done
  exec 5>&-
  ! cat "$WORK"/out.* | grep -q . || fail "$hooks: a run wrote output"
}

# STAMP is one whole stamp of the three run_together starts.
expect_whole_stamp_of_a_run() {
  local time sep
  time=$(stamp_literal "$STAMP" 4)
  for sep in "" ":" "'#9'"; do
    [[ "$time" =~ ^[0-2][0-9]"$sep"[0-5][0-9]"$sep"[0-5][0-9]$ ]] || continue
    stamp_bytes "$(stamp_literal "$STAMP" 3)" "'$time'" | cmp -s - "$STAMP" && return 0
  done
  fail "$1: no whole stamp: $(od -c "$STAMP")"
}

# Runs whose stamps differ in length, started together, leave one whole
# stamp: by flock, or by a POSIX record lock where the file system has no
# flock. Where it has no lock at all, the limit the README states: a run's
# stamp whole up to the shortest stamp's length, 84 bytes, then the rest
# of it, of another, or NUL bytes, up to a run's length.
case_concurrent_runs() {
  use_test_build
  make_locale none UTF-8 %H%M%S
  make_locale colon UTF-8 %H:%M:%S
  make_locale tab UTF-8 '%H<U0009>%M<U0009>%S'
  local hooks expected length start time_start
  start=$(printf "{- ZunDate.inc -}\r\nconst\r\n  CompileDate = '")
  # The first 11 bytes of a time literal: ":", none or a tab between.
  time_start="('[0-9]{2}:[0-9]{2}:[0-9]{2}';|'[0-9]{6}';\\\\r\\\\n|'[0-9]{2}'#9'[0-9]{2}'#)"
  while read -r hooks expected; do
    run_together "$hooks"
    if [ "$expected" = whole ]; then
      expect_whole_stamp_of_a_run "$hooks"
      continue
    fi
    length=$(stat -c %s "$STAMP")
    [[ " 84 86 92 " == *" $length "* ]] || fail "$hooks: a stamp of $length bytes"
    # Bytes 43 to 83 as od shows them, blanks removed: the date, then the
    # time literal up to where the shortest stamp (no separator) ends.
    printf '%s' "$start" | cmp -s -n 43 - "$STAMP" &&
      tail -c +44 "$STAMP" | head -c 41 | od -An -c | tr -d ' \n' |
      grep -qxE "[0-9]{8}';\\\\r\\\\nCompileTime=$time_start" ||
      fail "$hooks: no whole stamp at the start: $(od -c "$STAMP")"
  done <<'TABLE'
-                        whole
flock:37                 whole
flock:95,fcntl-lock:37   unlocked
TABLE
}

# Another process holds the stamp's lock: the run writes nothing.
case_held_lock() {
  printf 'earlier stamp' >"$STAMP"
  run flock "$STAMP" "${EMU[@]}" "$ZUNDATE"
  expect_silent_success
  expect_bytes "$STAMP" "earlier stamp"
}

# Only a lock held elsewhere keeps the run from writing: a flock, or where
# the file system has no flock, a POSIX record lock. A file system that has
# no locks to give at all gets its stamp.
case_lock_failures() {
  use_test_build
  local hooks holder expected
  while read -r hooks holder expected; do
    printf 'earlier stamp' >"$STAMP"
    case $holder in
      -) ZUNDATE_HOOK=$hooks run at_0905 program "$ZUNDATE" ;;
      record)
        command -v python3 >/dev/null || fail "python3 is missing"
        ZUNDATE_HOOK=$hooks run python3 -c '
import fcntl, os, subprocess, sys
with open(sys.argv[1], "r+") as stamp:
    fcntl.lockf(stamp, fcntl.LOCK_EX)
    sys.exit(subprocess.run(sys.argv[2:]).returncode)' "$STAMP" \
          env TZ=UTC ZUNDATE_CLOCK="$(epoch '2026-03-07 09:05:03')" "${EMU[@]}" "$ZUNDATE" ;;
    esac
    expect_silent_success
    if [ "$expected" = stamp ]; then
      expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
    else
      expect_bytes "$STAMP" "earlier stamp"
    fi
  done <<'TABLE'
flock:37                   -       stamp
flock:95                   -       stamp
flock:38                   -       stamp
flock:11                   -       earlier
flock:37                   record  earlier
flock:95                   record  earlier
flock:37,fcntl-lock:37     -       stamp
flock:38,fcntl-lock:95     -       stamp
flock:37,fcntl-lock:11     -       earlier
TABLE
}

# Where /proc/self/exe cannot be read, the path the program was started
# by is its own; where it is too long to read, there is no stamp path.
case_executable_path_unreadable() {
  use_test_build
  mkdir "$WORK/current"
  cd "$WORK/current" || fail "no directory"
  local errno name by expected
  while read -r errno name by expected; do
    rm -f "$STAMP"
    if [ "$by" = relative ]; then
      by=../project/tools/zundate
    else
      by=$ZUNDATE
    fi
    ZUNDATE_HOOK="readlink:$errno" run at_0905 program "$by"
    expect_silent_success
    [ -z "$(ls -A "$WORK/current")" ] || fail "$name: wrote into the current directory"
    if [ "$expected" = beside ]; then
      expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
    else
      [ ! -e "$STAMP" ] || fail "$name: a stamp was written"
    fi
  done <<'TABLE'
13  EACCES        relative  beside
2   ENOENT        absolute  beside
36  ENAMETOOLONG  absolute  nowhere
TABLE
}

# Without /proc, the stamp lands where it does with /proc: beside the
# program itself, also when it was started through a symbolic link (by
# its path, a relative one, or found on PATH), and nowhere when the path
# it was started by is another file's (a script it interprets).
case_proc_hidden() {
  needs_root "it hides /proc in a mount namespace"
  command -v unshare >/dev/null || fail "unshare is missing"
  mkdir "$WORK/current" "$WORK/bin"
  cd "$WORK/current" || fail "no directory"
  ln -s "$ZUNDATE" "$WORK/bin/link"
  ln -s ../project/tools/zundate "$WORK/bin/relative-link"
  # By a relative path, from $WORK/current: a #! line ends its path at a
  # space, and $WORK may have one.
  printf '#!../project/tools/zundate\n' >"$WORK/bin/script"
  # ... and one longer than the program's ELF and program headers, which
  # only a comparison of those bytes tells from the program.
  { printf '#!../project/tools/zundate\n'; head -c 8192 /dev/zero | tr '\0' '#'; } >"$WORK/bin/long-script"
  chmod +x "$WORK/bin/script" "$WORK/bin/long-script"
  local how by where
  while read -r how by where; do
    rm -f "$STAMP"
    case $how in
      path)
        if [ ${#EMU[@]} -eq 0 ]; then
          PATH=$WORK/bin:$PATH run without_proc "$by"
        else
          PATH=$WORK/bin:$PATH run without_proc bash -c 'exec "$@" "$(command -v "$0")"' "$by" "${EMU[@]}"
        fi ;;
      script)
        [ ${#EMU[@]} -eq 0 ] || continue  # the kernel runs no foreign interpreter
        run without_proc "$WORK/bin/$by" ;;
      *)
        [ "$by" = PROGRAM ] && by=$ZUNDATE
        run without_proc "${EMU[@]}" "${by/#bin\//$WORK/bin/}" ;;
    esac
    expect_silent_success
    [ -z "$(ls -A "$WORK/current")" ] || fail "$how: wrote into the current directory"
    [ -z "$(find "$WORK/bin" -name ZunDate.inc)" ] || fail "$how: a stamp beside $by"
    if [ "$where" = beside ]; then
      grep -q CompileTime "$STAMP" || fail "$how: no stamp beside the program"
    else
      [ ! -e "$STAMP" ] || fail "$how: a stamp beside the program"
    fi
  done <<'TABLE'
relative       ../project/tools/zundate  beside
absolute       PROGRAM                   beside
link           bin/link                  beside
relative-link  bin/relative-link         beside
path           link                      beside
script         script                    nowhere
script         long-script               nowhere
TABLE
}

# Started by its loader by hand (ld.so PROGRAM), the dynamic program's
# stamp lands beside it, never beside the loader.
case_started_by_its_loader() {
  native_only "the loader is this machine's"
  local loader
  loader=$(LC_ALL=C readelf -lW "$DYNAMIC" | sed -n 's/.*Requesting program interpreter: \(.*\)]$/\1/p')
  [ -n "$loader" ] || fail "no loader named in $DYNAMIC"
  # A copy of the loader, so that a stamp beside it lands in $WORK.
  mkdir "$WORK/lib"
  cp "$loader" "$WORK/lib/loader"
  cp "$DYNAMIC" "$ZUNDATE"
  mkdir "$WORK/current"
  cd "$WORK/current" || fail "no directory"
  local by
  for by in ../project/tools/zundate "$ZUNDATE"; do
    rm -f "$STAMP"
    expect_run_stamps_now "$STAMP" ":" "$WORK/lib/loader" "$by"
    [ ! -e "$WORK/lib/ZunDate.inc" ] || fail "$by: a stamp beside the loader"
    [ -z "$(ls -A "$WORK/current")" ] || fail "$by: wrote into the current directory"
  done
}

# Skipped for the dynamic build, which needs its loader and libraries in
# an empty root.
static_only() {
  if LC_ALL=C readelf -lW "$BUILT" | grep -q INTERP; then
    echo "skipped: the dynamic build needs its loader and libraries in the root"
    exit 77
  fi
}

# A root holding nothing but the program and /proc: a whole stamp with
# ":". With a locale and a zone put there, it follows them.
case_empty_root() {
  native_only "the empty root holds no emulator"
  static_only
  needs_root "it runs the program in a root of its own"
  local root=$WORK/root
  mkdir -p "$root/tools" "$root/proc" "$root/zones"
  cp "$ZUNDATE" "$root/tools/zundate"
  expect_run_stamps_now "$root/tools/ZunDate.inc" ":" in_root "$root" /tools/zundate
  [ "$(cat "$root.files")" = "$(printf './tools/ZunDate.inc\n./tools/zundate')" ] ||
    fail "wrote more than the stamp: $(cat "$root.files")"
  make_locale dot UTF-8 %H.%M.%S
  cp -r "$WORK/locales" "$root/locales"
  cp /usr/share/zoneinfo/Asia/Tokyo "$root/zones/Tokyo"
  local before after
  before=$(TZ=Asia/Tokyo now)
  run in_root "$root" /tools/zundate TZ=/zones/Tokyo LOCPATH=/locales LC_ALL=dot
  after=$(TZ=Asia/Tokyo now)
  expect_silent_success
  expect_stamp_of_now "$root/tools/ZunDate.inc" "." "$before" "$after"
}

# A build tool may start its steps with standard streams closed: the stamp
# must not take their place, and a report must not land in it.
case_closed_standard_streams() {
  use_test_build
  # The moments as seconds since the epoch, in UTC: 7 March 2026 09:05:03,
  # and 2 January 10000, a year the date cannot hold.
  local closing moment expected
  while read -r closing moment expected; do
    closing=${closing//_/ }
    printf 'earlier stamp' >"$STAMP"
    status=0
    TZ=UTC ZUNDATE_CLOCK=$moment \
      bash -c "exec \"\$@\" $closing" _ "${EMU[@]}" "$ZUNDATE" || status=$?
    if [ "$expected" = stamp ]; then
      [ "$status" -eq 0 ] || fail "$closing: exit status $status"
      expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
    else
      [ "$status" -eq 1 ] || fail "$closing: exit status $status, expected 1"
      expect_emptied_stamp "$STAMP" "$closing"
    fi
  done <<'TABLE'
2>&-               1772874303    stamp
<&-_>&-_2>&-       1772874303    stamp
2>&-               253402387200  empty
<&-_>&-_2>&-       253402387200  empty
TABLE
}

# Anything at the stamp's name but a regular file is left alone at once.
case_special_file_at_stamp() {
  mkfifo "$STAMP"
  run timeout 10 "${EMU[@]}" "$ZUNDATE"
  expect_silent_success
  exec 3<>"$STAMP"  # now with a reader and a writer
  run timeout 10 "${EMU[@]}" "$ZUNDATE"
  expect_silent_success
  local byte=""
  read -r -t 0.1 -n 1 byte <&3 || true
  exec 3<&-
  [ -z "$byte" ] || fail "something was written into the FIFO"
  [ -p "$STAMP" ] || fail "the FIFO was replaced"
  rm "$STAMP"
  mkdir "$STAMP"
  run timeout 10 "${EMU[@]}" "$ZUNDATE"
  expect_silent_success
  [ -d "$STAMP" ] && [ -z "$(ls -A "$STAMP")" ] || fail "the directory changed"
}

# Makes the directories under $WORK/deep for an executable path of LENGTH
# bytes, copies zundate there, and runs it from a directory half way down
# (no path from elsewhere is short enough to run it by).
run_at_path_length() {
  local length=$1 dir=$WORK/deep
  mkdir "$dir"
  local left=$((length - ${#dir} - 8))  # 8: "/zundate"
  local parts=() part
  while [ "$left" -gt 0 ]; do
    part=$((left > 201 ? 200 : left - 1))
    [ "$((left - part - 1))" -eq 1 ] && part=$((part - 1))  # no empty part
    parts+=("$(printf "%${part}s" "" | tr ' ' d)")
    left=$((left - part - 1))
  done
  local half=$((${#parts[@]} / 2)) i rest=""
  for ((i = half; i < ${#parts[@]}; i++)); do rest+=${parts[$i]}/; done
  (
    cd "$dir" || exit 1
    for ((i = 0; i < ${#parts[@]}; i++)); do mkdir "${parts[$i]}" && cd "${parts[$i]}" || exit 1; done
    cp "$ZUNDATE" zundate
    [ "$(($(pwd | wc -c) + 7))" -eq "$length" ] || echo "made a path of $(($(pwd | wc -c) + 7)) bytes" >&2
  ) || fail "cannot make a path of $length bytes"
  cd "$dir" || fail "no directory"
  for ((i = 0; i < half; i++)); do cd "${parts[$i]}" || fail "no directory"; done
  run program "./${rest}zundate"
  cd "$WORK" || fail "no directory"
}

# Linux reports no executable path of 4096 bytes or more: such a path does
# not fit, like a stamp path over 4095 bytes, and nothing is written.
case_long_executable_paths() {
  local length where found
  while read -r length where; do
    rm -rf "$WORK/deep"
    run_at_path_length "$length"
    expect_silent_success
    found=$(find "$WORK" -name ZunDate.inc -printf '%h\n')
    if [ "$where" = beside ]; then
      [ -n "$found" ] && [ "$found" = "$(find "$WORK/deep" -name zundate -printf '%h\n')" ] ||
        fail "$length bytes: no stamp beside the executable alone"
    else
      [ -z "$found" ] || fail "$length bytes: a stamp was written"
    fi
  done <<'TABLE'
4091 beside
4092 nowhere
4095 nowhere
4096 nowhere
6000 nowhere
TABLE
}

# A failure report names the module also where its path is too long for
# the kernel to report; there is no stamp to empty.
case_report_from_a_long_path() {
  use_test_build
  TZ=UTC ZUNDATE_CLOCK=253402300800 run_at_path_length 6000
  expect_failure_report "$CONVERT_REPORT" no-stamp
}

# Runs COMMAND... with every descriptor above standard error closed.
only_standard_streams() {
  bash -c 'for fd in /proc/$$/fd/*; do
             fd=${fd##*/}; [ "$fd" -le 2 ] || eval "exec $fd>&-"; done
           exec "$@"' _ "$@"
}

# The zone is TZ's, also when the stamp takes the last free descriptor
# (a limit of 4 leaves it descriptor 3 alone).
case_time_zone() {
  local zone limit hours=()
  while read -r zone limit; do
    [ -f "/usr/share/zoneinfo/$zone" ] || fail "tzdata has no $zone"
    if [ "$limit" = - ] || [ ${#EMU[@]} -gt 0 ]; then
      # The emulator needs descriptors of its own.
      TZ=$zone expect_run_stamps_now "$STAMP" ":" program "$ZUNDATE"
    else
      TZ=$zone expect_run_stamps_now "$STAMP" ":" only_standard_streams \
        prlimit --nofile="$limit" "$ZUNDATE"
    fi
    hours+=("$(stamp_literal "$STAMP" 4 | cut -c1-2)")
  done <<'TABLE'
UTC               -
Asia/Tokyo        -
Europe/Helsinki   4
TABLE
  [ "${hours[0]}" != "${hours[1]}" ] || fail "UTC and Tokyo gave the same hour"
}

# A compiler that reads the include while the stamp is replaced finds the
# earlier stamp or the new one, never an empty or broken file.
case_readers_during_runs() {
  run program "$ZUNDATE"
  expect_silent_success
  (for _ in $(seq 300); do "${EMU[@]}" "$ZUNDATE"; done) &
  local writer=$! text reads=0 broken=0 start=$'{- ZunDate.inc -}\r\nconst\r\n'
  while kill -0 "$writer" 2>/dev/null; do
    IFS= read -r -d '' text <"$STAMP" || true
    reads=$((reads + 1))
    [[ ${#text} -eq 86 && $text == "$start"*$'\';\r\n' ]] || broken=$((broken + 1))
  done
  wait "$writer"
  # Too few reads would prove nothing.
  [ "$reads" -ge 100 ] || fail "only $reads reads during the runs"
  [ "$broken" -eq 0 ] || fail "$broken of $reads reads found no whole stamp"
}

# A run killed part way leaves the earlier stamp or the new one, never an
# empty file.
case_killed_runs() {
  use_test_build
  local earlier at expected
  while read -r earlier at expected; do
    run at_0905 program "$ZUNDATE"
    [ "$earlier" = long ] && printf '%0200d' 0 >>"$STAMP"
    cp "$STAMP" "$WORK/earlier"
    ZUNDATE_HOOK=$at run at '2026-03-07 09:05:04' program "$ZUNDATE"
    [ "$status" -eq 137 ] || fail "$at: the run was not killed (status $status)"
    case $expected in
      earlier) cmp -s "$WORK/earlier" "$STAMP" || fail "$at: the earlier stamp changed" ;;
      new) expect_stamp "$STAMP" "03 07 2026" "'09:05:04'" ;;
      new+tail)
        stamp_bytes "03 07 2026" "'09:05:04'" | cmp -s -n 86 - "$STAMP" ||
          fail "$at: no new stamp at the start: $(od -c "$STAMP" | head -c 300)" ;;
    esac
  done <<'TABLE'
same  kill-at-write  earlier
same  kill-at-trim   new
long  kill-at-write  earlier
long  kill-at-trim   new+tail
TABLE
}

e2e_main "$@"
