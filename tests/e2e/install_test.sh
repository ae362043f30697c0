# The installed program, its manual page and the archive of the Linux build.
# Usage: bash install_test.sh BUILD_DIR CASE
. "$(dirname "$0")/lib.sh"

setup() {
  BUILD=$1
  export LC_ALL=C
  unset LANG LC_TIME LOCPATH
}

# Renders the manual page FILE, which must give no warning at all.
expect_clean_manual_page() {
  command -v man >/dev/null || fail "man is missing"
  MANWIDTH=80 man --warnings -l "$1" >"$WORK/page" 2>"$WORK/warnings" ||
    fail "man failed: $(cat "$WORK/warnings")"
  [ ! -s "$WORK/warnings" ] || fail "man warns: $(cat "$WORK/warnings")"
  grep -q '^ZUNDATE(1)' "$WORK/page" || fail "not the page of zundate(1)"
  grep -q 'EXIT STATUS' "$WORK/page" || fail "no EXIT STATUS section"
}

case_install_into_project() {
  local tools=$WORK/project/tools
  cmake --install "$BUILD" --prefix "$tools" >"$WORK/install.log" 2>&1 ||
    fail "install: $(cat "$WORK/install.log")"
  (cd "$tools" && find . -type f | sort) >"$WORK/files"
  printf '%s\n' ./bin/zundate ./share/man/man1/zundate.1 | cmp -s - "$WORK/files" ||
    fail "installed: $(cat "$WORK/files")"
  # The installed copy, run from elsewhere, stamps beside itself.
  mkdir "$WORK/elsewhere"
  cd "$WORK/elsewhere" || fail "no directory"
  expect_run_stamps_now "$tools/bin/ZunDate.inc" ":" "$tools/bin/zundate"
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "wrote into the current directory"
  expect_clean_manual_page "$tools/share/man/man1/zundate.1"
}

case_manual_page() {
  expect_clean_manual_page "$(dirname "$0")/../../doc/zundate.1"
}

case_archive() {
  expect_archive "$BUILD" 'zundate-*-linux-*.tar.gz' "$WORK/project" \
    bin/zundate share/man/man1/zundate.1
  # Unpacked into a project's tree, its copy works where it lands.
  run "$WORK/project/$top/bin/zundate"
  expect_silent_success
  [ -f "$WORK/project/$top/bin/ZunDate.inc" ] || fail "no stamp beside the unpacked copy"
}

e2e_main "$@"
