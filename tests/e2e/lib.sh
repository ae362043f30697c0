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
  setup "${@:1:$#-1}"
  "case_$name"
  [ ! -e "$WORK/.failed" ] || exit 1
  echo "ok $name"
}

e2e_finish() {
  local status=$1
  [ ! -e "$WORK/.failed" ] || status=1
  if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then  # passed, or skipped
    rm -rf "$WORK"
  else
    echo "kept the work directory: $WORK" >&2
  fi
  exit "$status"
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
  if [ "$BASHPID" != "${E2E_SHELL-$BASHPID}" ]; then
    : >>"$WORK/.failed"
    kill -USR1 "$E2E_SHELL" 2>/dev/null
  fi
  exit 1
}

# Prints each WORD in single quotes, for a command that a shell of make's
# or CMake's reads again: a space or a letter beyond ASCII stays in its
# word.
quoted() {
  local word sep=""
  for word; do
    printf "%s'%s'" "$sep" "${word//\'/\'\\\'\'}"
    sep=" "
  done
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

# Compiles a locale NAME whose time format is T_FMT into $WORK/locales,
# in CHARMAP, and checks that the C library reads it back.
make_locale() {
  local name=$1 charmap=$2 t_fmt=$3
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
t_fmt_ampm "%I:%M:%S %p"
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

# Packs the build in BUILD with CPack into its one archive, named by the
# glob NAME, checks that it holds exactly the FILES that follow under its
# top directory, and unpacks it into INTO. Sets $top to that directory.
expect_archive() {
  local build=$1 name=$2 into=$3 archive
  shift 3
  cpack --config "$build/CPackConfig.cmake" -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$WORK/cpack.log")"
  archive=$(find "$WORK/out" -maxdepth 1 -name "$name")
  [ -n "$archive" ] || fail "no archive: $(ls "$WORK/out")"
  top=$(basename "$archive")
  top=${top%.tar.gz}
  top=${top%.zip}
  (cd "$WORK" && cmake -E tar tf "$archive") | grep -v '/$' | sort >"$WORK/list"
  printf "$top/%s\n" "$@" | sort | cmp -s - "$WORK/list" ||
    fail "archive holds: $(cat "$WORK/list")"
  mkdir -p "$into"
  (cd "$into" && cmake -E tar xf "$archive") || fail "cannot unpack"
}

# The literal of line LINE of stamp FILE, as it stands between its quotes.
stamp_literal() {
  LC_ALL=C sed -n "$2s/^  [A-Za-z]* = '\(.*\)';\r\$/\1/p" "$1"
}

# The case needs root (to mount, to chroot): for anyone else it ends
# here, skipped, saying WHY.
needs_root() {
  [ "$(id -u)" -eq 0 ] && return 0
  echo "skipped: needs root: $*"
  exit 77
}

# Runs COMMAND... as a user whom file modes bind: as root, user 65534,
# who must reach $WORK (where it cannot, the case is skipped); as anyone
# else, that user.
as_nobody() {
  [ "$(id -u)" -eq 0 ] || { "$@"; return; }
  local nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${nobody[@]}" test -x "$WORK" 2>/dev/null || {
    echo "skipped: user 65534 cannot reach $WORK"
    exit 77
  }
  "${nobody[@]}" "$@"
}

# Runs COMMAND... in a mount namespace of its own, its mounts kept from
# every other namespace: as root, or, for anyone else, in a user namespace
# in which that user is root. The proc mount is made private first; "/"
# may be no mount at all in a chroot, so its propagation is left as it is.
in_own_mounts() {
  if [ "$(id -u)" -eq 0 ]; then
    unshare --mount --propagation unchanged \
      sh -c 'mount --make-private /proc && exec "$@"' _ "$@"
  else
    unshare --user --map-root-user --mount "$@"
  fi
}

# The case needs in_own_mounts: where it cannot be had (no unshare, or
# user namespaces refused to an ordinary user), it ends here, skipped.
needs_own_mounts() {
  command -v unshare >/dev/null && in_own_mounts true 2>/dev/null && return 0
  echo "skipped: needs a mount namespace of its own (root, or user namespaces)"
  exit 77
}

# Runs COMMAND... on a machine whose kernel calls itself SYSTEM MACHINE,
# told to the launcher as HOW says, with a tmpfs over /proc/sys/kernel:
#   proc         /proc/sys/kernel/ostype and arch say it (uname says this
#                machine's own kind, which must not count)
#   uname        a uname on PATH says it; /proc/sys/kernel holds nothing
#   ostype-only  ... and /proc/sys/kernel holds ostype alone, as before
#                Linux 6.1
#   arch-empty   ... ostype and an empty arch
#   arch-directory  ... ostype, and a directory named arch
#   off-path     ... but by the system's own uname, /usr/bin/uname, with
#                no uname on PATH
#   nothing      nothing says it: /proc/sys/kernel is empty, and every
#                uname on the system is made a file that cannot be run
as_machine() {
  local how=$1 system=$2 machine=$3 fake=$WORK/fake-machine
  shift 3
  rm -rf "$fake"
  mkdir -p "$fake/bin"
  printf '#!/bin/sh\ncase $1 in -m) echo %s ;; *) echo %s ;; esac\n' \
    "$machine" "$system" >"$fake/bin/uname"
  chmod +x "$fake/bin/uname"
  : >"$fake/not-a-program"
  case $how in
    proc | nothing) ;;
    off-path) set -- env PATH="$fake/nothing" "$@" ;;
    *) set -- env PATH="$fake/bin:$PATH" "$@" ;;
  esac
  in_own_mounts sh -c '
    how=$1 system=$2 machine=$3 fake=$4 kernel=/proc/sys/kernel
    shift 4
    mount -t tmpfs none "$kernel" || exit 125
    case $how in
      proc) printf "%s\n" "$system" >"$kernel/ostype" && printf "%s\n" "$machine" >"$kernel/arch" ;;
      ostype-only) printf "Linux\n" >"$kernel/ostype" ;;
      arch-empty) printf "Linux\n" >"$kernel/ostype" && : >"$kernel/arch" ;;
      arch-directory) printf "Linux\n" >"$kernel/ostype" && mkdir "$kernel/arch" ;;
    esac || exit 125
    # The system'"'"'s own uname: the fake one, or a file that cannot run.
    case $how in
      off-path) own=$fake/bin/uname ;;
      nothing) own=$fake/not-a-program ;;
      *) own="" ;;
    esac
    for uname in /usr/bin/uname /bin/uname; do
      [ -z "$own" ] || [ ! -e "$uname" ] || mount --bind "$own" "$uname" || exit 125
    done
    exec "$@"' _ "$how" "$system" "$machine" "$fake" "$@"
}

