# Helpers shared by the end-to-end tests. A script defines a `setup`
# function and its cases as `case_NAME` functions, and ends with
# `e2e_main "$@"`:
#
#   bash SCRIPT --list            prints the names of its cases
#   bash SCRIPT ARGUMENT... NAME  runs `setup ARGUMENT...`, then case NAME,
#                                 in a fresh work directory ($WORK)
#
# The work directory is removed when the case passes or is skipped, and
# kept, with its path printed, when it fails. A `fail` anywhere fails the
# case: in the case itself, or in a helper run in a subshell ($(...), a
# pipeline, ( ... )).

set -u

# The programs see no locale, zone or hook of the caller's: each case
# sets the ones it tests.
export LC_ALL=C
unset LANG LC_TIME LOCPATH TZ ZUNDATE_CLOCK ZUNDATE_HOOK

# The command that runs a program built for another machine
# (ZUNDATE_EMULATOR, as CTest sets it for a cross build); empty for this
# machine's own programs.
read -ra EMU <<<"${ZUNDATE_EMULATOR:-}"

# The list of machine kinds: its rows, one a line, without comments, the
# columns separated by blanks (preset program machines also elf packages
# runner; cmake/machines.txt says what each holds).
MACHINES_LIST=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../cmake" && pwd)/machines.txt
machine_rows() { awk '!/^#/ && NF' "$MACHINES_LIST"; }

# The README's step 3 ($README), its lines as they stand there: from the
# .gitattributes line to the git add that records the run bits.
readme_step_3() {
  sed -n '/-text. >>\.gitattributes$/,/^ *git add -f --chmod=+x /p' "$README"
}

# The first block of lines indented by four spaces ($README's code)
# after the first line that matches the extended regular expression
# PATTERN, without the indent; the blank lines within it kept.
readme_block_after() {
  awk -v pattern="$1" '
    !found { found = $0 ~ pattern; next }
    /^    / { printf "%s", blanks; blanks = ""; print substr($0, 5); inside = 1; next }
    /^$/ { if (inside) blanks = blanks "\n"; next }
    inside { exit }' "$README"
}

# The project's version, from its one home, project() in CMakeLists.txt.
project_version() {
  sed -n 's/^project(zundate VERSION \([0-9.]*\) .*/\1/p' "$(dirname "$MACHINES_LIST")/../CMakeLists.txt"
}

