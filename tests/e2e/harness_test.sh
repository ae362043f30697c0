# The harness (lib.sh, namespaces.sh) checked from outside it: each case
# runs planted cases of harness_planted.sh as the suite runs a case, and
# reads what became of them: the status, what they said, whether they went
# on past where they should have ended, their work directories. Nothing
# here rests on the harness: a check that does not hold says so and exits
# 1, a case that cannot run here exits 77 with its reason.
# Usage: bash harness_test.sh --list | CASE
set -u
PLANTED=$(cd "$(dirname "$0")" && pwd)/harness_planted.sh
RUN=""
trap '[ -z "$RUN" ] || rm -rf "$RUN"' EXIT

wrong() {
  echo "FAIL: $*" >&2
  [ -z "$RUN" ] || { echo "the planted case said:" >&2; cat "$RUN/out" >&2; }
  exit 1
}

# Runs the planted case NAME, with the settings that follow (NAME=VALUE)
# and, as root, AS (a command that runs it as another user, or nothing),
# in a directory of its own, $RUN, as its TMPDIR: its status in $status,
# its output in $RUN/out. Another user runs a copy of the harness there,
# since the checkout may be closed to it.
planted() {
  local name=$1 planted=$PLANTED
  shift
  [ -z "$RUN" ] || rm -rf "$RUN"
  RUN=$(mktemp -d "${TMPDIR:-/tmp}/zundate-harness.XXXXXX")
  chmod 777 "$RUN"
  if [ ${#AS[@]} -gt 0 ]; then
    mkdir "$RUN/harness"
    cp "$(dirname "$PLANTED")"/{lib.sh,namespaces.sh,harness_planted.sh} "$RUN/harness/"
    chmod -R a+rX "$RUN/harness"
    planted=$RUN/harness/harness_planted.sh
  fi
  status=0
  "${AS[@]}" env "$@" TMPDIR="$RUN" timeout 60 bash "$planted" "$name" \
    >"$RUN/out" 2>&1 </dev/null || status=$?
}
AS=()

expect_status() { [ "$status" -eq "$1" ] || wrong "$2: status $status, not $1"; }
expect_said() { grep -qE -- "$1" "$RUN/out" || wrong "$2: did not say $1"; }
expect_stopped() { [ ! -e "$RUN/went-on" ] || wrong "$1: went on past its end"; }
expect_went_on() { [ -e "$RUN/went-on" ] || wrong "$1: did not go on"; }
# The case's work directory is gone (removed), or kept and named (kept).
expect_work_directory() {
  local left
  left=$(find "$RUN" -maxdepth 1 -name 'zundate-e2e.*')
  case $1 in
    removed) [ -z "$left" ] || wrong "$2: left $left" ;;
    kept)
      [ -n "$left" ] || wrong "$2: kept no work directory"
      expect_said "kept the work directory: $left" "$2" ;;
  esac
}

case_a_passing_case_passes() {
  planted passes
  expect_status 0 passes
  expect_said '^ok passes$' passes
  expect_work_directory removed passes
}

case_a_skipped_case_skips() {
  planted skips
  expect_status 77 skips
  expect_said '^skipped: planted$' skips
  expect_work_directory removed skips
}

# A fail anywhere in a case fails it at once: in the case's own shell, or
# in a helper run in a substitution, a pipeline, a subshell or a job.
case_a_fail_anywhere_fails() {
  local name
  for name in fails_in_own_shell fails_in_substitution fails_in_pipeline \
    fails_in_subshell fails_in_background; do
    planted "$name"
    expect_status 1 "$name"
    expect_said 'FAIL at .*printing_helper.*: planted' "$name"
    ! grep -q '^ok ' "$RUN/out" || wrong "$name: said ok"
    expect_stopped "$name"
    expect_work_directory kept "$name"
  done
}

# A run that printed on either stream, or failed (status 1 too), is no
# silent success.
case_a_silent_success_is_silent() {
  local name
  for name in output_on_stdout output_on_stderr status_not_zero status_one; do
    planted "$name"
    expect_status 1 "$name"
    expect_said 'FAIL at ' "$name"
    expect_stopped "$name"
  done
}

# A missing file is no emptied stamp, and a stamp of another moment no
# stamp of now, before the run or after it; one of the run's moment is.
case_stamps_are_checked_whole() {
  local name
  for name in no_stamp_is_not_emptied stamp_before_the_run stamp_after_the_run; do
    planted "$name"
    expect_status 1 "$name"
    expect_said 'FAIL at ' "$name"
    expect_stopped "$name"
  done
  planted stamp_of_the_run
  expect_status 0 stamp_of_the_run
  expect_went_on stamp_of_the_run
}

# A case sees no zone, locale or hook of its caller's.
case_callers_settings_stay_out() {
  planted sees_no_settings_of_its_callers TZ=Asia/Tokyo LANG=fi_FI.UTF-8 LC_ALL=fi_FI.UTF-8 \
    LC_TIME=fi_FI.UTF-8 LOCPATH=/nowhere ZUNDATE_CLOCK=0 ZUNDATE_HOOK=module-path-a
  expect_status 0 "a caller's settings"
  expect_went_on "a caller's settings"
}

