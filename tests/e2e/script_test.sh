# The script that is tools/zundate in every Linux layout: which program it
# runs on which machine, however it is started, and the stamp it writes
# itself with date(1) where no program of this machine's can run.
# Usage: bash script_test.sh SCRIPT TEST_BUILD CASE
#
# The machine is changed with as_machine (namespaces.sh). Most cases run stub
# programs that note which of them ran; those that compare bytes run the
# x86-64 test build, its clock stopped by ZUNDATE_CLOCK, and date(1)
# under faketime at the same moment.
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/namespaces.sh"

setup() {
  SCRIPT=$(realpath "$1")
  TEST_BUILD=$(realpath "$2")
  PROJECT=$WORK/project
  TOOLS=$PROJECT/tools
  mkdir -p "$TOOLS"
  cp "$SCRIPT" "$TOOLS/zundate"
}

# Every program name the script may pick: each kind's of the list, and
# the names it gives other systems' programs.
STUBS="$(machine_rows | awk '{ print $2 }' | tr '\n' ' ')zundate-Darwin-arm64 zundate-FreeBSD-amd64"

# A machine that no kind of the list claims: it gets the script's stamp.
UNCLAIMED=s390x

# Puts into DIRECTORY a stub of each name of STUBS, which notes MARK (a
# word, if given) and its name, and its arguments, in $WORK/ran, and, as
# the program does, says nothing.
add_stubs() {
  local name
  for name in $STUBS; do
    printf '#!/bin/sh\nprintf "%%s" %s >>"%s"\nprintf "|%%s" "$@" >>"%s"\n' \
      "${2-}$name" "$WORK/ran" "$WORK/ran" >"$1/$name"
    chmod +x "$1/$name"
  done
}

# The line the script writes where it stamps by itself: MACHINE as it
# names it, and why.
fallback_line() {
  printf "zundate: no program for this machine (%s): %s; stamping with date(1), ':' between the time fields\n" "$1" "$2"
}

# The last run started the stub NAME with the arguments "one" and "two
# words", and said nothing.
expect_ran() {
  local what=$1 name=$2
  expect_silent_success
  [ "$(cat "$WORK/ran" 2>/dev/null)" = "$name|one|two words" ] ||
    fail "$what ran $(cat "$WORK/ran" 2>/dev/null), not $name"
}