# The project's examples, each a project of its own.
EXAMPLES=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../examples" && pwd)

# Copies examples/EXAMPLE (examples/pascal if none is named) into
# PROJECT, its zundate to come in PROJECT/tools.
copy_example() {
  local project=$1 example=${2:-pascal}
  mkdir -p "$project/tools"
  cp -r "$EXAMPLES/$example/." "$project"
}

# PROGRAM prints exactly the two constants of the stamp at STAMP.
expect_prints_its_stamp() {
  local program=$1 stamp=$2
  [ -s "$stamp" ] || fail "no stamp at $stamp"
  { stamp_literal "$stamp" 3; stamp_literal "$stamp" 4; } >"$WORK/values"
  "$program" >"$WORK/printed" || fail "$program failed"
  cmp -s "$WORK/values" "$WORK/printed" ||
    fail "$program printed $(od -An -c "$WORK/printed"), the stamp holds $(od -An -c "$WORK/values")"
}

# Every language mode of fpc 3.2.2.
FPC_MODES=(fpc objfpc delphi tp macpas iso extendedpascal delphiunicode)

# Builds the example project in PROJECT with make and the arguments that
# follow, in every mode of FPC_MODES, and checks that the program prints
# DATE and TIME: the values of its constants. A DATE of "-" expects the
# values that the stamp in PROJECT/tools holds after each build. With
# --rejected-in MODE first, fpc must refuse the stamp in that mode, as a
# malformed UTF-8 string.
expect_example_prints() {
  local rejected_in=""
  if [ "$1" = --rejected-in ]; then
    rejected_in=$2
    shift 2
  fi
  local project=$1 date=$2 time=$3 mode
  shift 3
  command -v fpc >/dev/null || fail "fpc is missing"
  cp "$project/hello.pas" "$WORK/hello.pas"
  for mode in "${FPC_MODES[@]}"; do
    # ISO and Extended Pascal have no uses clause: the stamp follows the
    # program heading there.
    case $mode in
      iso | extendedpascal) sed '/^uses$/,/;$/d' "$WORK/hello.pas" >"$project/hello.pas" ;;
      *) cp "$WORK/hello.pas" "$project/hello.pas" ;;
    esac
    if [ "$mode" = "$rejected_in" ]; then
      ! (cd "$project" && make -s MODE="$mode" "$@") >"$WORK/make.log" 2>&1 &&
        grep -q 'Malformed UTF-8' "$WORK/make.log" ||
        fail "$mode mode did not refuse the stamp: $(cat "$WORK/make.log")"
      rm -rf "$project/build"
      continue
    fi
    (cd "$project" && make -s MODE="$mode" "$@") >"$WORK/make.log" 2>&1 ||
      fail "make in $mode mode: $(cat "$WORK/make.log")"
    if [ "$date" = - ]; then
      expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
    else
      printf '%s\n%s\n' "$date" "$time" >"$WORK/values"
      "$project/build/hello" >"$WORK/printed" || fail "hello failed"
      cmp -s "$WORK/values" "$WORK/printed" ||
        fail "$mode mode printed $(od -An -c "$WORK/printed"), expected $(od -An -c "$WORK/values")"
    fi
    rm -rf "$project/build"
  done
  cp "$WORK/hello.pas" "$project/hello.pas"
}