# A job that fails as the case ends fails the case: the case's end waits
# for the jobs it stops.
case_a_job_failing_at_the_end_fails() {
  planted job_fails_as_the_case_ends
  expect_status 1 "a job failing at the end"
  expect_said 'FAIL at .*: planted, as the case ended' "a job failing at the end"
  expect_work_directory kept "a job failing at the end"
}

# native_only skips (77) under an emulator, and only there.
case_native_only_skips_under_an_emulator() {
  planted native_only ZUNDATE_EMULATOR="qemu-aarch64 -L /nowhere"
  expect_status 77 "under an emulator"
  expect_said '^skipped under qemu-aarch64: planted$' "under an emulator"
  expect_stopped "under an emulator"
  planted native_only ZUNDATE_EMULATOR=
  expect_status 0 "without one"
  expect_went_on "without one"
}

# needs_root goes on for root and skips (77) for anyone else: as root,
# both are checked, the second as user 65534.
case_needs_root_skips_for_others() {
  if [ "$(id -u)" -eq 0 ]; then
    planted needs_root
    expect_status 0 "as root"
    expect_went_on "as root"
    AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  planted needs_root
  AS=()
  expect_status 77 "as another user"
  expect_said '^skipped: needs root: planted$' "as another user"
  expect_stopped "as another user"
}

# needs_own_mounts goes on wherever a mount namespace can be had: always
# for root, for anyone else where user namespaces are allowed.
case_needs_own_mounts_finds_them() {
  local expected=77
  if [ "$(id -u)" -eq 0 ] || unshare --user --map-root-user --mount true 2>/dev/null; then
    expected=0
  fi
  planted needs_own_mounts
  expect_status "$expected" "needs_own_mounts"
  if [ "$expected" -eq 0 ]; then expect_went_on needs_own_mounts; else expect_stopped needs_own_mounts; fi
}

# Whether process PID runs: it is there, and no zombie waiting to be
# reaped.
running() {
  local stat
  read -r stat <"/proc/$1/stat" 2>/dev/null || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# A failing case ends at once, and so does every job it started.
case_a_failing_case_ends() {
  local job
  planted fails_with_a_job_running
  expect_status 1 "a case with a job"
  job=$(cat "$RUN/job")
  sleep 0.2
  ! running "$job" || { kill "$job"; wrong "its job $job runs on"; }
}

# A case interrupted, its whole process group signalled as a terminal's
# ^C or a hang-up does, ends by the signal's status and leaves no work
# directory behind.
case_an_interrupted_case_leaves_nothing() {
  command -v setsid >/dev/null || wrong "setsid is missing"
  local signal code pid tries
  while read -r signal code; do
    [ -z "$RUN" ] || rm -rf "$RUN"
    RUN=$(mktemp -d "${TMPDIR:-/tmp}/zundate-harness.XXXXXX")
    # A job of this shell ignores SIGINT: the case takes it as it does at
    # a terminal.
    TMPDIR=$RUN setsid env --default-signal=INT bash "$PLANTED" interrupted \
      >"$RUN/out" 2>&1 </dev/null &
    pid=$!
    tries=0
    while [ ! -e "$RUN/started" ]; do
      [ $((tries += 1)) -le 1000 ] || { kill -KILL -- "-$pid"; wrong "$signal: the case did not start"; }
      sleep 0.01
    done
    kill -s "$signal" -- "-$pid"
    status=0
    wait "$pid" || status=$?
    expect_status "$code" "$signal"
    expect_stopped "$signal"
    expect_work_directory removed "$signal"
  done <<'TABLE'
INT   130
TERM  143
HUP   129
TABLE
}

# The machine kind changed in a case's own mount namespace stays there,
# also where /proc is a shared mount (systemd's default): outside, the
# kernel's own kind shows all the while.
case_own_mounts_stay_private() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: needs root: it makes /proc a shared mount in a namespace of its own"
    exit 77
  fi
  local real
  real=$(cat /proc/sys/kernel/arch 2>/dev/null)
  RUN=$(mktemp -d "${TMPDIR:-/tmp}/zundate-harness.XXXXXX")
  chmod 755 "$RUN"
  status=0
  unshare --mount --propagation unchanged bash -c '
    mount --make-shared /proc || exit 125
    TMPDIR=$1 timeout 60 bash "$2" own_mounts_held >"$1/out" 2>&1 </dev/null &
    while [ ! -e "$1/in-place" ]; do
      kill -0 $! 2>/dev/null || exit 3
      sleep 0.01
    done
    cat /proc/sys/kernel/arch >"$1/seen" 2>/dev/null
    : >"$1/release"
    wait $!' _ "$RUN" "$PLANTED" || status=$?
  expect_status 0 "the held namespace"
  [ "$(cat "$RUN/seen")" = "$real" ] ||
    wrong "outside the case's namespace the kernel said $(cat "$RUN/seen"), not $real"
}

if [ "${1-}" = --list ]; then
  declare -F | sed -n 's/^declare -f case_//p'
  exit 0
fi
[ $# -eq 1 ] && declare -F "case_$1" >/dev/null ||
  { echo "usage: bash $0 --list | CASE" >&2; exit 2; }
"case_$1"
echo "ok $1"
