# End-to-end tests of the Linux executable.
# Usage: bash posix_test.sh PATH_TO_ZUNDATE CASE
. "$(dirname "$0")/lib.sh"

setup() {
  BUILT=$1
  FILE_CALL_HOOK=$2
  FIXED_CLOCK=$3
  BIN=$WORK/project/tools
  mkdir -p "$BIN"
  chmod 755 "$WORK/project" "$BIN"
  cp "$BUILT" "$BIN/zundate"
  ZUNDATE=$BIN/zundate
  STAMP=$BIN/ZunDate.inc
  export LC_ALL=C
  unset LANG LC_TIME LOCPATH
  command -v faketime >/dev/null || fail "faketime is missing"
}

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

case_own_directory_by_relative_path() {
  cp "$ZUNDATE" "$WORK/zundate"
  run bash -c "cd '$WORK' && exec ./zundate"
  expect_silent_success
  [ -f "$WORK/ZunDate.inc" ] || fail "no stamp beside the copy"
}

# The executable's directory is gone by the time it runs: nothing is
# written, in particular not into the current directory.
case_missing_directory() {
  mkdir "$WORK/gone"
  cp "$ZUNDATE" "$WORK/gone/zundate"
  exec 3<"$WORK/gone/zundate"
  rm -r "$WORK/gone"
  cd "$WORK" || fail "no directory"
  run /proc/self/fd/3
  exec 3<&-
  expect_silent_success
  [ -z "$(find "$WORK" -name ZunDate.inc)" ] || fail "a stamp was written"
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

# Runs whose stamps differ in length, started together: what they leave
# is one whole stamp, with no byte of another's.
case_concurrent_runs() {
  local name charmap t_fmt sep names=() seps=()
  while read -r name charmap t_fmt sep; do
    make_locale "$name" "$charmap" "$t_fmt"
    names+=("$name")
    seps+=("$sep")
  done <<'TABLE'
none  UTF-8  %H%M%S                -
colon UTF-8  %H:%M:%S              :
tab   UTF-8  %H<U0009>%M<U0009>%S  '#9'
TABLE
  # Each run waits at the gate for its line, so that they start together,
  # and holds its trim back, so that without the lock they would all write
  # before any of them trims.
  mkfifo "$WORK/gate"
  exec 5<>"$WORK/gate"
  local i pids=()
  for i in $(seq 12); do
    (read -r _ <"$WORK/gate"
     exec env LD_PRELOAD="$FILE_CALL_HOOK" ZUNDATE_HOOK=slow-trim LOCPATH="$WORK/locales" \
       LC_ALL=${names[$((i % 3))]} "$ZUNDATE") >"$WORK/out.$i" 2>&1 &
    pids+=($!)
  done
  printf '\n%.0s' "${pids[@]}" >&5
  for i in "${pids[@]}"; do wait "$i" || fail "a run ended with status $?"; done
  exec 5>&-
  cat "$WORK"/out.* | grep -q . && fail "a run wrote output"
  local time whole=""
  time=$(stamp_literal "$STAMP" 4)
  for sep in "${seps[@]}"; do
    [ "$sep" = - ] && sep=""
    [[ "$time" =~ ^[0-2][0-9]"$sep"[0-5][0-9]"$sep"[0-5][0-9]$ ]] || continue
    stamp_bytes "$(stamp_literal "$STAMP" 3)" "'$time'" | cmp -s - "$STAMP" && whole=yes
  done
  [ -n "$whole" ] || fail "no whole stamp: $(od -c "$STAMP")"
}

# Another process holds the stamp's lock: the run writes nothing.
case_held_lock() {
  printf 'earlier stamp' >"$STAMP"
  run flock "$STAMP" "$ZUNDATE"
  expect_silent_success
  expect_bytes "$STAMP" "earlier stamp"
}

# A build tool may start its steps with standard streams closed: the stamp
# must not take their place, and a report must not land in it. The clock
# is one that opens no file (libfaketime keeps a file open on the lowest
# free descriptor, which would hide this).
case_closed_standard_streams() {
  # The moments as seconds since the epoch, in UTC: 7 March 2026 09:05:03,
  # and 2 January 10000, a year the date cannot hold.
  local closing moment expected
  while read -r closing moment expected; do
    closing=${closing//_/ }
    printf 'earlier stamp' >"$STAMP"
    status=0
    TZ=UTC LD_PRELOAD=$FIXED_CLOCK ZUNDATE_CLOCK=$moment \
      bash -c "exec \"\$0\" $closing" "$ZUNDATE" || status=$?
    if [ "$expected" = stamp ]; then
      [ "$status" -eq 0 ] || fail "$closing: exit status $status"
      expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
    else
      [ "$status" -eq 1 ] || fail "$closing: exit status $status, expected 1"
      [ -f "$STAMP" ] && [ ! -s "$STAMP" ] ||
        fail "$closing: stamp not left empty: $(od -c "$STAMP" | head -c 300)"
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
  run timeout 10 "$ZUNDATE"
  expect_silent_success
  exec 3<>"$STAMP"  # now with a reader and a writer
  run timeout 10 "$ZUNDATE"
  expect_silent_success
  local byte=""
  read -r -t 0.1 -n 1 byte <&3 || true
  exec 3<&-
  [ -z "$byte" ] || fail "something was written into the FIFO"
  [ -p "$STAMP" ] || fail "the FIFO was replaced"
  rm "$STAMP"
  mkdir "$STAMP"
  run timeout 10 "$ZUNDATE"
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
  run "./${rest}zundate"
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
    if [ "$limit" = - ]; then
      TZ=$zone expect_run_stamps_now "$STAMP" ":" "$ZUNDATE"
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
  run "$ZUNDATE"
  expect_silent_success
  (for _ in $(seq 300); do "$ZUNDATE"; done) &
  local writer=$! text reads=0 broken=0 start=$'{- ZunDate.inc -}\r\nconst\r\n'
  while kill -0 "$writer" 2>/dev/null; do
    IFS= read -r -d '' text <"$STAMP" || true
    reads=$((reads + 1))
    [[ ${#text} -eq 86 && $text == "$start"*$'\';\r\n' ]] || broken=$((broken + 1))
  done
  wait "$writer"
  [ "$broken" -eq 0 ] || fail "$broken of $reads reads found no whole stamp"
}

# A run killed part way leaves the earlier stamp or the new one, never an
# empty file.
case_killed_runs() {
  local earlier at expected
  while read -r earlier at expected; do
    run at_0905 "$ZUNDATE"
    [ "$earlier" = long ] && printf '%0200d' 0 >>"$STAMP"
    cp "$STAMP" "$WORK/earlier"
    # libfaketime itself: the faketime program reports the kill as its own.
    run env LD_PRELOAD="$FILE_CALL_HOOK /usr/\$LIB/faketime/libfaketime.so.1" \
      FAKETIME="@2026-03-07 09:05:04" ZUNDATE_HOOK="$at" "$ZUNDATE"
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
