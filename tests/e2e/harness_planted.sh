# Planted cases for harness_test.sh, which runs each through the harness
# (lib.sh) as the suite runs a case and checks from outside what became of
# it: its status, what it said, whether it went on, its work directory.
# Each case that must stop touches $WORK/../went-on if it goes on; the
# checker gives each run a TMPDIR of its own.
# Usage: bash harness_planted.sh CASE
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/namespaces.sh"

setup() { :; }

# Marks that the case went past the point where it should have ended.
went_on() { : >"$WORK/../went-on"; }

printing_helper() {
  fail "planted"
  echo /
}

case_passes() { run true; expect_silent_success; }
case_skips() { echo "skipped: planted"; exit 77; }
case_fails_in_own_shell() { printing_helper >/dev/null; went_on; }
case_fails_in_substitution() { local dir; dir=$(printing_helper); went_on; }
case_fails_in_pipeline() { echo x | printing_helper >/dev/null; went_on; }
case_fails_in_subshell() { (printing_helper >/dev/null); went_on; }
case_fails_in_background() { (printing_helper >/dev/null) & wait; went_on; }

# A silent run that was not silent, or failed.
case_output_on_stdout() { run sh -c 'echo out'; expect_silent_success; went_on; }
case_output_on_stderr() { run sh -c 'echo err >&2'; expect_silent_success; went_on; }
case_status_not_zero() { run sh -c 'exit 3'; expect_silent_success; went_on; }

# A run that ended 1, the program's own failure status, is none either.
case_status_one() { run sh -c 'exit 1'; expect_silent_success; went_on; }

# No file is no emptied stamp; a whole stamp of another moment than the
# run's, before it or after it, is no stamp of now.
case_no_stamp_is_not_emptied() { expect_emptied_stamp "$WORK/none"; went_on; }
case_stamp_before_the_run() {
  stamp_bytes "01 01 2000" "'00:00:00'" >"$WORK/stamp"
  expect_stamp_of_now "$WORK/stamp" ":" "$(now)" "$(now)"
  went_on
}
case_stamp_after_the_run() {
  stamp_bytes "12 31 9999" "'23:59:59'" >"$WORK/stamp"
  expect_stamp_of_now "$WORK/stamp" ":" "$(now)" "$(now)"
  went_on
}
# ... and one of the run's moment is, its bounds the clock's around it.
case_stamp_of_the_run() {
  local before
  before=$(now)
  stamp_bytes "$(date '+%m %d %Y')" "'$(date '+%H:%M:%S')'" >"$WORK/stamp"
  expect_stamp_of_now "$WORK/stamp" ":" "$before" "$(now)"
  went_on
}

# The settings a case sees: no zone, locale or hook of its caller's.
case_sees_no_settings_of_its_callers() {
  [ -z "${TZ+set}${LANG+set}${LC_TIME+set}${LOCPATH+set}${ZUNDATE_CLOCK+set}${ZUNDATE_HOOK+set}" ] &&
    [ "$LC_ALL" = C ] || fail "the case sees TZ=${TZ-} LANG=${LANG-} LC_ALL=${LC_ALL-} LC_TIME=${LC_TIME-}"
  went_on
}

# A job that fails as the case ends, when it is told to stop.
case_job_fails_as_the_case_ends() {
  (trap 'fail "planted, as the case ended"' TERM; sleep 60 & wait) &
  sleep 0.1
  went_on
}

case_native_only() { native_only "planted"; went_on; }
case_needs_root() { needs_root "planted"; went_on; }
case_needs_own_mounts() { needs_own_mounts; went_on; }

# A failing case whose job would run on: the job writes its pid, then
# sleeps; several jobs of the case fail at once, as runs started together
# do.
case_fails_with_a_job_running() {
  (sh -c 'echo $$ >"$1"; exec sleep 300' _ "$WORK/../job") &
  while [ ! -s "$WORK/../job" ]; do sleep 0.01; done
  local i
  for i in $(seq 24); do (fail "planted $i") & done
  wait
  went_on
}

# Waits for a build that fails the case where it fails, and that, as
# lazbuild does, takes the checker's signal itself and ends with a status
# of its own; it says when it has started.
case_interrupted() {
  sh -c 'trap "exit 2" HUP INT TERM; : >"$1"; sleep 60' _ "$WORK/../started" ||
    fail "the build failed"
  went_on
}

# A machine kind changed in a mount namespace of the case's own, held
# until $WORK/../release appears: it says when it is in place.
case_own_mounts_held() {
  as_machine proc Linux s390x sh -c '
    [ "$(cat /proc/sys/kernel/arch)" = s390x ] || exit 1
    : >"$1/in-place"
    while [ ! -e "$1/release" ]; do sleep 0.01; done' _ "$WORK/.." ||
    fail "the namespace did not hold"
}

e2e_main "$@"
