# What the Linux program writes: the stamp's bytes, its date and time
# from the clock, the locale and the zone, and the one report.
# Usage: bash posix_stamp_test.sh ZUNDATE TEST_BUILD MEMFD_START LIMITED_START DYNAMIC CASE
# (posix.sh says what each is).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/namespaces.sh"
. "$(dirname "$0")/posix.sh"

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
  # ... and is of the machine kind the build names it by
  # (ZUNDATE_EXPECT_PROGRAM), as the list of kinds describes it.
  local program=${ZUNDATE_EXPECT_PROGRAM:-zundate-linux-x86_64} row elf class machine flag
  row=$(machine_rows | awk -v p="$program" '$2 == p') || true
  [ -n "$row" ] || fail "no row for $program in $MACHINES_LIST"
  elf=$(awk '{ print $5 }' <<<"$row")
  IFS=, read -r class machine flag <<<"$elf"
  LC_ALL=C readelf -hW "$BUILT" >"$WORK/header" 2>&1
  grep -qE "Class: +$class$" "$WORK/header" && grep -qE "Machine: +.*$machine" "$WORK/header" &&
    { [ -z "$flag" ] || grep -qE "Flags: .*$flag" "$WORK/header"; } ||
    fail "not a $program ($elf): $(grep -E 'Class|Machine|Flags' "$WORK/header")"
}

case_exact_bytes() {
  use_test_build
  run at_0905 program "$ZUNDATE"
  expect_silent_success
  expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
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

case_longer_stamp_replaced() {
  head -c 1000 /dev/zero | tr '\0' 'x' >"$STAMP"
  expect_run_stamps_now "$STAMP" ":" program "$ZUNDATE"
}

# The separator of the locale's time format, in the stamp's literal: the
# C library's reading of a locale by the POSIX layer, a locale whose time
# format is %r (the 12-hour format's), a byte above 127 of a single-byte
# locale written as it is, no separator, and one the literal must spell.
# (The rule, the format's reading and the literal have their own tables.)
case_locale_separators() {
  use_test_build
  local name charmap t_fmt time
  while read -r name charmap t_fmt time; do
    make_locale "$name" "$charmap" "$t_fmt"
    LOCPATH=$WORK/locales LC_ALL=$name run at '2026-03-07 13:07:09' program "$ZUNDATE"
    expect_silent_success
    expect_stamp "$STAMP" "03 07 2026" "$(printf '%b' "$time")"
  done <<'TABLE'
dot       UTF-8      %H.%M.%S              '13.07.09'
ampm      UTF-8      %r                    '13:07:09'
middot    ISO-8859-1 %H<U00B7>%M<U00B7>%S  '13\xb707\xb709'
none      UTF-8      %H%M%S                '130709'
tab       UTF-8      %H<U0009>%M<U0009>%S  '13'#9'07'#9'09'
TABLE
}

case_unset_locale_is_colon() {
  LC_ALL= LANG=no_SUCH.locale expect_run_stamps_now "$STAMP" ":" program "$ZUNDATE"
}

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

e2e_main "$@"