# The last run wrote the stamp by itself, into DIRECTORY, saying LINE on
# standard error and nothing else, with status 0.
expect_stamped_by_itself() {
  local what=$1 directory=$2 line=$3
  [ "$status" -eq 0 ] || fail "$what: exit status $status"
  [ ! -s "$WORK/stdout" ] || fail "$what: stdout: $(cat "$WORK/stdout")"
  [ "$(cat "$WORK/stderr")" = "$line" ] || fail "$what: said $(cat "$WORK/stderr")"
  [ ! -e "$WORK/ran" ] || fail "$what: ran $(cat "$WORK/ran")"
  [[ $(stamp_literal "$directory/ZunDate.inc" 4) =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] ||
    fail "$what: no stamp in $directory"
  [ -z "$(find "$directory" -name '.ZunDate.inc.*')" ] || fail "$what: left a partial stamp"
}

# The rows of case_machines: how the kernel tells its kind (as_machine),
# the system, the machine, and the program the script must run there.
# Each kernel name of the list, by /proc and by uname, runs its kind's
# program; the first of each kind also by every other way there is to
# tell it; MSYS, MinGW and Cygwin run zundate.exe, other systems a
# program by their own names, and a machine no kind claims none ("-").
machine_table() {
  local preset program machines also how machine
  while read -r preset program machines also _; do
    [ "$machines" != - ] || continue
    for machine in ${machines//,/ }; do
      echo "proc Linux $machine $program"
      echo "uname Linux $machine $program"
    done
    for how in off-path ostype-only arch-empty arch-directory; do
      echo "$how Linux ${machines%%,*} $program"
    done
  done < <(machine_rows)
  if machine_rows | awk '$2 == "zundate.exe"' | grep -q .; then
    cat <<'SYSTEMS'
uname MINGW64_NT-10.0-19045 x86_64 zundate.exe
uname MINGW32_NT-6.1 i686 zundate.exe
uname MSYS_NT-10.0-19045 x86_64 zundate.exe
uname CYGWIN_NT-10.0-19045 x86_64 zundate.exe
SYSTEMS
  fi
  cat <<SYSTEMS
uname Darwin arm64 zundate-Darwin-arm64
uname FreeBSD amd64 zundate-FreeBSD-amd64
proc Linux $UNCLAIMED -
uname Linux $UNCLAIMED -
nothing - - -
SYSTEMS
}

# Which program each machine gets, however the kernel says what it is. A
# row whose program is "-" has none: the script stamps by itself.
case_machines() {
  needs_own_mounts
  add_stubs "$TOOLS"
  cd "$PROJECT" || fail "no project"
  local how system machine name
  while read -r how system machine name; do
    rm -f "$WORK/ran" "$TOOLS/ZunDate.inc"
    run as_machine "$how" "$system" "$machine" tools/zundate one "two words"
    if [ "$name" != - ]; then
      expect_ran "$system $machine by $how" "$name"
    elif [ "$how" = nothing ]; then
      expect_stamped_by_itself "$how" "$TOOLS" "$(fallback_line unknown \
        "neither /proc/sys/kernel/arch nor uname tells its kind")"
    else
      expect_stamped_by_itself "$system $machine by $how" "$TOOLS" \
        "$(fallback_line "$system $machine" "tools/zundate-linux-$machine is missing")"
    fi
  done < <(machine_table)
}

# Every way of starting the script runs the program beside the script
# itself: through symbolic links to it (from a directory on PATH, from
# the project's root, a link to a link), each in a directory that has
# programs of its own, which must not run; and by a path that starts
# with "-" (found on PATH, or given to execve as it is).
case_started_by_other_paths() {
  needs_own_mounts
  add_stubs "$TOOLS"
  mkdir -p "$WORK/bin" "$WORK/-lead/proj/tools"
  add_stubs "$WORK/bin" beside-a-link:
  add_stubs "$PROJECT" beside-a-link:
  ln -s "$TOOLS/zundate" "$WORK/bin/zundate"
  ln -s zundate "$WORK/bin/chain"
  ln -s tools/zundate "$PROJECT/zundate"
  ln -s ../project/tools/zundate "$WORK/bin/relative"
  cp "$SCRIPT" "$WORK/-lead/proj/tools/zundate"
  add_stubs "$WORK/-lead/proj/tools" lead:
  local how program command
  while read -r how program command; do
    rm -f "$WORK/ran"
    # shellcheck disable=SC2086
    run as_machine proc Linux x86_64 sh -c "cd '$WORK' && $command one 'two words'"
    expect_ran "$how" "$program"
  done <<'TABLE'
link-on-path      zundate-linux-x86_64        PATH=bin:$PATH zundate
link-to-a-link    zundate-linux-x86_64        bin/chain
relative-link     zundate-linux-x86_64        bin/relative
link-in-root      zundate-linux-x86_64        cd project && ./zundate
dash-on-path      lead:zundate-linux-x86_64   PATH=-lead/proj/tools:$PATH zundate
dash-by-execve    lead:zundate-linux-x86_64   env -- -lead/proj/tools/zundate
TABLE
}

# The script without its programs: a copy, a hard link, in a directory
# whose name has a backslash, a tab and a quote, which the line shows as
# it is. It stamps where it is.
case_script_alone() {
  needs_own_mounts
  local how directory
  while read -r how directory; do
    directory=$WORK/$(printf '%b' "$directory")
    mkdir -p "$directory"
    case $how in
      copy) cp "$SCRIPT" "$directory/zundate" ;;
      hard-link) cp "$SCRIPT" "$WORK/script" && ln "$WORK/script" "$directory/zundate" ;;
    esac
    rm -f "$WORK/ran"
    run as_machine proc Linux x86_64 "$directory/zundate"
    expect_stamped_by_itself "$how" "$directory" \
      "$(fallback_line "Linux x86_64" "$directory/zundate-linux-x86_64 is missing")"
  done <<'TABLE'
copy       alone
hard-link  linked
copy       back\\cslash\ttab'quote
TABLE
}

