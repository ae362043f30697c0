# The set-up and helpers of the Linux program's end-to-end scripts
# (posix_*_test.sh), which take the same programs, sourced after lib.sh:
#
#   ZUNDATE        the program that ships; every case runs it, except
#   TEST_BUILD     ... those that set the clock or stop the run at a file
#                  call, which run the same object files linked with those
#                  calls redirected (test_build_hooks.c) and say so with
#                  use_test_build
#   MEMFD_START    starts a program from a copy of it in memory
#   LIMITED_START  starts a program under a memory limit
#   DYNAMIC        the program linked dynamically, for a start by its
#                  loader by hand
#
# ZUNDATE_EMULATOR, when set, is the command that runs a program built for
# another machine; a case it cannot reach says why and is skipped (77).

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

# Skipped for the dynamic build, which needs its loader and libraries in
# an empty root.
static_only() {
  if LC_ALL=C readelf -lW "$BUILT" | grep -q INTERP; then
    echo "skipped: the dynamic build needs its loader and libraries in the root"
    exit 77
  fi
}
