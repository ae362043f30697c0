# End-to-end tests of the Linux executable.
# Usage: bash posix_test.sh ZUNDATE TEST_BUILD MEMFD_START CASE
#
# Every case runs ZUNDATE, the program that ships, except those that set
# the clock or stop the run at a file call: they run TEST_BUILD, the same
# object files linked with those calls redirected (test_build_hooks.c),
# and say so with use_test_build. ZUNDATE_EMULATOR, when set, is the
# command that runs a program built for another machine; a case it cannot
# reach says why and is skipped (status 77).
. "$(dirname "$0")/lib.sh"

setup() {
  BUILT=$(realpath "$1")
  TEST_BUILD=$(realpath "$2")
  MEMFD_START=$(realpath "$3")
  BIN=$WORK/project/tools
  mkdir -p "$BIN"
  chmod 755 "$WORK/project" "$BIN"
  cp "$BUILT" "$BIN/zundate"
  ZUNDATE=$BIN/zundate
  STAMP=$BIN/ZunDate.inc
}

# The case runs the test build in place of the shipped program, and says so.
use_test_build() {
  echo "runs the test build (its clock or a file call set by a hook)"
  cp "$TEST_BUILD" "$ZUNDATE"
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
}

case_exact_bytes() {
  use_test_build
  run at_0905 program "$ZUNDATE"
  expect_silent_success
  expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
  [ "$(stat -c %s "$STAMP")" -eq 86 ] || fail "stamp is not 86 bytes"
}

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

# As an unprivileged user: root may write where the user may not.
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }

case_read_only_stamp() {
  chown 65534:65534 "$BIN"
  printf 'earlier stamp' >"$STAMP"
  chown 65534:65534 "$STAMP"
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
  run as_nobody "${EMU[@]}" "$ZUNDATE"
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

# A size limit (ulimit -f) makes the write fail like a full disk: the
# stamp is left empty, and the build goes on.
case_file_size_limit() {
  printf 'earlier stamp' >"$STAMP"
  run prlimit --fsize=0 "${EMU[@]}" "$ZUNDATE"
  expect_silent_success
  [ -f "$STAMP" ] && [ ! -s "$STAMP" ] || fail "stamp not left empty: $(od -c "$STAMP")"
}

# A write that writes nothing of the stamp, and says no error, is a
# failed write: the stamp is left empty, at once.
case_write_that_writes_nothing() {
  use_test_build
  printf 'earlier stamp' >"$STAMP"
  ZUNDATE_HOOK=write-nothing run timeout 10 "${EMU[@]}" "$ZUNDATE"
  expect_silent_success
  [ -f "$STAMP" ] && [ ! -s "$STAMP" ] || fail "stamp not left empty: $(od -c "$STAMP")"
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
    [ -f "$STAMP" ] && [ ! -s "$STAMP" ] || fail "stamp not left empty"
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

# With too little memory to load the zone and the locale, a run ends in
# the report or writes the stamp they ask for, never one in UTC or with
# the C locale's separator.
case_address_space_sweep() {
  native_only "the limit would be the emulator's"
  make_locale dot UTF-8 %H.%M.%S
  local limit before after reported=0 stamped=0
  # Page by page where the program starts but its loads may not fit.
  for limit in $(seq 1000 4 1600) $(seq 1700 100 4000); do
    rm -f "$STAMP"
    before=$(TZ=Asia/Tokyo now)
    run env TZ=Asia/Tokyo LOCPATH="$WORK/locales" LC_ALL=dot \
      prlimit --as=$((limit * 1024)) "$ZUNDATE"
    after=$(TZ=Asia/Tokyo now)
    case $status in
      0) expect_silent_success
         expect_stamp_of_now "$STAMP" "." "$before" "$after"
         stamped=$((stamped + 1)) ;;
      1) expect_failure_report "$MEMORY_REPORT"
         reported=$((reported + 1)) ;;
      *) # Killed before main, by the kernel: no stamp was begun.
         [ ! -e "$STAMP" ] || fail "$limit KiB: status $status left a stamp" ;;
    esac
  done
  [ "$reported" -gt 0 ] && [ "$stamped" -gt 0 ] ||
    fail "the sweep missed the limits that matter: $reported reports, $stamped stamps"
}

