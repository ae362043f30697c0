# Helpers shared by the end-to-end tests. Each test runs in a fresh
# temporary directory, removed when it ends.

set -u

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zundate-e2e.XXXXXX")
chmod 755 "$WORK"
trap 'rm -rf "$WORK"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The stamp for DATE and TIME_LITERAL, the time already as a Pascal literal.
stamp_bytes() {
  printf "{- ZunDate.inc -}\r\nconst\r\n  CompileDate = '%s';\r\n  CompileTime = %s;\r\n" "$1" "$2"
}

# Runs COMMAND..., keeping its exit status in $status and its output in
# $WORK/stdout and $WORK/stderr.
run() {
  status=0
  "$@" >"$WORK/stdout" 2>"$WORK/stderr" </dev/null || status=$?
}

# The last run ended with status 0 and wrote nothing to stdout or stderr.
expect_silent_success() {
  [ "$status" -eq 0 ] || fail "exit status $status, expected 0"
  [ ! -s "$WORK/stdout" ] || fail "stdout not empty: $(head -c 300 "$WORK/stdout")"
  [ ! -s "$WORK/stderr" ] || fail "stderr not empty: $(head -c 300 "$WORK/stderr")"
}

# FILE holds exactly DATE and TIME_LITERAL's stamp.
expect_stamp() {
  local file=$1 date=$2 time=$3
  [ -f "$file" ] || fail "no stamp at $file"
  stamp_bytes "$date" "$time" >"$WORK/expected"
  cmp -s "$WORK/expected" "$file" ||
    fail "stamp differs: got $(od -An -c "$file" | tr -s ' ' | head -c 400)"
}

# FILE holds exactly the bytes of TEXT.
expect_bytes() {
  printf '%s' "$2" | cmp -s - "$1" || fail "$1 changed: $(od -An -c "$1" | head -c 300)"
}

# The local moment, as the stamp's fields put in order.
now() { date '+%Y %m %d %H:%M:%S'; }

# FILE holds a whole stamp of a moment from BEFORE to AFTER (both from
# now), with the time fields joined by SEP.
expect_stamp_of_now() {
  local file=$1 sep=$2 before=$3 after=$4 date time n=${#2}
  date=$(LC_ALL=C sed -n "3s/^  CompileDate = '\(.*\)';\r\$/\1/p" "$file")
  time=$(LC_ALL=C sed -n "4s/^  CompileTime = '\(.*\)';\r\$/\1/p" "$file")
  expect_stamp "$file" "$date" "'$time'"
  local hour=${time:0:2} minute=${time:2+n:2} second=${time:4+2*n:2}
  [ "$time" = "$hour$sep$minute$sep$second" ] ||
    fail "time text '$time' is not joined by '$sep'"
  [[ "$date" =~ ^[0-9]{2}\ [0-9]{2}\ [0-9]{4}$ &&
     "$hour$minute$second" =~ ^[0-9]{6}$ ]] || fail "not a date and time: '$date' '$time'"
  local moment="${date:6:4} ${date:0:2} ${date:3:2} $hour:$minute:$second"
  [[ ! "$moment" < "$before" && ! "$moment" > "$after" ]] ||
    fail "stamp says '$moment', the clock went from '$before' to '$after'"
}