# The case needs programs run without an emulator: under one it ends
# here, skipped (status 77), saying WHY.
native_only() {
  if [ ${#EMU[@]} -gt 0 ]; then
    echo "skipped under ${EMU[0]}: $*"
    exit 77
  fi
}

e2e_main() {
  if [ "${1-}" = --list ]; then
    declare -F | sed -n 's/^declare -f case_//p'
    exit 0
  fi
  [ $# -ge 1 ] || { echo "usage: bash $0 ARGUMENT... CASE | --list" >&2; exit 2; }
  local name=${!#}
  declare -F "case_$name" >/dev/null || { echo "$0: no case $name" >&2; exit 2; }
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/zundate-e2e.XXXXXX")
  chmod 755 "$WORK"
  E2E_SHELL=$BASHPID
  trap 'e2e_finish $?' EXIT
  trap 'exit 1' USR1  # a fail in a subshell (see fail)
  # A case interrupted by ^C has found nothing to look at: it leaves
  # nothing behind, also where a program it waited for took the signal
  # itself and failed. (bash ends a case by a hang-up or TERM at once.)
  trap 'INTERRUPTED=1 && exit 130' INT
  setup "${@:1:$#-1}"
  "case_$name"
  [ ! -e "$WORK/.failed" ] || exit 1
  echo "ok $name"
}

e2e_finish() {
  local status=$1
  # A job that fails while the case ends, or a second ^C, must not cut
  # the finish short.
  trap '' USR1 INT
  # No process of the case outlives it: a failed case ends at once, also
  # where a job of its own would have run on (a reader waiting for runs
  # that ended early).
  # shellcheck disable=SC2046
  kill $(descendants_of "$E2E_SHELL") 2>/dev/null
  # A job that fails as it is ended (its own trap) fails the case too.
  wait 2>/dev/null
  [ ! -e "$WORK/.failed" ] || status=1
  if [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || [ -n "${INTERRUPTED-}" ]; then
    rm -rf "$WORK"
  else
    echo "kept the work directory: $WORK" >&2
  fi
  exit "$status"
}

# Prints the pids of every process below PID that runs now, from /proc.
descendants_of() {
  local -A children=()
  local stat line pid parent queue=("$1")
  for stat in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null <"$stat" || continue
    pid=${line%% *}
    line=${line##*) }  # past the command's name, which may hold blanks
    parent=${line#* }
    children[${parent%% *}]+=" $pid"
  done
  while [ ${#queue[@]} -gt 0 ]; do
    for pid in ${children[${queue[0]}]-}; do
      [ "$pid" = "$BASHPID" ] || echo "$pid"
      queue+=("$pid")
    done
    queue=("${queue[@]:1}")
  done
}

# Ends the case with MESSAGE, saying where: each caller from here up to
# the case function, as file:line.
fail() {
  local i where=""
  for ((i = 1; i < ${#FUNCNAME[@]}; i++)); do
    where+="${where:+ <- }$(basename "${BASH_SOURCE[$i]}"):${BASH_LINENO[$((i - 1))]} ${FUNCNAME[$i]}"
    [[ ${FUNCNAME[$i]} == case_* ]] && break
  done
  echo "FAIL at $where: $*" >&2
  # In a subshell, exit ends only the subshell: the case is told to end
  # too, and the record fails it even where the signal comes too late.
  # Only the first to fail tells it, so that no second signal cuts its
  # finish short.
  if [ "$BASHPID" != "${E2E_SHELL-$BASHPID}" ] &&
    (set -C && : >"$WORK/.failed") 2>/dev/null; then
    kill -USR1 "$E2E_SHELL" 2>/dev/null
  fi
  exit 1
}

# The case runs TEST_BUILD, the program's objects linked with hooks
# (test_build_hooks.c), in place of the program that ships at ZUNDATE,
# as the script's setup names them, and says so.
use_test_build() {
  echo "runs the test build (its clock or a file call set by a hook)"
  cp "$TEST_BUILD" "$ZUNDATE"
}

# The stamp for DATE and TIME_LITERAL, the time already as a Pascal
# literal: tests/expected-stamp.txt's lines, each ended by CR LF.
STAMP_LINES=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/expected-stamp.txt
stamp_bytes() {
  local line
  while IFS= read -r line; do
    [[ $line != "#"* ]] || continue
    line=${line/DATE/"$1"}
    printf '%s\r\n' "${line/TIME/"$2"}"
  done <"$STAMP_LINES"
}

# The size in bytes of the stamp whose time literal is TIME_LITERAL.
stamp_size() { stamp_bytes "00 00 0000" "$1" | wc -c; }

# Runs COMMAND..., keeping its exit status in $status and its output in
# $WORK/stdout and $WORK/stderr.
run() {
  status=0
  "$@" >"$WORK/stdout" 2>"$WORK/stderr" </dev/null || status=$?
}

# The last run ended with status 0 and wrote nothing to stdout or stderr.
expect_silent_success() {
  [ "$status" -eq 0 ] ||
    fail "exit status $status, expected 0; stderr: $(head -c 300 "$WORK/stderr")"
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

# FILE is there and empty: a stamp emptied rather than left half made.
# WHAT, if given, says which run.
expect_emptied_stamp() {
  [ -f "$1" ] && [ ! -s "$1" ] ||
    fail "${2:+$2: }stamp not left empty: $(od -c "$1" 2>&1 | head -c 300)"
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
  date=$(stamp_literal "$file" 3)
  time=$(stamp_literal "$file" 4)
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

# Compiles a locale NAME whose time format is T_FMT, and whose 12-hour
# time format is T_FMT_AMPM (%I:%M:%S %p if not given), into
# $WORK/locales, in CHARMAP, and checks that the C library reads it back.
make_locale() {
  local name=$1 charmap=$2 t_fmt=$3 t_fmt_ampm=${4:-"%I:%M:%S %p"}
  mkdir -p "$WORK/locales"
  cat >"$WORK/$name.src" <<LOCALE
comment_char %
escape_char /
LC_TIME
abday "Sun";"Mon";"Tue";"Wed";"Thu";"Fri";"Sat"
day "Sunday";"Monday";"Tuesday";"Wednesday";"Thursday";"Friday";"Saturday"
abmon "Jan";"Feb";"Mar";"Apr";"May";"Jun";"Jul";"Aug";"Sep";"Oct";"Nov";"Dec"
mon "January";"February";"March";"April";"May";"June";"July";"August";"September";"October";"November";"December"
d_t_fmt "%a %d %b %Y %T"
d_fmt "%d.%m.%Y"
t_fmt "$t_fmt"
am_pm "AM";"PM"
t_fmt_ampm "$t_fmt_ampm"
END LC_TIME
LOCALE
  # Only LC_TIME is defined, which is all the program reads.
  localedef -c -i "$WORK/$name.src" -f "$charmap" "$WORK/locales/$name" \
    >/dev/null 2>&1
  [ -f "$WORK/locales/$name/LC_TIME" ] || fail "localedef made no $name"
}

# Runs COMMAND... and checks a silent run that left at STAMP a whole stamp
# of the moment, its time fields joined by SEP.
expect_run_stamps_now() {
  local stamp=$1 sep=$2 before after
  shift 2
  before=$(now)
  run "$@"
  after=$(now)
  expect_silent_success
  expect_stamp_of_now "$stamp" "$sep" "$before" "$after"
}

# Packs the build in BUILD into its archive, as a release does
# (packaging/pack.sh), checks that it holds exactly the FILES that follow
# under its top directory (a .tar.gz) or at its top (the .zip, which
# holds tools/ itself), and unpacks it into INTO. Sets $archive to it and
# $top to the directory in INTO that holds tools/.
expect_archive() {
  local build=$1 into=$2 prefix
  shift 2
  archive=$(bash "$(dirname "$MACHINES_LIST")/../packaging/pack.sh" "$WORK/out" "$build" 2>"$WORK/pack.log") ||
    fail "pack.sh: $(cat "$WORK/pack.log")"
  top=$(basename "$archive" .tar.gz) prefix=$top/
  [[ $archive != *.zip ]] || top=. prefix=""
  (cd "$WORK" && cmake -E tar tf "$archive") | grep -v '/$' | sort >"$WORK/list"
  printf "$prefix%s\n" "$@" | sort | cmp -s - "$WORK/list" ||
    fail "archive holds: $(cat "$WORK/list")"
  mkdir -p "$into"
  (cd "$into" && cmake -E tar xf "$archive") || fail "cannot unpack"
}

# Writes into DIRECTORY/tools/zundate.sha256 the sums of every other file
# of DIRECTORY/tools, by their paths from DIRECTORY, as a release does.
add_sums() {
  (cd "$1" && sha256sum tools/*) >"$WORK/zundate.sha256" && mv "$WORK/zundate.sha256" "$1/tools/" ||
    fail "cannot sum $1/tools"
}

# Packs BUILD into its archive in OUTDIR as a release does
# (packaging/release.sh): the build's install, and in its tools/ what
# names the release and the sums of its files. Sets $archive to it and
# $release_stage to the directory that holds that tools/.
pack_as_a_release() {
  local build=$1 out=$2 source
  source=$(cd "$(dirname "$MACHINES_LIST")/.." && pwd)
  release_stage=$WORK/release-stage
  rm -rf "$release_stage"
  cmake --install "$build" --prefix "$release_stage" >/dev/null || fail "cannot install $build"
  printf 'zundate %s, commit %s.\r\n' "$(project_version)" "$(git -C "$source" rev-parse HEAD)" \
    >"$release_stage/tools/zundate-release.txt"
  add_sums "$release_stage"
  archive=$(bash "$source/packaging/pack.sh" --with "$release_stage/tools/zundate-release.txt" \
    --with "$release_stage/tools/zundate.sha256" "$out" "$build" 2>"$WORK/pack.log") ||
    fail "pack.sh: $(cat "$WORK/pack.log")"
}

# The literal of line LINE (3 or 4) of stamp FILE, as it stands between
# its quotes; nothing where the line is not the definition's around it.
stamp_literal() {
  local template line lines=() number=0
  while IFS= read -r template; do
    [[ $template != "#"* ]] || continue
    ((++number == $2)) && break
  done <"$STAMP_LINES"
  mapfile -t lines <"$1"
  line=${lines[$2 - 1]-}
  line=${line%$'\r'}
  template=${template/TIME/"'TIME'"}
  template=${template/DATE/TIME}
  local before=${template%%TIME*} after=${template#*TIME}
  [[ $line == "$before"*"$after" ]] || return 0
  line=${line#"$before"}
  printf '%s\n' "${line%"$after"}"
}