# Runs whose stamps differ in length, started together: what they leave
# is one whole stamp, with no byte of another's.
case_concurrent_runs() {
  use_test_build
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
     exec env ZUNDATE_HOOK=slow-trim LOCPATH="$WORK/locales" \
       LC_ALL=${names[$((i % 3))]} "${EMU[@]}" "$ZUNDATE") >"$WORK/out.$i" 2>&1 &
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
  run flock "$STAMP" "${EMU[@]}" "$ZUNDATE"
  expect_silent_success
  expect_bytes "$STAMP" "earlier stamp"
}

# Only a lock held elsewhere keeps the run from writing; a file system
# that has no locks to give gets its stamp.
case_lock_failures() {
  use_test_build
  local errno name expected
  while read -r errno name expected; do
    printf 'earlier stamp' >"$STAMP"
    ZUNDATE_HOOK="flock:$errno" run at_0905 program "$ZUNDATE"
    expect_silent_success
    if [ "$expected" = stamp ]; then
      expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
    else
      expect_bytes "$STAMP" "earlier stamp"
    fi
  done <<'TABLE'
37  ENOLCK       stamp
95  EOPNOTSUPP   stamp
38  ENOSYS       stamp
11  EWOULDBLOCK  earlier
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

# Runs COMMAND... with a tmpfs over /proc, in a mount namespace of its
# own. The tmpfs sits on the proc mount, made private first, so it reaches
# no other namespace; "/" may be no mount at all in a chroot, so its
# propagation is left as it is.
without_proc() {
  unshare --mount --propagation unchanged \
    sh -c 'mount --make-private /proc && mount -t tmpfs none /proc && exec "$@"' _ "$@"
}

# The same without a /proc at all.
case_proc_hidden() {
  command -v unshare >/dev/null || fail "unshare is missing"
  mkdir "$WORK/current"
  cd "$WORK/current" || fail "no directory"
  local by
  for by in ../project/tools/zundate "$ZUNDATE"; do
    rm -f "$STAMP"
    expect_run_stamps_now "$STAMP" ":" without_proc "${EMU[@]}" "$by"
    [ -z "$(ls -A "$WORK/current")" ] || fail "$by: wrote into the current directory"
  done
}

# A root holding nothing but the program and /proc: a whole stamp with
# ":". With a locale and a zone put there, it follows them.
case_empty_root() {
  native_only "the empty root holds no emulator"
  if LC_ALL=C readelf -lW "$BUILT" | grep -q INTERP; then
    echo "skipped: the dynamic build needs its loader and libraries in the root"
    exit 77
  fi
  local root=$WORK/root
  mkdir -p "$root/tools" "$root/proc" "$root/zones"
  cp "$ZUNDATE" "$root/tools/zundate"
  # Runs the program there with only the settings given. The root is
  # built on a tmpfs over /proc (see without_proc), with a proc of its
  # own, so that no mount reaches another namespace; the stamp and the
  # list of the root's files are copied out.
  in_root() {
    env -i PATH="$PATH" "$@" unshare --mount --propagation unchanged sh -c '
      mount --make-private /proc && mount -t tmpfs none /proc &&
        cp -r "$0/." /proc && mount -t proc proc /proc/proc || exit 125
      chroot /proc /tools/zundate
      status=$?
      cp /proc/tools/ZunDate.inc "$0/tools/" 2>/dev/null
      (cd /proc && find . -path ./proc -prune -o -type f -print | sort) >"$0.files"
      exit $status' "$root"
  }
  expect_run_stamps_now "$root/tools/ZunDate.inc" ":" in_root
  [ "$(cat "$root.files")" = "$(printf './tools/ZunDate.inc\n./tools/zundate')" ] ||
    fail "wrote more than the stamp: $(cat "$root.files")"
  make_locale dot UTF-8 %H.%M.%S
  cp -r "$WORK/locales" "$root/locales"
  cp /usr/share/zoneinfo/Asia/Tokyo "$root/zones/Tokyo"
  local before after
  before=$(TZ=Asia/Tokyo now)
  run in_root TZ=/zones/Tokyo LOCPATH=/locales LC_ALL=dot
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
