# How the Linux program writes its stamp: where it may not, a failing
# write, closed standard streams, something other than a file at its
# name, runs at once, locks, readers, and runs killed part way.
# Usage: bash posix_files_test.sh ZUNDATE TEST_BUILD MEMFD_START LIMITED_START DYNAMIC CASE
# (posix.sh says what each is).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/namespaces.sh"
. "$(dirname "$0")/posix.sh"

# Run as_nobody (namespaces.sh): root may write where the user may not.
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

# Whether TEXT is TEMPLATE, each N of it standing for a digit.
matches_template() {
  local template=$1 text=$2 i
  [ ${#template} -eq ${#text} ] || return 1
  for ((i = 0; i < ${#template}; i++)); do
    case ${template:i:1} in
      N) [[ ${text:i:1} == [0-9] ]] || return 1 ;;
      *) [ "${template:i:1}" = "${text:i:1}" ] || return 1 ;;
    esac
  done
}

# Runs whose stamps differ in length, started together, leave one whole
# stamp: by flock, or by a POSIX record lock where the file system has no
# flock. Where it has no lock at all, the limit the manual states (FILES):
# a run's stamp whole up to the shortest stamp's length, then the rest of
# it, of another, or NUL bytes, up to a run's length.
case_concurrent_runs() {
  use_test_build
  make_locale none UTF-8 %H%M%S
  make_locale colon UTF-8 %H:%M:%S
  make_locale tab UTF-8 '%H<U0009>%M<U0009>%S'
  # The three runs' time literals, each digit an N, and their stamps' sizes.
  local literals=("'NNNNNN'" "'NN:NN:NN'" "'NN'#9'NN'#9'NN'") literal sizes="" shortest
  for literal in "${literals[@]}"; do sizes+=" $(stamp_size "$literal")"; done
  shortest=$(printf '%s\n' $sizes | sort -n | head -n 1)
  local hooks expected start template whole
  while read -r hooks expected; do
    run_together "$hooks"
    if [ "$expected" = whole ]; then
      expect_whole_stamp_of_a_run "$hooks"
      continue
    fi
    [[ "$sizes " == *" $(stat -c %s "$STAMP") "* ]] || fail "$hooks: a stamp of $(stat -c %s "$STAMP") bytes"
    IFS= read -r -d '' start < <(head -c "$shortest" "$STAMP")
    whole=0
    for literal in "${literals[@]}"; do
      IFS= read -r -d '' template < <(stamp_bytes "NN NN NNNN" "$literal" | head -c "$shortest")
      ! matches_template "$template" "$start" || whole=1
    done
    [ "$whole" -eq 1 ] || fail "$hooks: no whole stamp at the start: $(od -c "$STAMP")"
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

# A compiler that reads the include while the stamp is replaced finds the
# earlier stamp or the new one, never an empty or broken file.
case_readers_during_runs() {
  run program "$ZUNDATE"
  expect_silent_success
  (for _ in $(seq 300); do "${EMU[@]}" "$ZUNDATE"; done) &
  local writer=$! text reads=0 broken=0 whole
  IFS= read -r -d '' whole < <(stamp_bytes "NN NN NNNN" "'NN:NN:NN'")
  while kill -0 "$writer" 2>/dev/null; do
    IFS= read -r -d '' text <"$STAMP" || true
    reads=$((reads + 1))
    matches_template "$whole" "$text" || broken=$((broken + 1))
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
        stamp_bytes "03 07 2026" "'09:05:04'" | cmp -s -n "$(stamp_size "'09:05:04'")" - "$STAMP" ||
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
