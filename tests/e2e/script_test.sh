# The script that is tools/zundate in every Linux layout: which program it
# runs on which machine, however it is started and whatever the caller's
# settings, and the stamp it writes itself with date(1) where no program
# of this machine's can run.
# Usage: bash script_test.sh SCRIPT TEST_BUILD CASE
#
# The machine is changed with as_machine (namespaces.sh). Most cases run stub
# programs that note which of them ran; those that compare bytes run the
# test build, its clock stopped by ZUNDATE_CLOCK, and give the script a
# date(1) stopped at the same moment.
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

# The shells a machine may have as sh, each with its arguments joined by
# "+": Debian's own, busybox's, and those of other systems (yash, mksh,
# zsh in sh mode, posh).
SHELLS="dash bash+--posix busybox+sh yash mksh zsh+--emulate+sh posh"

# What SHELL itself says on standard error, started as COMMAND... starts
# it, before it reads a line of the script: mksh warns of a locale of the
# caller's that is not there. Its words name the script by the path it is
# given, here tools/zundate of a project with nothing else in it.
shell_says() {
  local shell=$1
  shift
  rm -rf "$WORK/silent"
  mkdir -p "$WORK/silent/tools"
  : >"$WORK/silent/tools/zundate"
  # shellcheck disable=SC2086
  (cd "$WORK/silent" && "$@" ${shell//+/ } tools/zundate 2>&1 >/dev/null)
}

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

# Makes DIRECTORY a directory for the front of PATH whose date(1) is
# stopped at SECONDS since the epoch.
stopped_date() {
  mkdir -p "$1"
  printf '#!/bin/sh\nexec %s -d @%s "$@"\n' "$(command -v date)" "$2" >"$1/date"
  chmod +x "$1/date"
}

# The command that runs COMMAND... with DIRECTORY first on the PATH it is
# given (that of as_machine's machine, say): FIRST_ON_PATH DIRECTORY
# COMMAND...
FIRST_ON_PATH=(sh -c 'PATH=$0:$PATH && export PATH && exec "$@"')

# Makes DIRECTORY a whole PATH of its own: each tool the script or the
# stubs may call, linked to this machine's, but those named after it.
tools_but() {
  local directory=$1 tool
  shift
  mkdir -p "$directory"
  for tool in sh dash bash busybox yash mksh zsh posh readlink ls uname locale od wc printf kill date mkdir mv rm rmdir cat sleep; do
    [[ " $* " == *" $tool "* ]] || ln -sf "$(type -P "$tool")" "$directory/$tool"
  done
}

# The line the script writes where it stamps by itself: MACHINE as it
# names it, WHY, and what it did (the stamp with ':' if not given).
fallback_line() {
  printf 'zundate: no program for this machine (%s): %s; %s\n' "$1" "$2" \
    "${3:-"stamping with date(1), ':' between the time fields"}"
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
  expect_a_stamp_of_its_own "$what" "$directory/ZunDate.inc"
  expect_no_leftovers "$what" "$directory"
}

# STAMP is one the script wrote by itself: a time of two-digit fields
# joined by ':'.
expect_a_stamp_of_its_own() {
  [[ $(stamp_literal "$2" 4) =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] || fail "$1: no stamp at $2"
}

# Nothing of the script's own is left in DIRECTORY.
expect_no_leftovers() {
  [ -z "$(find "$2" -maxdepth 1 -name '.ZunDate.inc.*')" ] ||
    fail "$1: left $(find "$2" -maxdepth 1 -name '.ZunDate.inc.*')"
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

# A copy that holds no program of the kernel's own kind runs that of a
# kind the kernel also runs (the list's "also": x86-64 runs i386, arm64
# the 32-bit ARM program), with the program's arguments, status and
# silence.
case_kinds_the_kernel_also_runs() {
  needs_own_mounts
  cd "$PROJECT" || fail "no project"
  local program also kernel
  while read -r _ program _ also _; do
    [ "$also" != - ] || continue
    for kernel in ${also//,/ }; do
      rm -f "$WORK/ran" "$TOOLS"/zundate-* "$TOOLS/zundate.exe"
      STUBS=$program add_stubs "$TOOLS"
      run as_machine proc Linux "$kernel" tools/zundate one "two words"
      expect_ran "$program on a $kernel kernel" "$program"
    done
  done < <(machine_rows)
}

# Where the kernel does not run that kind after all, the script stamps by
# itself under each shell, and says so in its one line, which names both
# programs it tried: what the shell itself makes of the program (its
# complaint, a status of its own, a try at it as a script) stays unseen.
case_a_kind_the_kernel_cannot_run() {
  command -v unshare >/dev/null || fail "unshare is missing"
  on_a_kernel_of aarch64 true 2>/dev/null || {
    echo "skipped: no binfmt_misc of a user namespace's own (Linux 6.7 and later have one)"
    exit 77
  }
  # The first bytes of a 32-bit ARM program: ELF, 32-bit, machine 40, and
  # a line end, where a shell taking it for a script reads on.
  printf '\177ELF\001\001\001\000\000\000\000\000\000\000\000\000\002\000\050\000\n(x\n' \
    >"$TOOLS/zundate-linux-arm"
  chmod +x "$TOOLS/zundate-linux-arm"
  cd "$PROJECT" || fail "no project"
  local shell
  for shell in $SHELLS; do
    rm -f "$TOOLS/ZunDate.inc"
    # shellcheck disable=SC2086
    run on_a_kernel_of aarch64 ${shell//+/ } tools/zundate
    [ "$status" -eq 0 ] || fail "$shell: exit status $status: $(cat "$WORK/stderr")"
    [ "$(cat "$WORK/stderr")" = "$(fallback_line "Linux aarch64" \
      "tools/zundate-linux-aarch64 is missing, tools/zundate-linux-arm cannot be run here")" ] ||
      fail "$shell: said $(cat "$WORK/stderr")"
    expect_a_stamp_of_its_own "$shell, a kind it cannot run" "$TOOLS/ZunDate.inc"
  done
}

# The program of a kind the kernel also runs ends as the program does:
# with its report and status 1 where the run fails (the year 10000), the
# report passed on byte for byte, and no stamp of the script's own.
case_also_kinds_report_passes_through() {
  needs_own_mounts
  cp "$TEST_BUILD" "$TOOLS/zundate-linux-i386"
  TZ=UTC ZUNDATE_CLOCK=253402300800 run "$TOOLS/zundate-linux-i386"
  [ "$status" -eq 1 ] && [ -s "$WORK/stderr" ] || fail "the year 10000 made no report: this case proves nothing"
  mv "$WORK/stderr" "$WORK/program.stderr"
  cd "$PROJECT" || fail "no project"
  local shell
  for shell in $SHELLS; do
    rm -f "$TOOLS/ZunDate.inc"
    # shellcheck disable=SC2086
    TZ=UTC ZUNDATE_CLOCK=253402300800 run as_machine proc Linux x86_64 ${shell//+/ } tools/zundate
    [ "$status" -eq 1 ] || fail "$shell: status $status: $(cat "$WORK/stderr")"
    [ ! -s "$WORK/stdout" ] || fail "$shell: stdout: $(cat "$WORK/stdout")"
    cmp -s "$WORK/stderr" "$WORK/program.stderr" ||
      fail "$shell: said $(od -c "$WORK/stderr" | head -5), the program $(od -c "$WORK/program.stderr" | head -5)"
    expect_emptied_stamp "$TOOLS/ZunDate.inc" "$shell"
  done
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
bare-name         zundate-linux-x86_64        cd project/tools && sh zundate
dash-on-path      lead:zundate-linux-x86_64   PATH=-lead/proj/tools:$PATH zundate
dash-by-execve    lead:zundate-linux-x86_64   env -- -lead/proj/tools/zundate
TABLE
}

# Started through symbolic links from a directory whose name has a space,
# the script finds its programs whatever the caller's settings make of
# ls (QUOTING_STYLE, colours forced, LS_COLORS) and whatever functions of
# the caller's bash stand for the tools it calls, with readlink(1) and
# without, under each shell.
case_started_through_links_whatever_the_settings() {
  needs_own_mounts
  add_stubs "$TOOLS"
  mkdir -p "$WORK/my bin"
  ln -s "$TOOLS/zundate" "$WORK/my bin/link"
  ln -s link "$WORK/my bin/chain"
  tools_but "$WORK/no-readlink" readlink
  local functions="() { echo \"a function of the caller's\" >&2; return 1; }"
  local shell readlink setting
  for shell in $SHELLS; do
    for readlink in with without; do
      while read -r setting; do
        rm -f "$WORK/ran"
        set -- env
        [ "$readlink" = with ] || set -- env PATH="$WORK/no-readlink"
        # shellcheck disable=SC2086
        run as_machine proc Linux x86_64 "$@" $setting \
          "BASH_FUNC_ls%%=$functions" "BASH_FUNC_readlink%%=$functions" \
          "BASH_FUNC_uname%%=$functions" ${shell//+/ } "$WORK/my bin/chain" one "two words"
        expect_ran "$shell, $readlink readlink, $setting" zundate-linux-x86_64
      done <<'SETTINGS'
QUOTING_STYLE=c
QUOTING_STYLE=shell
QUOTING_STYLE=shell-escape
QUOTING_STYLE=escape
CLICOLOR=1 CLICOLOR_FORCE=1 LS_COLORS=ln=01;36:*=01;31
SETTINGS
    done
  done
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

# Where there is no /dev/null (a minimal root or container: an empty,
# read-only /dev), with /proc
# and without: the script runs its program, or stamps by itself.
case_no_dev_null() {
  needs_own_mounts
  add_stubs "$TOOLS"
  cd "$PROJECT" || fail "no project"
  local empty_dev='mount -t tmpfs -o ro none /dev && [ ! -e /dev/null ] || exit 125; exec "$@"'
  local how machine expected
  while read -r how machine expected; do
    machine=${machine/UNCLAIMED/$UNCLAIMED}
    rm -f "$WORK/ran" "$TOOLS/ZunDate.inc"
    if [ "$how" = no-proc ]; then
      run as_machine uname Linux "$machine" sh -c "mount -t tmpfs none /proc && $empty_dev" _ \
        tools/zundate one "two words"
    else
      run as_machine "$how" Linux "$machine" sh -c "$empty_dev" _ tools/zundate one "two words"
    fi
    if [ "$expected" = - ]; then
      expect_stamped_by_itself "$machine by $how" "$TOOLS" \
        "$(fallback_line "Linux $machine" "tools/zundate-linux-$machine is missing")"
    else
      expect_ran "$machine by $how" "$expected"
    fi
  done <<'TABLE'
proc     x86_64     zundate-linux-x86_64
uname    x86_64     zundate-linux-x86_64
no-proc  aarch64    zundate-linux-aarch64
proc     UNCLAIMED  -
no-proc  UNCLAIMED  -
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

# Writes to EXPECTED the stamp the test build writes at SECONDS (UTC) with
# the settings that follow (NAME=VALUE...).
programs_stamp() {
  local expected=$1 seconds=$2
  shift 2
  rm -rf "$WORK/program"
  mkdir -p "$WORK/program"
  cp "$TEST_BUILD" "$WORK/program/zundate"
  env "$@" TZ=UTC ZUNDATE_CLOCK="$seconds" "$WORK/program/zundate" ||
    fail "the test build failed with $*"
  mv "$WORK/program/ZunDate.inc" "$expected"
}

# Where no program of this machine's can run (a kind with none, or the
# x86-64 program without its run bit), the script's own stamp has the
# program's bytes for the same moment, under each shell a machine may
# have as sh, and a line says so.
case_stamp_by_itself_is_the_programs() {
  needs_own_mounts
  local moment seconds expected=$WORK/expected shell how system machine line
  cd "$PROJECT" || fail "no project"
  for moment in "2026-03-07 09:05:03" "2038-01-19 03:14:08" "1999-12-31 23:59:59"; do
    seconds=$(TZ=UTC date -d "$moment" +%s)
    programs_stamp "$expected" "$seconds"
    stopped_date "$WORK/stopped" "$seconds"
    cp "$TEST_BUILD" "$TOOLS/zundate-linux-x86_64"
    chmod -x "$TOOLS/zundate-linux-x86_64"
    while read -r how system machine line; do
      line=${line//UNCLAIMED/$UNCLAIMED} machine=${machine/UNCLAIMED/$UNCLAIMED}
      for shell in $SHELLS; do
        rm -f "$TOOLS/ZunDate.inc"
        # shellcheck disable=SC2086
        TZ=UTC run as_machine "$how" "$system" "$machine" \
          "${FIRST_ON_PATH[@]}" "$WORK/stopped" ${shell//+/ } tools/zundate
        [ "$status" -eq 0 ] || fail "$shell on $system $machine: exit status $status"
        [ ! -s "$WORK/stdout" ] || fail "$shell on $system $machine: stdout: $(cat "$WORK/stdout")"
        [ "$(cat "$WORK/stderr")" = "$(fallback_line "$system $machine" "tools/$line")" ] ||
          fail "$shell on $system $machine: said $(cat "$WORK/stderr")"
        cmp -s "$expected" "$TOOLS/ZunDate.inc" ||
          fail "$shell on $system $machine at $moment: $(od -c "$TOOLS/ZunDate.inc" | head -8), the program's $(od -c "$expected" | head -8)"
        [ "$(ls -A "$TOOLS" | sort | tr '\n' ' ')" = "ZunDate.inc zundate zundate-linux-x86_64 " ] ||
          fail "$shell: left $(ls -A "$TOOLS")"
      done
    done <<'TABLE'
uname  Linux   UNCLAIMED  zundate-linux-UNCLAIMED is missing
uname  Darwin  arm64      zundate-Darwin-arm64 is missing
proc   Linux   x86_64     zundate-linux-x86_64 cannot be run here
TABLE
  done
}

# Compiles into $WORK/locales the locales the separator cases use:
# fi_FI.UTF-8, ja_JP.UTF-8 and zh_CN.UTF-8 (whose formats join the fields
# by a character of three bytes) from the system's sources, and locales of
# LC_TIME alone whose time formats join the fields by a tab, by nothing,
# by two bytes, by a quote, by ISO-8859-1's middle dot, by %r (whose
# 12-hour format joins them by "."), by "." after a 12-hour %l, by "%", by
# a line end, and by "." between fields with modifiers, flags and widths;
# and timeonly, fi_FI.UTF-8's time category without any other.
make_separator_locales() {
  mkdir -p "$WORK/locales"
  local name charmap t_fmt t_fmt_ampm
  for name in fi_FI ja_JP zh_CN; do
    localedef -i "$name" -f UTF-8 "$WORK/locales/$name.UTF-8" >/dev/null 2>&1
    [ -f "$WORK/locales/$name.UTF-8/LC_TIME" ] || fail "localedef made no $name.UTF-8"
  done
  # fi_FI.UTF-8's LC_TIME alone, no other category: a locale the program
  # loads, and locale(1) named by LC_ALL would not.
  mkdir -p "$WORK/locales/timeonly"
  cp "$WORK/locales/fi_FI.UTF-8/LC_TIME" "$WORK/locales/timeonly/"
  while read -r name charmap t_fmt t_fmt_ampm; do
    make_locale "$name" "$charmap" "$t_fmt" "$t_fmt_ampm"
  done <<'TABLE'
tab       UTF-8       %H<U0009>%M<U0009>%S
none      UTF-8       %H%M%S
two       UTF-8       %H<U00E9>%M<U00E9>%S
quote     UTF-8       %H<U0027>%M<U0027>%S
middot    ISO-8859-1  %H<U00B7>%M<U00B7>%S
ampm      UTF-8       %r                    %I.%M.%S<U0020>%p
twelve    UTF-8       %l.%M.%S<U0020>%p
percent   UTF-8       %H%%%M%%%S
newline   UTF-8       %H%n%M%n%S
modified  UTF-8       %OH.%-M.%_3S
TABLE
}

# The script's own stamp takes the separator the program takes, by the
# program's rule, from the time format locale(1) gives for LC_TIME: for
# every locale here, under each shell, however the locale is named
# (LC_ALL, LC_TIME, LANG), also where another category names a locale
# that is not there; the line says which separator it took.
case_separator_by_itself_is_the_programs() {
  make_separator_locales
  local seconds=1772874303 expected=$WORK/expected locale variables shell separator
  stopped_date "$WORK/stopped" "$seconds"
  cd "$PROJECT" || fail "no project"
  for locale in C C.UTF-8 fi_FI.UTF-8 ja_JP.UTF-8 zh_CN.UTF-8 timeonly tab none two quote middot ampm twelve percent newline modified; do
    for variables in "LC_ALL=$locale" "LC_ALL= LC_TIME=$locale LC_CTYPE=xx_XX.UTF-8" "LC_ALL= LANG=$locale" \
      "LC_ALL=$locale LC_TIME=C LANG=C" "LC_ALL= LC_TIME=$locale LANG=C"; do
      # shellcheck disable=SC2086
      programs_stamp "$expected" "$seconds" LOCPATH="$WORK/locales" $variables
      separator=$(stamp_literal "$expected" 4)
      separator=${separator:2:(${#separator} - 6) / 2}
      case $separator in
        "") separator=nothing ;;
        "''") separator="\"'\"" ;;
        "'#"*"'") separator=${separator:1:-1} ;;
        *) separator="'$separator'" ;;
      esac
      for shell in $SHELLS; do
        rm -f "$TOOLS/ZunDate.inc"
        # shellcheck disable=SC2086
        TZ=UTC LOCPATH=$WORK/locales run env PATH="$WORK/stopped:$PATH" $variables ${shell//+/ } tools/zundate
        [ "$status" -eq 0 ] || fail "$locale by $variables, $shell: status $status"
        # shellcheck disable=SC2086
        [ "$(cat "$WORK/stderr")" = "$(shell_says "$shell" env LOCPATH="$WORK/locales" $variables
          fallback_line "Linux $(uname -m)" \
          "tools/zundate-linux-$(uname -m) is missing" \
          "stamping with date(1), $separator between the time fields")" ] ||
          fail "$locale by $variables, $shell: said $(cat "$WORK/stderr")"
        cmp -s "$expected" "$TOOLS/ZunDate.inc" ||
          fail "$locale by $variables, $shell: $(od -c "$TOOLS/ZunDate.inc" | sed -n 4,6p), the program's $(od -c "$expected" | sed -n 4,6p)"
      done
    done
  done
}

# Where locale(1) is not there, fails, prints what is no time format (a
# NUL byte among it), or does not answer at all, the separator is ':',
# under each shell, and the line is the script's alone: a locale(1) that
# hangs is given up within a few seconds, by timeout(1) or, where PATH
# has none, without it. The hanging ones run at once, each in a project
# of its own.
case_separator_without_a_locale_program() {
  make_separator_locales
  local seconds=1772874303 locale shell project started
  stopped_date "$WORK/stopped" "$seconds"
  tools_but "$WORK/stopped" locale date
  mkdir -p "$WORK/failing" "$WORK/junk" "$WORK/nul" "$WORK/hanging"
  printf '#!/bin/sh\necho "locale: out of order" >&2\nexit 1\n' >"$WORK/failing/locale"
  printf '#!/bin/sh\necho "t_fmt=%%H.%%M.%%S"\necho "what is this"\n' >"$WORK/junk/locale"
  printf '#!/bin/sh\nprintf "t_fmt_\\000x=\\"%%%%H.%%%%M\\"\\n\\000\\n"\n' >"$WORK/nul/locale"
  printf '#!/bin/sh\nexec sleep 1000\n' >"$WORK/hanging/locale"
  chmod +x "$WORK"/{failing,junk,nul,hanging}/locale
  programs_stamp "$WORK/expected" "$seconds"
  mkdir -p "$WORK/timeout"
  ln -s "$(type -P timeout)" "$WORK/timeout/timeout"
  for locale in missing failing junk nul hanging hanging-timeout; do
    set -- "$WORK/stopped"
    case $locale in
      missing) ;;
      hanging-timeout) set -- "$WORK/hanging:$WORK/timeout:$WORK/stopped" ;;
      *) set -- "$WORK/$locale:$WORK/stopped" ;;
    esac
    for shell in $SHELLS; do
      project=$WORK/$locale-$shell
      mkdir -p "$project/tools"
      cp "$SCRIPT" "$project/tools/zundate"
      (
        cd "$project" || exit 1
        started=$(date +%s)
        # shellcheck disable=SC2086
        TZ=UTC LOCPATH=$WORK/locales LC_ALL=fi_FI.UTF-8 timeout 60 env PATH="$1" \
          ${shell//+/ } tools/zundate >stdout 2>stderr </dev/null
        echo "$? $(($(date +%s) - started))" >status
      ) &
      [[ $locale == hanging* ]] || wait
    done
    wait
    for shell in $SHELLS; do
      project=$WORK/$locale-$shell
      read -r status seconds_taken <"$project/status"
      [ "$status" -eq 0 ] || fail "$locale locale(1), $shell: exit status $status"
      [ "$seconds_taken" -le 10 ] || fail "$locale locale(1), $shell: took $seconds_taken seconds"
      [ ! -s "$project/stdout" ] || fail "$locale locale(1), $shell: stdout: $(cat "$project/stdout")"
      # shellcheck disable=SC2086
      [ "$(cat "$project/stderr")" = "$(shell_says "$shell" env LOCPATH="$WORK/locales" LC_ALL=fi_FI.UTF-8
        fallback_line "Linux $(uname -m)" "tools/zundate-linux-$(uname -m) is missing")" ] ||
        fail "$locale locale(1), $shell: said $(cat "$project/stderr")"
      cmp -s "$WORK/expected" "$project/tools/ZunDate.inc" ||
        fail "$locale locale(1), $shell: $(od -c "$project/tools/ZunDate.inc")"
      expect_no_leftovers "$locale locale(1), $shell" "$project/tools"
    done
  done
}

# date(1) is taken only where it gives the digits the stamp needs: a quote,
# a CR, two lines, nothing, other characters or a failure give no stamp
# (the earlier one is kept), one line, and status 0.
case_date_output_checked() {
  local reading date_text time_text line
  cd "$PROJECT" || fail "no project"
  while IFS='|' read -r reading date_text time_text; do
    mkdir -p "$WORK/date"
    printf '#!/bin/sh\ncase $1 in\n  *%%Y*) printf "%s" ;;\n  *) printf "%s" ;;\nesac\n%s\n' \
      "$date_text" "$time_text" "$([ "$reading" = failing ] && echo 'exit 1')" >"$WORK/date/date"
    chmod +x "$WORK/date/date"
    printf 'earlier' >"$TOOLS/ZunDate.inc"
    run env PATH="$WORK/date:$PATH" sh tools/zundate
    case $reading in
      failing) line="date(1) failed: no stamp" ;;
      *-time) line="date(1) gave no time: no stamp" ;;
      *) line="date(1) gave no date: no stamp" ;;
    esac
    [ "$status" -eq 0 ] || fail "$reading: exit status $status"
    [ ! -s "$WORK/stdout" ] || fail "$reading: stdout: $(cat "$WORK/stdout")"
    [ "$(cat "$WORK/stderr")" = "$(fallback_line "Linux $(uname -m)" \
      "tools/zundate-linux-$(uname -m) is missing" "$line")" ] ||
      fail "$reading: said $(cat "$WORK/stderr")"
    expect_bytes "$TOOLS/ZunDate.inc" earlier
    expect_no_leftovers "$reading" "$TOOLS"
  done <<'TABLE'
quote-date|03 07 2026'\n|09 05 03\n
cr-date|03 07 2026\r\n|09 05 03\n
two-lines-date|03 07 2026\n03 07 2026\n|09 05 03\n
empty-date||09 05 03\n
letters-date|Mar 07 2026\n|09 05 03\n
quote-time|03 07 2026\n|09 05 03'\n
two-lines-time|03 07 2026\n|09 05 03\n09 05 04\n
empty-time|03 07 2026\n|
failing|03 07 2026\n|09 05 03\n
TABLE
}

# The script's directory of its own is its own: whatever is already at
# its name (a symbolic link, a FIFO, a directory, a file, of a run killed
# before, or planted) is left as it is, never followed, written or waited
# for, and the stamp is still written. The script runs as process 1, so
# that its name is known.
case_temporary_name_is_its_own() {
  command -v unshare >/dev/null || fail "unshare is missing"
  "${AS_PROCESS_1[@]}" true 2>/dev/null || {
    echo "skipped: needs a PID namespace of its own (root, or user namespaces)"
    exit 77
  }
  local planted=$TOOLS/.ZunDate.inc.1 what
  cd "$PROJECT" || fail "no project"
  for what in link fifo directory file dangling-link; do
    rm -rf "$planted" "$TOOLS/ZunDate.inc"
    printf 'victim' >"$WORK/victim"
    case $what in
      link) ln -s "$WORK/victim" "$planted" ;;
      dangling-link) ln -s "$WORK/nothing" "$planted" ;;
      fifo) mkfifo "$planted" ;;
      directory) mkdir "$planted" ;;
      file) printf 'planted' >"$planted" ;;
    esac
    run timeout 10 "${AS_PROCESS_1[@]}" sh -c 'exec "$@"' _ tools/zundate
    [ "$status" -eq 0 ] || fail "$what: exit status $status: $(cat "$WORK/stderr")"
    [ "$(wc -l <"$WORK/stderr")" -eq 1 ] || fail "$what: said $(cat "$WORK/stderr")"
    expect_a_stamp_of_its_own "$what" "$TOOLS/ZunDate.inc"
    expect_bytes "$WORK/victim" victim
    [ ! -e "$WORK/nothing" ] || fail "$what: wrote through the link"
    case $what in
      link | dangling-link) [ -h "$planted" ] || fail "$what: the link is gone" ;;
      fifo) [ -p "$planted" ] || fail "the FIFO is gone" ;;
      directory) [ -d "$planted" ] && [ -z "$(ls -A "$planted")" ] || fail "the directory changed" ;;
      file) expect_bytes "$planted" planted ;;
    esac
    [ "$(find "$TOOLS" -maxdepth 1 -name '.ZunDate.inc.*')" = "$planted" ] ||
      fail "$what: left $(find "$TOOLS" -maxdepth 1 -name '.ZunDate.inc.*')"
  done
}

