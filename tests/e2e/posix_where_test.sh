# Where the Linux program puts its stamp: beside itself, however it was
# started (another current directory, links, memory, its loader, no
# /proc, an empty root), and nowhere where its own path cannot be had.
# Usage: bash posix_where_test.sh ZUNDATE TEST_BUILD MEMFD_START LIMITED_START DYNAMIC CASE
# (posix.sh says what each is).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/namespaces.sh"
. "$(dirname "$0")/posix.sh"

case_other_current_directory() {
  mkdir "$WORK/elsewhere"
  cd "$WORK/elsewhere" || fail "no directory"
  expect_run_stamps_now "$STAMP" ":" program ../project/tools/zundate
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "wrote into the current directory"
  rm "$STAMP"
  if [ ${#EMU[@]} -eq 0 ]; then
    PATH=$BIN:$PATH expect_run_stamps_now "$STAMP" ":" zundate
  else
    PATH=$BIN:$PATH expect_run_stamps_now "$STAMP" ":" bash -c 'exec "$@" "$(command -v zundate)"' _ "${EMU[@]}"
  fi
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "wrote into the current directory"
}

# The stamp lands beside the file a symbolic link points to.
case_symbolic_link() {
  mkdir "$WORK/bin"
  ln -s "$ZUNDATE" "$WORK/bin/zundate"
  expect_run_stamps_now "$STAMP" ":" program "$WORK/bin/zundate"
  [ ! -e "$WORK/bin/ZunDate.inc" ] || fail "a stamp beside the link"
}

case_own_directory_by_relative_path() {
  cp "$ZUNDATE" "$WORK/zundate"
  cd "$WORK" || fail "no directory"
  expect_run_stamps_now "$WORK/ZunDate.inc" ":" program ./zundate
}

# The executable's directory is gone by the time it runs: nothing is
# written, in particular not into the current directory.
case_missing_directory() {
  mkdir "$WORK/gone"
  cp "$ZUNDATE" "$WORK/gone/zundate"
  exec 3<"$WORK/gone/zundate"
  rm -r "$WORK/gone"
  cd "$WORK" || fail "no directory"
  run program /proc/self/fd/3
  exec 3<&-
  expect_silent_success
  [ -z "$(find "$WORK" -name ZunDate.inc)" ] || fail "a stamp was written"
}

# Started from a copy in memory, the program has no directory: it opens
# no stamp anywhere, neither at the root nor in the current directory, as
# strace(1) sees its calls (whatever other runs left in "/").
case_memory_file_start() {
  native_only "the emulator runs programs from files only"
  command -v strace >/dev/null || fail "strace is missing"
  mkdir "$WORK/current"
  cd "$WORK/current" || fail "no directory"
  run strace -f -qq -o "$WORK/trace" -e trace=open,openat,creat "$MEMFD_START" "$ZUNDATE"
  expect_silent_success
  ! grep 'ZunDate\.inc' "$WORK/trace" || fail "opened a stamp: $(grep 'ZunDate\.inc' "$WORK/trace")"
  [ -z "$(find "$WORK" -name ZunDate.inc)" ] || fail "a stamp was written"
}

# A real directory whose name starts as a memory file's does ("/memfd:")
# is a directory like any other: the stamp lands beside the program.
case_directory_named_like_a_memory_file() {
  native_only "the root holds no emulator"
  static_only
  needs_root "it runs the program in a root of its own"
  local root=$WORK/root
  mkdir -p "$root/memfd:tools" "$root/proc"
  cp "$ZUNDATE" "$root/memfd:tools/zundate"
  expect_run_stamps_now "$root/memfd:tools/ZunDate.inc" ":" in_root "$root" /memfd:tools/zundate
}

# Where /proc/self/exe cannot be read, the path the program was started
# by is its own; where it is too long to read, there is no stamp path.
case_executable_path_unreadable() {
  use_test_build
  mkdir "$WORK/current"
  cd "$WORK/current" || fail "no directory"
  local errno name by expected
  while read -r errno name by expected; do
    rm -f "$STAMP"
    if [ "$by" = relative ]; then
      by=../project/tools/zundate
    else
      by=$ZUNDATE
    fi
    ZUNDATE_HOOK="readlink:$errno" run at_0905 program "$by"
    expect_silent_success
    [ -z "$(ls -A "$WORK/current")" ] || fail "$name: wrote into the current directory"
    if [ "$expected" = beside ]; then
      expect_stamp "$STAMP" "03 07 2026" "'09:05:03'"
    else
      [ ! -e "$STAMP" ] || fail "$name: a stamp was written"
    fi
  done <<'TABLE'
13  EACCES        relative  beside
2   ENOENT        absolute  beside
36  ENAMETOOLONG  absolute  nowhere
TABLE
}

# Without /proc, the stamp lands where it does with /proc: beside the
# program itself, also when it was started through a symbolic link (by
# its path, a relative one, or found on PATH), and nowhere when the path
# it was started by is another file's (a script it interprets).
case_proc_hidden() {
  needs_root "it hides /proc in a mount namespace"
  command -v unshare >/dev/null || fail "unshare is missing"
  mkdir "$WORK/current" "$WORK/bin"
  cd "$WORK/current" || fail "no directory"
  ln -s "$ZUNDATE" "$WORK/bin/link"
  ln -s ../project/tools/zundate "$WORK/bin/relative-link"
  # By a relative path, from $WORK/current: a #! line ends its path at a
  # space, and $WORK may have one.
  printf '#!../project/tools/zundate\n' >"$WORK/bin/script"
  # ... and one longer than the program's ELF and program headers, which
  # only a comparison of those bytes tells from the program.
  { printf '#!../project/tools/zundate\n'; head -c 8192 /dev/zero | tr '\0' '#'; } >"$WORK/bin/long-script"
  chmod +x "$WORK/bin/script" "$WORK/bin/long-script"
  local how by where
  while read -r how by where; do
    rm -f "$STAMP"
    case $how in
      path)
        if [ ${#EMU[@]} -eq 0 ]; then
          PATH=$WORK/bin:$PATH run without_proc "$by"
        else
          PATH=$WORK/bin:$PATH run without_proc bash -c 'exec "$@" "$(command -v "$0")"' "$by" "${EMU[@]}"
        fi ;;
      script)
        [ ${#EMU[@]} -eq 0 ] || continue  # the kernel runs no foreign interpreter
        run without_proc "$WORK/bin/$by" ;;
      *)
        [ "$by" = PROGRAM ] && by=$ZUNDATE
        run without_proc "${EMU[@]}" "${by/#bin\//$WORK/bin/}" ;;
    esac
    expect_silent_success
    [ -z "$(ls -A "$WORK/current")" ] || fail "$how: wrote into the current directory"
    [ -z "$(find "$WORK/bin" -name ZunDate.inc)" ] || fail "$how: a stamp beside $by"
    if [ "$where" = beside ]; then
      grep -q CompileTime "$STAMP" || fail "$how: no stamp beside the program"
    else
      [ ! -e "$STAMP" ] || fail "$how: a stamp beside the program"
    fi
  done <<'TABLE'
relative       ../project/tools/zundate  beside
absolute       PROGRAM                   beside
link           bin/link                  beside
relative-link  bin/relative-link         beside
path           link                      beside
script         script                    nowhere
script         long-script               nowhere
TABLE
}

# Started by its loader by hand (ld.so PROGRAM), the dynamic program's
# stamp lands beside it, never beside the loader.
case_started_by_its_loader() {
  native_only "the loader is this machine's"
  local loader
  loader=$(LC_ALL=C readelf -lW "$DYNAMIC" | sed -n 's/.*Requesting program interpreter: \(.*\)]$/\1/p')
  [ -n "$loader" ] || fail "no loader named in $DYNAMIC"
  # A copy of the loader, so that a stamp beside it lands in $WORK.
  mkdir "$WORK/lib"
  cp "$loader" "$WORK/lib/loader"
  cp "$DYNAMIC" "$ZUNDATE"
  mkdir "$WORK/current"
  cd "$WORK/current" || fail "no directory"
  local by
  for by in ../project/tools/zundate "$ZUNDATE"; do
    rm -f "$STAMP"
    expect_run_stamps_now "$STAMP" ":" "$WORK/lib/loader" "$by"
    [ ! -e "$WORK/lib/ZunDate.inc" ] || fail "$by: a stamp beside the loader"
    [ -z "$(ls -A "$WORK/current")" ] || fail "$by: wrote into the current directory"
  done
}

# A root holding nothing but the program and /proc: a whole stamp with
# ":". With a locale and a zone put there, it follows them.
case_empty_root() {
  native_only "the empty root holds no emulator"
  static_only
  needs_root "it runs the program in a root of its own"
  local root=$WORK/root
  mkdir -p "$root/tools" "$root/proc" "$root/zones"
  cp "$ZUNDATE" "$root/tools/zundate"
  expect_run_stamps_now "$root/tools/ZunDate.inc" ":" in_root "$root" /tools/zundate
  [ "$(cat "$root.files")" = "$(printf './tools/ZunDate.inc\n./tools/zundate')" ] ||
    fail "wrote more than the stamp: $(cat "$root.files")"
  make_locale dot UTF-8 %H.%M.%S
  cp -r "$WORK/locales" "$root/locales"
  cp /usr/share/zoneinfo/Asia/Tokyo "$root/zones/Tokyo"
  local before after
  before=$(TZ=Asia/Tokyo now)
  run in_root "$root" /tools/zundate TZ=/zones/Tokyo LOCPATH=/locales LC_ALL=dot
  after=$(TZ=Asia/Tokyo now)
  expect_silent_success
  expect_stamp_of_now "$root/tools/ZunDate.inc" "." "$before" "$after"
}

# Makes the directories under $WORK/deep for an executable path of LENGTH
# bytes, copies zundate there, and runs it from a directory half way down
# (no path from elsewhere is short enough to run it by).
run_at_path_length() {
  local length=$1 dir=$WORK/deep
  mkdir "$dir"
  local left=$((length - ${#dir} - 8))  # 8: "/zundate"
  local parts=() part
  while [ "$left" -gt 0 ]; do
    part=$((left > 201 ? 200 : left - 1))
    [ "$((left - part - 1))" -eq 1 ] && part=$((part - 1))  # no empty part
    parts+=("$(printf "%${part}s" "" | tr ' ' d)")
    left=$((left - part - 1))
  done
  local half=$((${#parts[@]} / 2)) i rest=""
  for ((i = half; i < ${#parts[@]}; i++)); do rest+=${parts[$i]}/; done
  (
    cd "$dir" || exit 1
    for ((i = 0; i < ${#parts[@]}; i++)); do mkdir "${parts[$i]}" && cd "${parts[$i]}" || exit 1; done
    cp "$ZUNDATE" zundate
    [ "$(($(pwd | wc -c) + 7))" -eq "$length" ] || echo "made a path of $(($(pwd | wc -c) + 7)) bytes" >&2
  ) || fail "cannot make a path of $length bytes"
  cd "$dir" || fail "no directory"
  for ((i = 0; i < half; i++)); do cd "${parts[$i]}" || fail "no directory"; done
  run program "./${rest}zundate"
  cd "$WORK" || fail "no directory"
}

# Linux reports no executable path of 4096 bytes or more: such a path does
# not fit, like a stamp path over 4095 bytes, and nothing is written.
case_long_executable_paths() {
  local length where found
  while read -r length where; do
    rm -rf "$WORK/deep"
    run_at_path_length "$length"
    expect_silent_success
    found=$(find "$WORK" -name ZunDate.inc -printf '%h\n')
    if [ "$where" = beside ]; then
      [ -n "$found" ] && [ "$found" = "$(find "$WORK/deep" -name zundate -printf '%h\n')" ] ||
        fail "$length bytes: no stamp beside the executable alone"
    else
      [ -z "$found" ] || fail "$length bytes: a stamp was written"
    fi
  done <<'TABLE'
4091 beside
4092 nowhere
4095 nowhere
4096 nowhere
6000 nowhere
TABLE
}

# A failure report names the module also where its path is too long for
# the kernel to report; there is no stamp to empty.
case_report_from_a_long_path() {
  use_test_build
  TZ=UTC ZUNDATE_CLOCK=253402300800 run_at_path_length 6000
  expect_failure_report "$CONVERT_REPORT" no-stamp
}

e2e_main "$@"
