# End-to-end tests of the Linux executable.
# Usage: bash posix_test.sh PATH_TO_ZUNDATE CASE
. "$(dirname "$0")/lib.sh"

BUILT=$1
CASE=$2
BIN=$WORK/project/tools
mkdir -p "$BIN"
chmod 755 "$WORK/project" "$BIN"
cp "$BUILT" "$BIN/zundate"
ZUNDATE=$BIN/zundate
STAMP=$BIN/ZunDate.inc
export LC_ALL=C
unset LANG LC_TIME LOCPATH

command -v faketime >/dev/null || fail "faketime is missing"

# A stopped clock at 09:05:03 on 7 March 2026.
at_0905() { faketime -f '2026-03-07 09:05:03' "$@"; }

case_exact_bytes() {
  run at_0905 "$ZUNDATE"
  expect_silent_success
  expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
  [ "$(stat -c %s "$STAMP")" -eq 86 ] || fail "stamp is not 86 bytes"
}

case_date_edges() {
  local at date time
  while IFS='|' read -r at date time; do
    run faketime -f "$at" "$ZUNDATE"
    expect_silent_success
    expect_stamp "$STAMP" "$date" "$time"
  done <<'TABLE'
2026-01-05 00:00:00|01 05 2026|'00:00:00'
2026-11-30 13:07:09|11 30 2026|'13:07:09'
2026-03-09 14:05:30|03 09 2026|'14:05:30'
2028-02-29 12:00:00|02 29 2028|'12:00:00'
0001-01-01 00:00:00|01 01 0001|'00:00:00'
9999-12-31 23:59:59|12 31 9999|'23:59:59'
TABLE
}

case_clock() {
  expect_run_stamps_now "$STAMP" ":" "$ZUNDATE"
}

case_midnight_between_readings() {
  # Every clock reading is one second later than the one before.
  run faketime -f '@2026-12-31 23:59:59 i1,0' "$ZUNDATE"
  expect_silent_success
  expect_stamp "$STAMP" "12 31 2026" "'00:00:00'"
}

case_arguments_ignored() {
  run at_0905 "$ZUNDATE" --help -o elsewhere.inc "$WORK"
  expect_silent_success
  expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
  [ ! -e elsewhere.inc ] && [ ! -e "$WORK/ZunDate.inc" ] || fail "an argument was used"
}

case_other_current_directory() {
  mkdir "$WORK/elsewhere"
  cd "$WORK/elsewhere" || fail "no directory"
  run at_0905 ../project/tools/zundate
  expect_silent_success
  expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "wrote into the current directory"
  PATH=$BIN:$PATH run at_0905 zundate
  expect_silent_success
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "wrote into the current directory"
}

case_longer_stamp_replaced() {
  head -c 1000 /dev/zero | tr '\0' 'x' >"$STAMP"
  run at_0905 "$ZUNDATE"
  expect_silent_success
  expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
}

case_locale_separators() {
  local name charmap t_fmt time size
  while read -r name charmap t_fmt time size; do
    make_locale "$name" "$charmap" "$t_fmt"
    run env LOCPATH="$WORK/locales" LC_ALL="$name" faketime -f '2026-03-07 13:07:09' "$ZUNDATE"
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
  LC_ALL= LANG=no_SUCH.locale run at_0905 "$ZUNDATE"
  expect_silent_success
  expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
}

# As an unprivileged user: root may write where the user may not.
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

case_read_only_stamp() {
  chown 65534:65534 "$BIN"
  printf 'earlier stamp' >"$STAMP"
  chown 65534:65534 "$STAMP"
  chmod 444 "$STAMP"
  run as_nobody "$ZUNDATE"
  expect_silent_success
  expect_bytes "$STAMP" "earlier stamp"
  # The same user can write the stamp once the file allows it.
  chmod 644 "$STAMP"
  run as_nobody "$ZUNDATE"
  expect_silent_success
  grep -q CompileTime "$STAMP" || fail "nobody could not write the stamp at all"
}

case_read_only_directory() {
  run as_nobody "$ZUNDATE"
  expect_silent_success
  [ ! -e "$STAMP" ] || fail "a stamp appeared in a read-only directory"
}

case_missing_directory() {
  cp "$ZUNDATE" "$WORK/zundate"
  run bash -c "cd '$WORK' && exec ./zundate"
  expect_silent_success
  [ -f "$WORK/ZunDate.inc" ] || fail "no stamp beside the copy"
}

case_failing_write() {
  printf 'earlier stamp' >"$STAMP"
  # Any write past size 0 fails with EFBIG instead of killing the process.
  run bash -c 'ulimit -f 0; trap "" XFSZ; exec "$0"' "$ZUNDATE"
  expect_silent_success
  [ -f "$STAMP" ] && [ ! -s "$STAMP" ] || fail "stamp not left empty: $(od -c "$STAMP")"
}

case_year_the_date_cannot_hold() {
  printf 'earlier stamp' >"$STAMP"
  run faketime '10000-01-01 00:00:00' "$ZUNDATE"
  [ "$status" -eq 1 ] || fail "exit status $status, expected 1"
  [ ! -s "$WORK/stdout" ] || fail "stdout not empty"
  local report
  report=$(od -An -c "$WORK/stderr" | tr -d ' \n')
  grep -qxE 'ExceptionEConvertErrorinmodulezundateat[0-9A-F]{8}\.\\r\\nInvalidargumenttodateencode\.\\r\\n\\r\\n' \
    <<<"$report" || fail "report is: $(od -c "$WORK/stderr")"
  [ -f "$STAMP" ] && [ ! -s "$STAMP" ] || fail "stamp not left empty"
}

case_concurrent_runs() {
  local i pids=()
  for i in $(seq 10 59); do
    faketime -f "2026-03-07 09:05:$i" "$ZUNDATE" >"$WORK/out.$i" 2>&1 &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i" || fail "a run ended with status $?"; done
  cat "$WORK"/out.* | grep -q . && fail "a run wrote output"
  [ "$(stat -c %s "$STAMP")" -eq 86 ] || fail "stamp is $(stat -c %s "$STAMP") bytes"
  local second
  second=$(sed -n "s/^  CompileTime = '09:05:\(..\)';\r$/\1/p" "$STAMP")
  [ -n "$second" ] || fail "no whole stamp: $(od -c "$STAMP")"
  expect_stamp "$STAMP" "03 07 2026" "'09:05:$second'"
}

"case_$CASE"
echo "ok $CASE"