# The signals a run may be sent whose default ends a process: every one
# the script is to take, by name. (Linux's real-time signals aside.)
TERMINATING_SIGNALS="HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM XCPU XFSZ VTALRM PROF IO PWR SYS"

# Makes DIRECTORY a directory for the front of PATH whose TOOL holds the
# run at one point for 2 seconds, having touched MARK: before locale(1)
# and mv(1) start, after mkdir(1) has made the run's directory, and as
# rm(1) cleans up at the end.
holding_tool() {
  local directory=$1 tool=$2 mark=$3 real
  real=$(type -P "$tool")
  mkdir -p "$directory"
  case $tool in
    mkdir) printf '#!/bin/sh
%s "$@" || exit
: >"%s"
exec sleep 2
' "$real" "$mark" ;;
    *) printf '#!/bin/sh
: >"%s"
sleep 2
exec %s "$@"
' "$mark" "$real" ;;
  esac >"$directory/$tool"
  chmod +x "$directory/$tool"
}

# A run held at each of those points, under each shell, is sent each
# signal, to its whole process group as a terminal or a build tool sends
# it: it leaves nothing of its own, and the earlier stamp or a whole new
# one of the locale's separator ("."), never one of ':'; its status is 0
# or the signal's. The runs of a shell and a point go at once, each in a
# project of its own.
case_signalled_run_leaves_nothing() {
  command -v setsid >/dev/null || fail "setsid is missing"
  make_separator_locales
  local shell run point signal project tries status stamped
  for shell in $SHELLS; do
    local runs=()
    for point in locale mkdir mv rm; do
      for signal in $TERMINATING_SIGNALS; do runs+=("$point-$signal"); done
    done
    for run in "${runs[@]}"; do
      project=$WORK/$shell-$run
      mkdir -p "$project/tools"
      cp "$SCRIPT" "$project/tools/zundate"
      printf 'earlier' >"$project/tools/ZunDate.inc"
      holding_tool "$project/hold" "${run%-*}" "$project/held"
      # Every signal as the run's caller left it: taken by default.
      # shellcheck disable=SC2086
      (cd "$project" && PATH="$project/hold:$PATH" LOCPATH=$WORK/locales LC_ALL=fi_FI.UTF-8 \
        exec setsid env --default-signal ${shell//+/ } tools/zundate >stdout 2>stderr </dev/null) &
      echo "$!" >"$project/pid"
    done
    for run in "${runs[@]}"; do
      project=$WORK/$shell-$run
      tries=0
      while [ ! -e "$project/held" ]; do
        [ $((tries += 1)) -le 1000 ] || fail "$shell, $run: the run was not held"
        sleep 0.01
      done
      kill -s "${run#*-}" -- "-$(cat "$project/pid")" || fail "$shell, $run: the signal was not sent"
    done
    for run in "${runs[@]}"; do
      project=$WORK/$shell-$run
      status=0
      wait "$(cat "$project/pid")" || status=$?
      [ "$status" -eq 0 ] || [ "$status" -eq $((128 + $(kill -l "${run#*-}"))) ] ||
        fail "$shell, $run: status $status"
      expect_no_leftovers "$shell, $run" "$project/tools"
      [ "$(ls -A "$project/tools" | tr '\n' ' ')" = "ZunDate.inc zundate " ] ||
        fail "$shell, $run: left $(ls -A "$project/tools")"
      stamped=$(stamp_literal "$project/tools/ZunDate.inc" 4)
      [[ $stamped =~ ^[0-9]{2}\.[0-9]{2}\.[0-9]{2}$ ]] ||
        [ "$(cat "$project/tools/ZunDate.inc")" = earlier ] ||
        fail "$shell, $run: the stamp is $(od -c "$project/tools/ZunDate.inc" | head -5)"
    done
  done
}

# A loop of symbolic links at the stamp's name: the script, as the
# program, writes nothing, leaves the links, ends 0 at once, and says so
# in its one line, under each shell.
case_link_loop_at_the_stamp() {
  cd "$PROJECT" || fail "no project"
  ln -s loop "$TOOLS/ZunDate.inc"
  ln -s ZunDate.inc "$TOOLS/loop"
  local shell
  for shell in $SHELLS; do
    # shellcheck disable=SC2086
    run timeout 10 ${shell//+/ } tools/zundate
    [ "$status" -eq 0 ] || fail "$shell: exit status $status"
    [ "$(cat "$WORK/stderr")" = "$(fallback_line "Linux $(uname -m)" "tools/zundate-linux-$(uname -m) is missing" \
      "stamping with date(1), ':' between the time fields: the stamp's name is a loop of symbolic links")" ] ||
      fail "$shell: said $(cat "$WORK/stderr")"
    [ "$(readlink "$TOOLS/ZunDate.inc")" = loop ] && [ "$(readlink "$TOOLS/loop")" = ZunDate.inc ] ||
      fail "$shell: the links changed"
    [ "$(ls -A "$TOOLS" | tr '\n' ' ')" = "ZunDate.inc loop zundate " ] || fail "$shell: left $(ls -A "$TOOLS")"
  done
}

# Sourced by a build script (". tools/zundate"), one in the project's
# directory and one of the project's own in tools/ beside the program,
# the script stamps nowhere, says in one line that it must be run, and
# returns to the build script, which goes on; under each shell.
case_sourced_says_so() {
  needs_own_mounts
  add_stubs "$TOOLS"
  local caller shell
  for caller in build.sh tools/build.sh; do
    printf '. tools/zundate\necho "the caller goes on"\n' >"$PROJECT/$caller"
  done
  cd "$PROJECT" || fail "no project"
  for caller in build.sh tools/build.sh; do
    for shell in $SHELLS; do
      rm -f "$WORK/ran"
      # shellcheck disable=SC2086
      run as_machine proc Linux x86_64 ${shell//+/ } "$caller"
      [ "$status" -eq 0 ] || fail "$shell, $caller: exit status $status"
      [ "$(cat "$WORK/stdout")" = "the caller goes on" ] || fail "$shell, $caller: the caller printed $(cat "$WORK/stdout")"
      [ "$(cat "$WORK/stderr")" = "zundate: sourced by $caller: run tools/zundate as a command, not with '.', to stamp beside it" ] ||
        fail "$shell, $caller: said $(cat "$WORK/stderr")"
      [ ! -e "$WORK/ran" ] || fail "$shell, $caller: ran $(cat "$WORK/ran")"
      [ -z "$(find "$WORK" -name ZunDate.inc)" ] || fail "$shell, $caller: stamped $(find "$WORK" -name ZunDate.inc)"
    done
  done
}

# Functions a caller's bash exports in the names of the builtins the
# script calls (printf, command, [, read, test, kill; and outside POSIX
# mode, where functions come before every builtin, exec, exit, set and
# trap too, which bash in POSIX mode refuses to start with), and the
# caller's IFS (posh takes it), change nothing: the program runs, and
# where there is none, the script's stamp is the program's, under each
# shell. (A function named unset is past any script's help.)
case_callers_functions_and_ifs_change_nothing() {
  needs_own_mounts
  local seconds=1772874303 functions="() { echo \"a function of the caller's\" >&2; return 1; }"
  local shell setting name says
  stopped_date "$WORK/stopped" "$seconds"
  programs_stamp "$WORK/expected" "$seconds"
  cd "$PROJECT" || fail "no project"
  local exported=() special=()
  for name in printf command [ read test kill; do exported+=("BASH_FUNC_$name%%=$functions"); done
  for name in exec exit set trap; do special+=("BASH_FUNC_$name%%=$functions"); done
  for shell in $SHELLS bash; do
    while read -r setting; do
      case $setting in
        functions) set -- "${exported[@]}" ;;
        special-functions) [ "$shell" = bash ] || continue; set -- "${exported[@]}" "${special[@]}" ;;
        *) set -- "$setting" ;;
      esac
      rm -f "$WORK/ran" "$TOOLS/ZunDate.inc"
      add_stubs "$TOOLS"
      # What the shell itself says of such functions, before the script.
      says=$(shell_says "$shell" env "$@")
      # shellcheck disable=SC2086
      run as_machine proc Linux x86_64 env "$@" ${shell//+/ } tools/zundate one "two words"
      [ "$status" -eq 0 ] && [ ! -s "$WORK/stdout" ] && [ "$(cat "$WORK/stderr")" = "$says" ] &&
        [ "$(cat "$WORK/ran" 2>/dev/null)" = "zundate-linux-x86_64|one|two words" ] ||
        fail "$shell, $setting: status $status, ran $(cat "$WORK/ran" 2>/dev/null), said $(cat "$WORK/stdout" "$WORK/stderr")"
      rm "$TOOLS"/zundate-*
      # shellcheck disable=SC2086
      TZ=UTC run as_machine proc Linux x86_64 "${FIRST_ON_PATH[@]}" "$WORK/stopped" \
        env "$@" ${shell//+/ } tools/zundate
      [ "$status" -eq 0 ] || fail "$shell, $setting: by itself, status $status: $(cat "$WORK/stderr")"
      [ "$(cat "$WORK/stderr")" = "${says:+$says$'\n'}$(fallback_line "Linux x86_64" "tools/zundate-linux-x86_64 is missing")" ] ||
        fail "$shell, $setting: said $(cat "$WORK/stderr")"
      cmp -s "$WORK/expected" "$TOOLS/ZunDate.inc" ||
        fail "$shell, $setting: $(od -c "$TOOLS/ZunDate.inc" | sed -n 4,6p), the program's $(od -c "$WORK/expected" | sed -n 4,6p)"
    done <<'SETTINGS'
functions
special-functions
IFS=0
IFS=:/_ 1
IFS=
SETTINGS
  done
}

# Where its stamp is written, the script writes nothing anywhere else:
# no here-document in /tmp, no file beside the caller; as strace(1) sees
# every file it and its tools make, rename or open to write, under each
# shell, with the locale's separator taken (a here-document once carried
# it).
case_nothing_written_outside_tools() {
  command -v strace >/dev/null || fail "strace is missing"
  make_separator_locales
  mkdir -p "$WORK/caller"
  cd "$WORK/caller" || fail "no directory"
  local shell written
  for shell in $SHELLS; do
    rm -f "$TOOLS/ZunDate.inc"
    # shellcheck disable=SC2086
    LOCPATH=$WORK/locales LC_ALL=fi_FI.UTF-8 run strace -f -qq -o "$WORK/trace" \
      -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,symlinkat \
      ${shell//+/ } "$TOOLS/zundate"
    [ "$status" -eq 0 ] || fail "$shell: status $status"
    [[ $(stamp_literal "$TOOLS/ZunDate.inc" 4) =~ ^[0-9]{2}\.[0-9]{2}\.[0-9]{2}$ ]] ||
      fail "$shell: the stamp is $(od -c "$TOOLS/ZunDate.inc" | head -5)"
    # Each call that may write, with the paths it names.
    written=$(grep -E '(O_WRONLY|O_RDWR|O_CREAT|mkdir|rename|link)' "$WORK/trace" | grep -v ' = -1 ' |
      grep -oE '"[^"]*"' | tr -d '"' | grep -vE "^$TOOLS/" | grep -vxE '/dev/(null|tty)' || true)
    [ -z "$written" ] || fail "$shell: wrote outside tools/: $written"
    [ -z "$(ls -A "$WORK/caller")" ] || fail "$shell: wrote beside the caller: $(ls -A "$WORK/caller")"
  done
}

# With date(1) or rm(1) not on PATH, the line is the script's alone:
# without date(1) no stamp, the earlier one kept; without rm(1) the new
# stamp, and nothing of the run's own left.
case_tools_missing_from_path() {
  cd "$PROJECT" || fail "no project"
  local missing shell line
  for missing in date rm; do
    tools_but "$WORK/without-$missing" "$missing"
    for shell in $SHELLS; do
      printf 'earlier' >"$TOOLS/ZunDate.inc"
      # shellcheck disable=SC2086
      run env PATH="$WORK/without-$missing" ${shell//+/ } tools/zundate
      [ "$status" -eq 0 ] || fail "without $missing, $shell: status $status"
      line="stamping with date(1), ':' between the time fields"
      [ "$missing" != date ] || line="date(1) failed: no stamp"
      [ "$(cat "$WORK/stderr")" = "$(fallback_line "Linux $(uname -m)" "tools/zundate-linux-$(uname -m) is missing" "$line")" ] ||
        fail "without $missing, $shell: said $(cat "$WORK/stderr")"
      if [ "$missing" = date ]; then
        expect_bytes "$TOOLS/ZunDate.inc" earlier
      else
        expect_a_stamp_of_its_own "without rm, $shell" "$TOOLS/ZunDate.inc"
      fi
      expect_no_leftovers "without $missing, $shell" "$TOOLS"
    done
  done
}

# At a symbolic link named ZunDate.inc the script does what the program
# does: it writes the file the link names, and leaves the link a link.
case_symbolic_link_at_the_stamp() {
  needs_own_mounts
  local seconds=1772874303 how target
  stopped_date "$WORK/stopped" "$seconds"
  cd "$PROJECT" || fail "no project"
  cp "$TEST_BUILD" "$WORK/program-x86_64"
  for how in program script; do
    while read -r target; do
      rm -rf "$WORK/elsewhere" "$TOOLS/ZunDate.inc" "$TOOLS/zundate-linux-x86_64"
      mkdir -p "$WORK/elsewhere"
      ln -s "$target" "$TOOLS/ZunDate.inc"
      [ "$how" = script ] || cp "$WORK/program-x86_64" "$TOOLS/zundate-linux-x86_64"
      TZ=UTC ZUNDATE_CLOCK=$seconds run as_machine proc Linux x86_64 \
        "${FIRST_ON_PATH[@]}" "$WORK/stopped" tools/zundate
      [ "$status" -eq 0 ] || fail "$how, $target: exit status $status"
      [ -h "$TOOLS/ZunDate.inc" ] || fail "$how, $target: the link is gone"
      expect_stamp "$WORK/elsewhere/stamp" "03 07 2026" "'09:05:03'"
      expect_no_leftovers "$how, $target" "$WORK/elsewhere"
    done <<TABLE
$WORK/elsewhere/stamp
../../elsewhere/stamp
TABLE
    printf 'earlier' >"$WORK/elsewhere/stamp"
    TZ=UTC ZUNDATE_CLOCK=$seconds run as_machine proc Linux x86_64 \
      "${FIRST_ON_PATH[@]}" "$WORK/stopped" tools/zundate
    expect_stamp "$WORK/elsewhere/stamp" "03 07 2026" "'09:05:03'"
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
# is), a directory at the stamp's name (also one the runner may write
# into), a FIFO there. In a read-only tools/ a stamp that may be written
# is written in place, as the program writes it.
case_stamp_it_may_not_write() {
  local what
  for what in directory stamp name writable-stamp fifo own-directory; do
    rm -rf "$TOOLS"
    mkdir -p "$TOOLS"
    cp "$SCRIPT" "$TOOLS/zundate"
    case $what in
      directory) chmod 555 "$TOOLS" ;;
      stamp) printf 'earlier' >"$TOOLS/ZunDate.inc" && chmod 444 "$TOOLS/ZunDate.inc" && chmod 777 "$TOOLS" ;;
      name) mkdir "$TOOLS/ZunDate.inc" && chmod 777 "$TOOLS" ;;
      writable-stamp) printf 'earlier' >"$TOOLS/ZunDate.inc" && chmod 666 "$TOOLS/ZunDate.inc" && chmod 555 "$TOOLS" ;;
      fifo) mkfifo -m 666 "$TOOLS/ZunDate.inc" && chmod 777 "$TOOLS" ;;
      own-directory) mkdir -m 777 "$TOOLS/ZunDate.inc" && chmod 777 "$TOOLS" ;;
    esac
    run as_nobody "$TOOLS/zundate"
    [ "$status" -eq 0 ] || fail "$what: exit status $status"
    [ ! -s "$WORK/stdout" ] || fail "$what: stdout: $(cat "$WORK/stdout")"
    [ "$(wc -l <"$WORK/stderr")" -eq 1 ] && grep -q "^zundate: no program for this machine" "$WORK/stderr" ||
      fail "$what: said $(cat "$WORK/stderr")"
    case $what in
      directory) [ ! -e "$TOOLS/ZunDate.inc" ] || fail "a stamp in a read-only directory" ;;
      stamp) expect_bytes "$TOOLS/ZunDate.inc" earlier ;;
      name | own-directory) [ -d "$TOOLS/ZunDate.inc" ] && [ -z "$(ls -A "$TOOLS/ZunDate.inc")" ] ||
              fail "$what: wrote into the directory at the stamp's name" ;;
      fifo) [ -p "$TOOLS/ZunDate.inc" ] || fail "the FIFO at the stamp's name is gone" ;;
      writable-stamp) expect_a_stamp_of_its_own "a writable stamp in a read-only directory" "$TOOLS/ZunDate.inc" ;;
    esac
    [ "$(ls -A "$TOOLS" | sort | tr '\n' ' ')" = "ZunDate.inc zundate " ] ||
      [ "$what" = directory ] || fail "$what: left $(ls -A "$TOOLS")"
    chmod 755 "$TOOLS"
  done
}

e2e_main "$@"