# The program's status, report and silence are the script's: a run that
# stamps says nothing, one that ends with a report ends 1 with that
# report alone.
case_program_status_passes_through() {
  needs_own_mounts
  cp "$TEST_BUILD" "$TOOLS/zundate-linux-x86_64"
  local seconds program_status
  # 7 March 2026, 09:05:03 UTC, and the year 10000, which the date cannot hold.
  for seconds in 1772874303 253402300800; do
    rm -f "$TOOLS/ZunDate.inc"
    TZ=UTC ZUNDATE_CLOCK=$seconds run "$TOOLS/zundate-linux-x86_64"
    program_status=$status
    mv "$WORK/stderr" "$WORK/program.stderr"
    mv "$TOOLS/ZunDate.inc" "$WORK/program.stamp"
    TZ=UTC ZUNDATE_CLOCK=$seconds run as_machine proc Linux x86_64 "$TOOLS/zundate"
    [ "$status" -eq "$program_status" ] || fail "$seconds: status $status, the program's $program_status"
    [ ! -s "$WORK/stdout" ] || fail "$seconds: stdout: $(cat "$WORK/stdout")"
    cmp -s "$WORK/stderr" "$WORK/program.stderr" ||
      fail "$seconds: said $(od -c "$WORK/stderr" | head -5), the program $(od -c "$WORK/program.stderr" | head -5)"
    cmp -s "$TOOLS/ZunDate.inc" "$WORK/program.stamp" || fail "$seconds: another stamp"
  done
  [ "$program_status" -eq 1 ] && [ -s "$WORK/program.stderr" ] ||
    fail "the year 10000 made no report: this case proves nothing"
}

