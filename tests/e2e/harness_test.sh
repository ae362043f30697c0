# The harness itself: a fail anywhere in a case fails that case, at once.
# Usage: bash harness_test.sh CASE
# Each case runs this script again on a planted case and reads what it did.
. "$(dirname "$0")/lib.sh"

setup() { :; }

# The planted cases, run only through `planted` below; each fails once and
# would touch $WORK/went-on if it carried on past the failure.
if [ "${ZUNDATE_PLANTED-}" = 1 ]; then
  printing_helper() {
    fail "planted"
    echo /
  }
  case_planted_own_shell() { printing_helper >/dev/null; touch "$WORK/went-on"; }
  case_planted_substitution() { local dir; dir=$(printing_helper); touch "$WORK/went-on"; }
  case_planted_pipeline() { echo x | printing_helper >/dev/null; touch "$WORK/went-on"; }
  case_planted_subshell() { (printing_helper >/dev/null); touch "$WORK/went-on"; }
  case_planted_background() { (printing_helper >/dev/null) & wait; touch "$WORK/went-on"; }
fi

# Runs the planted case NAME in a work directory under $WORK, and checks
# that it failed, said where, and went no further. These checks end the
# case by exit, not by fail: they must hold also where fail itself is
# what went wrong.
expect_planted_failure() {
  local status=0
  ZUNDATE_PLANTED=1 TMPDIR=$WORK bash "$0" "planted_$1" >"$WORK/out" 2>&1 || status=$?
  wrong() {
    echo "FAIL: $1: $2" >&2
    exit 1
  }
  [ "$status" -eq 1 ] || wrong "$1" "status $status: $(cat "$WORK/out")"
  grep -q "FAIL at .*printing_helper.*: planted" "$WORK/out" || wrong "$1" "said $(cat "$WORK/out")"
  [ -z "$(find "$WORK" -name went-on)" ] || wrong "$1" "the case went on after its failure"
  ! grep -q "^ok " "$WORK/out" || wrong "$1" "reported ok"
}

case_fail_in_the_case_itself() { expect_planted_failure own_shell; }
case_fail_in_a_substitution() { expect_planted_failure substitution; }
case_fail_in_a_pipeline() { expect_planted_failure pipeline; }
case_fail_in_a_subshell() { expect_planted_failure subshell; }
case_fail_in_the_background() { expect_planted_failure background; }

e2e_main "$@"