# Where no program of this machine's can run (a kind with none, or the
# x86-64 program without its run bit), the script's own stamp has the
# x86-64 program's bytes for the same moment in the C locale, under each
# shell a machine may have as sh, and a line says so.
case_stamp_by_itself_is_the_programs() {
  needs_own_mounts
  command -v faketime >/dev/null || fail "faketime is missing"
  command -v busybox >/dev/null || fail "busybox is missing"
  local moment expected=$WORK/expected shell how system machine line
  cd "$PROJECT" || fail "no project"
  for moment in "2026-03-07 09:05:03" "2038-01-19 03:14:08" "1999-12-31 23:59:59"; do
    rm -f "$TOOLS/zundate-linux-x86_64"
    cp "$TEST_BUILD" "$TOOLS/zundate-linux-x86_64"
    rm -f "$TOOLS/ZunDate.inc"
    TZ=UTC ZUNDATE_CLOCK=$(TZ=UTC date -d "$moment" +%s) run "$TOOLS/zundate-linux-x86_64"
    expect_silent_success
    mv "$TOOLS/ZunDate.inc" "$expected"
    chmod -x "$TOOLS/zundate-linux-x86_64"
    while read -r shell how system machine line; do
      [ -n "$shell" ] || continue
      machine=${machine/UNCLAIMED/$UNCLAIMED} line=${line/UNCLAIMED/$UNCLAIMED}
      rm -f "$TOOLS/ZunDate.inc"
      # shellcheck disable=SC2086
      TZ=UTC run as_machine "$how" "$system" "$machine" \
        faketime -f "$moment" ${shell//+/ } tools/zundate
      [ "$status" -eq 0 ] || fail "$shell on $system $machine: exit status $status"
      [ ! -s "$WORK/stdout" ] || fail "$shell on $system $machine: stdout: $(cat "$WORK/stdout")"
      [ "$(cat "$WORK/stderr")" = "$(fallback_line "$system $machine" "tools/${line}")" ] ||
        fail "$shell on $system $machine: said $(cat "$WORK/stderr")"
      cmp -s "$expected" "$TOOLS/ZunDate.inc" ||
        fail "$shell on $system $machine at $moment: $(od -c "$TOOLS/ZunDate.inc" | head -8), the program's $(od -c "$expected" | head -8)"
      [ "$(ls -A "$TOOLS" | sort | tr '\n' ' ')" = "ZunDate.inc zundate zundate-linux-x86_64 " ] ||
        fail "$shell: left $(ls -A "$TOOLS")"
    done <<'TABLE'
dash          uname  Linux   UNCLAIMED  zundate-linux-UNCLAIMED is missing
bash+--posix  uname  Linux   UNCLAIMED  zundate-linux-UNCLAIMED is missing
busybox+sh    uname  Linux   UNCLAIMED  zundate-linux-UNCLAIMED is missing
dash          uname  Darwin  arm64    zundate-Darwin-arm64 is missing
bash+--posix  uname  Darwin  arm64    zundate-Darwin-arm64 is missing
busybox+sh    uname  Darwin  arm64    zundate-Darwin-arm64 is missing
dash          proc   Linux   x86_64   zundate-linux-x86_64 cannot be run here
bash+--posix  proc   Linux   x86_64   zundate-linux-x86_64 cannot be run here
busybox+sh    proc   Linux   x86_64   zundate-linux-x86_64 cannot be run here
TABLE
  done
}

# Eight runs at once that all stamp by themselves leave one whole stamp,
# and no file of their own; a reader meanwhile finds a whole stamp every
# time, the earlier one or a new one.
case_runs_at_once() {
  local round i before reader size
  size=$(stamp_size "'00:00:00'")
  "$TOOLS/zundate" 2>/dev/null
  for round in 1 2 3; do
    before=$(now)
    rm -f "$WORK/stop"
    (while [ ! -e "$WORK/stop" ]; do
       [ "$(wc -c <"$TOOLS/ZunDate.inc")" -eq "$size" ] || fail "a reader found $(od -c "$TOOLS/ZunDate.inc")"
     done) &
    reader=$!
    for i in 1 2 3 4 5 6 7 8; do
      (status=0
       "$TOOLS/zundate" 2>"$WORK/stderr.$i" || status=$?
       [ "$status" -eq 0 ] || fail "run $i: exit status $status") &
    done
    wait $(jobs -p | grep -vx "$reader")
    : >"$WORK/stop"
    wait "$reader"
    for i in 1 2 3 4 5 6 7 8; do
      [ "$(wc -l <"$WORK/stderr.$i")" -eq 1 ] || fail "run $i said $(cat "$WORK/stderr.$i")"
    done
    expect_stamp_of_now "$TOOLS/ZunDate.inc" ":" "$before" "$(now)"
    [ "$(ls -A "$TOOLS" | sort | tr '\n' ' ')" = "ZunDate.inc zundate " ] ||
      fail "left $(ls -A "$TOOLS")"
  done
}

# A full disk: the line, the earlier stamp kept, no file of the run's own.
case_full_disk() {
  needs_own_mounts
  mkdir "$WORK/full"
  run in_own_mounts sh -c '
    mount -t tmpfs -o size=64k none "$1" && mkdir "$1/tools" && cp "$2" "$1/tools/zundate" &&
      printf earlier >"$1/tools/ZunDate.inc" || exit 125
    cat /dev/zero >"$1/filler" 2>/dev/null
    "$1/tools/zundate" && ls -A "$1/tools" && cat "$1/tools/ZunDate.inc"' _ "$WORK/full" "$SCRIPT"
  [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$WORK/stderr")"
  [ "$(cat "$WORK/stdout")" = "$(printf 'ZunDate.inc\nzundate\nearlier')" ] ||
    fail "left $(cat "$WORK/stdout")"
  [ "$(wc -l <"$WORK/stderr")" -eq 1 ] || fail "said $(cat "$WORK/stderr")"
}

# Where the script may not write its stamp, it says its line, writes
# nothing, and ends 0: tools/ read-only, a read-only stamp (kept as it
# is), a directory at the stamp's name.
case_stamp_it_may_not_write() {
  local what
  for what in directory stamp name; do
    rm -rf "$TOOLS"
    mkdir -p "$TOOLS"
    cp "$SCRIPT" "$TOOLS/zundate"
    case $what in
      directory) chmod 555 "$TOOLS" ;;
      stamp) printf 'earlier' >"$TOOLS/ZunDate.inc" && chmod 444 "$TOOLS/ZunDate.inc" && chmod 777 "$TOOLS" ;;
      name) mkdir "$TOOLS/ZunDate.inc" && chmod 777 "$TOOLS" ;;
    esac
    run as_nobody "$TOOLS/zundate"
    [ "$status" -eq 0 ] || fail "$what: exit status $status"
    [ ! -s "$WORK/stdout" ] || fail "$what: stdout: $(cat "$WORK/stdout")"
    [ "$(wc -l <"$WORK/stderr")" -eq 1 ] && grep -q "^zundate: no program for this machine" "$WORK/stderr" ||
      fail "$what: said $(cat "$WORK/stderr")"
    case $what in
      directory) [ ! -e "$TOOLS/ZunDate.inc" ] || fail "a stamp in a read-only directory" ;;
      stamp) expect_bytes "$TOOLS/ZunDate.inc" earlier ;;
      name) [ -d "$TOOLS/ZunDate.inc" ] && [ -z "$(ls -A "$TOOLS/ZunDate.inc")" ] ||
              fail "wrote into the directory at the stamp's name" ;;
    esac
    [ "$(ls -A "$TOOLS" | sort | tr '\n' ' ')" = "ZunDate.inc zundate " ] ||
      [ "$what" = directory ] || fail "$what: left $(ls -A "$TOOLS")"
    chmod 755 "$TOOLS"
  done
}

e2e_main "$@"
