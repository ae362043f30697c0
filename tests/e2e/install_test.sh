# The installed program, its manual page and the archive of the Linux build.
# Usage: bash install_test.sh BUILD_DIR PROGRAM_NAME CASE
# ZUNDATE_EMULATOR, when set, runs the programs of another machine's build
# (lib.sh).
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/pascal.sh"

README=$(cd "$(dirname "$0")/../.." && pwd)/README.md

setup() {
  BUILD=$(realpath "$1")
  # The machine kind the build names its program by: zundate-$KIND.
  KIND=${2#zundate-}
}

SCRIPT=$(dirname "$README")/packaging/zundate

# Sets VENDORED to the command that runs the copy of zundate in TOOLS as
# a build runs it: tools/zundate, the script, which picks this machine's
# program; for a build of another kind (the i386 one on x86-64, or one
# under an emulator), that program.
vendored_command() {
  if [ ${#EMU[@]} -eq 0 ] && [ "$KIND" = "linux-$(uname -m)" ]; then
    VENDORED=("$1/zundate")
  else
    VENDORED=("${EMU[@]}" "$1/zundate-$KIND")
  fi
}

# TOOLS holds the one Linux layout: the script as tools/zundate, the
# build's program beside it by its kind's name, and the manual page.
expect_the_layout() {
  local tools=$1
  (cd "$tools" && find . | sort) >"$WORK/files"
  printf '%s\n' . ./zundate "./zundate-$KIND" ./zundate.1 | cmp -s - "$WORK/files" ||
    fail "$tools holds: $(cat "$WORK/files")"
  cmp -s "$SCRIPT" "$tools/zundate" || fail "$tools/zundate is not the script"
  cmp -s "$BUILD/zundate" "$tools/zundate-$KIND" || fail "$tools/zundate-$KIND is not the build's program"
  [ -x "$tools/zundate" ] && [ -x "$tools/zundate-$KIND" ] || fail "not runnable: $(ls -l "$tools")"
}

# Renders the manual page FILE, which must give no warning at all.
expect_clean_manual_page() {
  command -v man >/dev/null || fail "man is missing"
  MANWIDTH=80 man --warnings -l "$1" >"$WORK/page" 2>"$WORK/warnings" ||
    fail "man failed: $(cat "$WORK/warnings")"
  [ ! -s "$WORK/warnings" ] || fail "man warns: $(cat "$WORK/warnings")"
  grep -q '^ZUNDATE(1)' "$WORK/page" || fail "not the page of zundate(1)"
  local section
  for section in ENVIRONMENT FILES 'EXIT STATUS' DIAGNOSTICS 'SEE ALSO' CAVEATS; do
    grep -qx "$section" "$WORK/page" || fail "no $section section"
  done
  # The variables the C library reads for the stamp, each an entry.
  grep -qE '^ {5}(LC_ALL, LC_TIME, LANG|LOCPATH|TZ)( |$)' "$WORK/page" ||
    fail "ENVIRONMENT lists no variable"
  [ "$(grep -cE '^ {5}(LC_ALL, LC_TIME, LANG|LOCPATH|TZ)( |$)' "$WORK/page")" -eq 3 ] ||
    fail "ENVIRONMENT does not list LC_ALL, LOCPATH and TZ"
}

# Makes in $WORK/archives this kind's archive as a release makes it, once.
release_archive() {
  [ -f "$WORK/archives/zundate-$VERSION-$KIND.tar.gz" ] || pack_as_a_release "$BUILD" "$WORK/archives"
}

# Unpacks this kind's release archive into PROJECT/tools with the
# README's step 1, word for word. Its log is $WORK/install.log.
vendor_as_the_readme_says() {
  local line
  line=$(readme_step_1) || fail "the README has no step 1"
  release_archive
  (cd "$WORK/archives" && PROJECT=$1 && eval "${line//all-machines/$KIND}") >"$WORK/install.log" 2>&1 ||
    fail "step 1: $(cat "$WORK/install.log")"
}

# The README's step 1, which unpacks the all-machines archive.
readme_step_1() {
  grep -m 1 '^ *tar -xzf zundate-[0-9.]*-all-machines.tar.gz --strip-components=1 -C ' "$README" |
    sed 's/^ *//'
}

# The version of the build, as its archives name it.
VERSION=$(project_version)

# The install, as the README gives it, puts the layout into PROJECT/tools,
# also over a copy from before the script, whose tools/zundate was the
# program itself; it stamps beside itself run from elsewhere.
case_install_into_project() {
  local tools=$WORK/project/tools file line
  mkdir -p "$tools"
  cp "$BUILD/zundate" "$tools/zundate"
  line=$(grep -m 1 '^ *cmake --install build/default --prefix ' "$README") ||
    fail "the README names no install into a project"
  line=${line#"${line%%[! ]*}"}
  mkdir -p "$WORK/checkout/build"
  ln -sfn "$BUILD" "$WORK/checkout/build/default"
  (cd "$WORK/checkout" && PROJECT=$WORK/project && eval "$line") >"$WORK/install.log" 2>&1 ||
    fail "install: $(cat "$WORK/install.log")"
  expect_the_layout "$tools"
  # The log names the files where they land.
  for file in zundate "zundate-$KIND" zundate.1; do
    grep -qxF -- "-- Installing: $tools/$file" "$WORK/install.log" ||
      fail "the install log says: $(cat "$WORK/install.log")"
  done
  mkdir "$WORK/elsewhere"
  cd "$WORK/elsewhere" || fail "no directory"
  vendored_command "$tools"
  expect_run_stamps_now "$tools/ZunDate.inc" ":" "${VENDORED[@]}"
  [ -z "$(ls -A "$WORK/elsewhere")" ] || fail "wrote into the current directory"
  expect_clean_manual_page "$tools/zundate.1"
}

# Each example, vendored as the README says and built unchanged, prints
# the stamp of its own build.
case_examples_vendored() {
  native_only "the examples run tools/zundate themselves"
  local example build program
  while read -r example build program; do
    local project=$WORK/$example-$build
    copy_example "$project" "$example"
    vendor_as_the_readme_says "$project"
    case $build in
      make) (cd "$project" && make -s) ;;
      cmake) cmake -S "$project" -B "$project/cmake-build" && cmake --build "$project/cmake-build" ;;
      script) "$project/build.sh" ;;
      lazbuild) lazbuild --pcp="$WORK/lazarus-config" "$project/hello.lpi" ;;
      fpmake) (cd "$project" && fpc -l- -v0 fpmake.pp && ./fpmake build) ;;
      fpcmake) (cd "$project" && fpcmake -Tall -w && make) ;;
    esac >"$WORK/build.log" 2>&1 || fail "$example by $build: $(tail -20 "$WORK/build.log")"
    expect_prints_its_stamp "$project/${program//MACHINE/$(fpc -iTP)-$(fpc -iTO)}" "$project/tools/ZunDate.inc"
  done <<'TABLE'
pascal  make      build/hello
pascal  cmake     cmake-build/hello
pascal  script    build/hello
lazarus lazbuild  build/release/hello
fpmake  fpmake    bin/MACHINE/hello
fpcmake fpcmake   hello
TABLE
}

# The fixed stamp for a reproducible build, word for word: the manual's
# lines as man shows them.
case_fixed_stamp() {
  local manual
  MANWIDTH=80 man -l "$(dirname "$README")/doc/zundate.1" >"$WORK/page" 2>&1 || fail "man failed"
  manual=$(sed -n '/^ *d=@\$SOURCE_DATE_EPOCH/,/^$/p' "$WORK/page")
  [ -n "$manual" ] || fail "the manual has no such command"
  mkdir -p "$WORK/project/tools"
  (cd "$WORK/project" && SOURCE_DATE_EPOCH=1700000000 && eval "$manual") ||
    fail "the manual's command failed"
  expect_stamp "$WORK/project/tools/ZunDate.inc" "11 14 2023" "'22:13:20'"
}

case_manual_page() {
  expect_clean_manual_page "$(dirname "$0")/../../doc/zundate.1"
}

case_archive() {
  # A stage an earlier packing left, with a file of its own, adds nothing.
  mkdir -p "$WORK/out/.stage/top/tools"
  printf 'stray' >"$WORK/out/.stage/top/tools/stray"
  expect_archive "$BUILD" "$WORK/project" tools/zundate "tools/zundate-$KIND" tools/zundate.1
  expect_the_layout "$WORK/project/$top/tools"
  # Unpacked into a project's tree, its copy works where it lands.
  vendored_command "$WORK/project/$top/tools"
  run "${VENDORED[@]}"
  expect_silent_success
  [ -f "$WORK/project/$top/tools/ZunDate.inc" ] || fail "no stamp beside the unpacked copy"
  # The README's step 1 puts the archive's tools/ into the project. It
  # names the all-machines archive; this kind's has its own name.
  local line
  line=$(readme_step_1) || fail "the README has no step 1"
  mkdir -p "$WORK/My Project"
  (cd "$(dirname "$archive")" && PROJECT="$WORK/My Project" && eval "${line//all-machines/$KIND}") \
    >"$WORK/tar.log" 2>&1 || fail "unpacking: $(cat "$WORK/tar.log")"
  [ "$(ls -A "$WORK/My Project")" = tools ] || fail "unpacked: $(ls -A "$WORK/My Project")"
  expect_the_layout "$WORK/My Project/tools"
  vendored_command "$WORK/My Project/tools"
  expect_run_stamps_now "$WORK/My Project/tools/ZunDate.inc" ":" "${VENDORED[@]}"
}

# The README's step 3, each line as a user types it.
readme_commit_step() { readme_step_3 | sed 's/^ *//'; }

# Runs each line of STEP in DIRECTORY, as a user types them: each must
# succeed, not only the last.
follow_step() {
  local directory=$1 step=$2 line
  while IFS= read -r line; do
    (cd "$directory" && eval "$line") >"$WORK/step.log" 2>&1 </dev/null ||
      fail "in $directory: $line: $(cat "$WORK/step.log")"
  done <<<"$step"
}

# A new repository at REPOSITORY, or the clone at REPOSITORY of the one
# at FROM, that commits on Linux (STYLE unix) or as Git for Windows does
# (STYLE windows: core.fileMode=false, core.ignorecase=true).
new_repository() {
  local repository=$1 style=$2 from=${3-}
  if [ -n "$from" ]; then
    git clone -q "$from" "$repository" || fail "git clone $from"
  else
    git init -q "$repository" || fail "git init"
  fi
  git -C "$repository" config user.email test@example.invalid
  git -C "$repository" config user.name test
  if [ "$style" = windows ]; then
    git -C "$repository" config core.fileMode false
    git -C "$repository" config core.ignorecase true
  fi
}

# A repository at REPOSITORY whose own rules work against the vendored
# program: every file is text with LF line ends, and tools/ is ignored.
# As STYLE "windows", it is committed as Git for Windows commits
# (new_repository), and its two files end without a newline, the last
# rule of its .gitignore being .vscode.
make_hostile_repository() {
  local repository=$1 style=${2:-unix}
  new_repository "$repository" "$style"
  if [ "$style" = windows ]; then
    printf '* text eol=lf' >"$repository/.gitattributes"
    printf '# Tools\ntools/\n.vscode' >"$repository/.gitignore"
  else
    printf '* text eol=lf\n' >"$repository/.gitattributes"
    printf '# Tools\ntools/\n' >"$repository/.gitignore"
  fi
}

# Files as Git for Windows sees them, with no run bit: those under
# DIRECTORY, in a repository of STYLE windows.
as_windows_sees_them() {
  [ "$1" != windows ] || chmod -R a-x+X "$2"
}

# In the clone at CLONE, the project at WHERE (from the clone's top) was
# committed as step 3 means: the stamp ignored, tools/ untouched by the
# build, the script and the programs stored as binary and runnable, the
# project's own rules still in force: * text eol=lf, and the rule its
# .gitignore ends with, if STYLE is windows.
expect_committed_as_meant() {
  local clone=$1 where=$2 style=$3 file
  (cd "$clone" && git check-ignore -q "$where/tools/ZunDate.inc") ||
    fail "$where: the stamp is not ignored"
  [ -z "$(cd "$clone" && git status --porcelain -- "$where/tools")" ] ||
    fail "$where: tools/ changed: $(cd "$clone" && git status --porcelain)"
  for file in zundate "zundate-$KIND"; do
    [ "$(cd "$clone" && git check-attr text -- "$where/tools/$file")" = "$where/tools/$file: text: unset" ] ||
      fail "$where: tools/$file is stored as text"
    [ "$(cd "$clone" && git ls-files -s -- "$where/tools/$file" | cut -d ' ' -f 1)" = 100755 ] ||
      fail "$where: tools/$file is stored without its run bit"
  done
  [ "$(cd "$clone" && git check-attr eol -- "$where/hello.pas")" = "$where/hello.pas: eol: lf" ] ||
    fail "$where: the project's own * text eol=lf no longer holds"
  if [ "$style" = windows ]; then
    (cd "$clone" && git check-ignore -q .vscode/settings.json) ||
      fail "the project's own last rule, .vscode, no longer holds"
  fi
}

# An archive's bytes are its files' names, contents and run bits alone
# (packaging/archive.py): the same from two trees whose files differ in
# every other mode bit, owner and time; each member owned by 0 without a
# name, 0755 where any run bit is set and for directories, 0644 else, at
# SOURCE_DATE_EPOCH; the gzip header without a file name and at that
# moment; the zip's directories named with their "/", as Unix members,
# at 1980 where the moment is before a zip can tell.
case_archive_bytes_are_the_files_alone() {
  local archiver=$(dirname "$README")/packaging/archive.py tree format moment
  for tree in one two; do
    mkdir -p "$WORK/$tree/top/tools/sub"
    printf 'run' >"$WORK/$tree/top/tools/program"
    printf 'read' >"$WORK/$tree/top/tools/text"
    printf 'deep' >"$WORK/$tree/top/tools/sub/file"
  done
  chmod 775 "$WORK/one/top/tools/program" && chmod 664 "$WORK/one/top/tools/text" && chmod 700 "$WORK/one/top/tools/sub"
  chmod 744 "$WORK/two/top/tools/program" && chmod 600 "$WORK/two/top/tools/text" && chmod 755 "$WORK/two/top/tools/sub"
  touch -d '2001-02-03 04:05:06' "$WORK/two/top/tools/text"
  [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$WORK/two"
  for format in tar.gz zip; do
    for moment in 0 1700000000; do
      for tree in one two; do
        SOURCE_DATE_EPOCH=$moment python3 "$archiver" "$WORK/$tree-$moment.$format" "$WORK/$tree/top" ||
          fail "archive.py $format of $tree"
      done
      cmp -s "$WORK/one-$moment.$format" "$WORK/two-$moment.$format" ||
        fail "two trees of the same files made two $format archives at $moment"
      python3 - "$WORK/one-$moment.$format" "$moment" >"$WORK/checked" 2>&1 <<'PYTHON' || fail "$format at $moment: $(cat "$WORK/checked")"
import sys, tarfile, zipfile
path, moment = sys.argv[1], max(int(sys.argv[2]), 315532800)
modes = {"top": 0o755, "top/tools": 0o755, "top/tools/sub": 0o755, "top/tools/program": 0o755,
         "top/tools/text": 0o644, "top/tools/sub/file": 0o644}
if path.endswith(".tar.gz"):
    with open(path, "rb") as raw:
        header = raw.read(10)
    if header[3] & 0x08:
        sys.exit("the gzip header names a file")
    if int.from_bytes(header[4:8], "little") != moment:
        sys.exit("the gzip header's time is %d" % int.from_bytes(header[4:8], "little"))
    with tarfile.open(path) as tar:
        members = tar.getmembers()
        if [m.name for m in members] != sorted(m.name for m in members):
            sys.exit("members out of order")
        for m in members:
            if (m.uid, m.gid, m.uname, m.gname, m.mtime) != (0, 0, "", "", moment):
                sys.exit("%s: %d %d %r %r %d" % (m.name, m.uid, m.gid, m.uname, m.gname, m.mtime))
            if m.mode != modes[m.name]:
                sys.exit("%s: mode %o" % (m.name, m.mode))
else:
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            name = info.filename.rstrip("/")
            directory = info.filename.endswith("/")
            if directory != (name in ("top", "top/tools", "top/tools/sub")):
                sys.exit("%s: a directory without its /, or a file with one" % info.filename)
            if info.create_system != 3 or (info.external_attr >> 16) & 0o7777 != modes[name]:
                sys.exit("%s: system %d, mode %o" % (info.filename, info.create_system, (info.external_attr >> 16) & 0o7777))
            if info.date_time < (1980, 1, 1, 0, 0, 0):
                sys.exit("%s: dated %r" % (info.filename, info.date_time))
PYTHON
    done
  done
}

# The README's steps, followed as written, in a repository that stores
# every file as text and ignores tools/, committed on Linux and as Git for
# Windows commits, for a project at its top and one in a subdirectory: a
# clean clone builds, its program prints that build's stamp, its copy of
# zundate is the vendored one byte for byte, and the stamp stays out of
# version control.
case_committed_in_a_repository() {
  native_only "the example runs tools/zundate itself"
  command -v git >/dev/null || fail "git is missing"
  local step style where repository project clone
  step=$(readme_commit_step)
  [ "$(printf '%s\n' "$step" | wc -l)" -eq 4 ] || fail "the README's third step is: $step"
  for style in unix windows; do
    for where in . sub/app; do
      repository=$WORK/repository-$style-${where//\//-}
      make_hostile_repository "$repository" "$style"
      project=$repository/$where
      copy_example "$project"
      vendor_as_the_readme_says "$project"
      as_windows_sees_them "$style" "$repository"
      mkdir "$repository/.vscode" && : >"$repository/.vscode/settings.json"
      follow_step "$project" "$step"
      (cd "$project" && git -C "$repository" add . && git commit -q -m vendored) \
        >"$WORK/git.log" 2>&1 || fail "$style, $where: $(cat "$WORK/git.log")"
      clone=$WORK/clone-$style-${where//\//-}
      git clone -q "$repository" "$clone" || fail "$style, $where: git clone"
      cmp "$project/tools/zundate-$KIND" "$clone/$where/tools/zundate-$KIND" ||
        fail "$style, $where: the clone's program is not the vendored one"
      (cd "$clone/$where" && make -s) >"$WORK/build.log" 2>&1 ||
        fail "$style, $where: the clone does not build: $(tail -20 "$WORK/build.log")"
      expect_prints_its_stamp "$clone/$where/build/hello" "$clone/$where/tools/ZunDate.inc"
      expect_committed_as_meant "$clone" "$where" "$style"
    done
  done
  # The .gitattributes and .gitignore lines also work in the repository's
  # own files, for a project in a subdirectory.
  repository=$WORK/repository-top-rules
  git init -q "$repository" || fail "git init"
  follow_step "$repository" "$(printf '%s\n' "$step" | grep -e '>>\.gitattributes$' -e '>>\.gitignore$')"
  mkdir -p "$repository/sub/tools"
  : >"$repository/sub/tools/ZunDate.inc"
  : >"$repository/sub/tools/zundate"
  (cd "$repository" && git check-ignore -q sub/tools/ZunDate.inc && ! git check-ignore -q sub/tools/zundate) ||
    fail "the .gitignore line $(cat "$repository/.gitignore") does not work in a subdirectory"
  [ "$(cd "$repository" && git check-attr text -- sub/tools/zundate)" = "sub/tools/zundate: text: unset" ] ||
    fail "the .gitattributes line $(cat "$repository/.gitattributes") does not work in a subdirectory"
}

# Makes in TOOLS the copy COPY of zundate, from the build's install:
#   one-kind            the install itself
#   no-manual           ... without the manual page
#   all-machines        ... and a program for every other kind of the list
#   some-kinds          all-machines with two kinds removed
#   windows-zip         what the Windows archive unpacks there
# The other kinds' programs are files of their names: only what becomes
# of them in a commit counts here.
make_copy() {
  local tools=$1 copy=$2 program
  case $copy in
    windows-zip)
      mkdir -p "$tools"
      printf 'MZ, a Windows program' >"$tools/zundate.exe" && chmod +x "$tools/zundate.exe"
      cp "$(dirname "$README")"/packaging/{zundate.txt,zundate-check.cmd} "$tools/"
      printf 'zundate' >"$tools/zundate-release.txt"
      add_sums "$(dirname "$tools")"
      return ;;
  esac
  vendor_as_the_readme_says "$(dirname "$tools")"
  case $copy in
    no-manual) rm "$tools/zundate.1" ;;
    all-machines | some-kinds)
      for program in $(machine_rows | awk '{ print $2 }'); do
        [ -e "$tools/$program" ] || { printf '%s' "$program" >"$tools/$program" && chmod +x "$tools/$program"; }
      done ;;
  esac
  [ "$copy" != some-kinds ] || rm "$tools/zundate.exe" "$(ls "$tools"/zundate-linux-* | grep -v "zundate-$KIND\$" | head -n 1)"
}

# Step 3's lines, each on its own, work on every copy the README names,
# committed on Linux and as Git for Windows commits: all of tools/ is
# tracked but the stamp, nothing of the copy is left untracked, the script
# and every program (zundate.exe too) are stored runnable, the manual page
# and the Windows text as plain files, whoever commits.
case_committed_every_copy() {
  command -v git >/dev/null || fail "git is missing"
  local step copy style repository tools file mode expected
  step=$(readme_commit_step)
  for copy in one-kind no-manual all-machines some-kinds windows-zip; do
    for style in unix windows; do
      repository=$WORK/$copy-$style
      make_hostile_repository "$repository" "$style"
      tools=$repository/tools
      make_copy "$tools" "$copy"
      printf 'a stamp' >"$tools/ZunDate.inc"
      as_windows_sees_them "$style" "$repository"
      follow_step "$repository" "$step"
      (cd "$repository" && git commit -q -m vendored) >"$WORK/git.log" 2>&1 ||
        fail "$copy, $style: $(cat "$WORK/git.log")"
      [ -z "$(cd "$repository" && git status --porcelain)" ] ||
        fail "$copy, $style: left untracked: $(cd "$repository" && git status --porcelain)"
      [ "$(cd "$repository" && git ls-files tools | sort)" = "$(cd "$repository" &&
        find tools -type f ! -name ZunDate.inc | sort)" ] ||
        fail "$copy, $style: tracked $(cd "$repository" && git ls-files tools)"
      for file in $(cd "$repository" && git ls-files tools); do
        mode=$(cd "$repository" && git ls-files -s -- "$file" | cut -d ' ' -f 1)
        case $file in *.1 | *.txt | *.sha256 | *.cmd) expected=100644 ;; *) expected=100755 ;; esac
        [ "$mode" = "$expected" ] || fail "$copy, $style: $file stored as $mode, not $expected"
      done
    done
  done
}

# A project whose tools/ holds files of its own, committed before
# zundate: one 644 and one 755, one untracked, and one its .gitignore
# ignores. Step 3 stages zundate's files alone, on Linux and as Git for
# Windows commits: the project's own keep their modes, the untracked one
# stays untracked and the ignored one ignored, and a clean clone builds.
case_step_3_takes_zundate_files_alone() {
  native_only "the example runs tools/zundate itself"
  command -v git >/dev/null || fail "git is missing"
  local style repository clone
  for style in unix windows; do
    repository=$WORK/repository-$style
    new_repository "$repository" "$style"
    copy_example "$repository"
    printf 'print("the project'"'"'s own")\n' >"$repository/tools/gen.py"
    printf '#!/bin/sh\necho own\n' >"$repository/tools/run.sh"
    chmod 755 "$repository/tools/run.sh"
    printf '__pycache__/\n' >"$repository/.gitignore"
    (cd "$repository" && git add . && git add --chmod=+x tools/run.sh && git commit -q -m own) ||
      fail "$style: the project's own commit"
    mkdir -p "$repository/tools/__pycache__"
    printf 'compiled' >"$repository/tools/__pycache__/gen.cpython-311.pyc"
    printf 'untracked' >"$repository/tools/scratch.dat"
    vendor_as_the_readme_says "$repository"
    as_windows_sees_them "$style" "$repository"
    follow_step "$repository" "$(readme_commit_step)"
    [ "$(cd "$repository" && git diff --cached --name-only | sort)" = "$(cd "$repository" &&
      { printf '%s\n' .gitattributes .gitignore; find tools -name 'zundate*' -type f; } | sort)" ] ||
      fail "$style: step 3 staged $(cd "$repository" && git diff --cached --name-status)"
    (cd "$repository" && git commit -q -m vendored) >"$WORK/git.log" 2>&1 || fail "$style: $(cat "$WORK/git.log")"
    [ "$(cd "$repository" && git ls-files -s tools/gen.py tools/run.sh | cut -d ' ' -f 1 | tr '\n' ' ')" = "100644 100755 " ] ||
      fail "$style: the project's own files are now $(cd "$repository" && git ls-files -s tools/gen.py tools/run.sh)"
    [ "$(cd "$repository" && git status --porcelain --ignored -- tools | sort | tr '\n' '|')" = \
      "!! tools/__pycache__/|?? tools/scratch.dat|" ] ||
      fail "$style: tools/ now: $(cd "$repository" && git status --porcelain --ignored -- tools)"
    clone=$WORK/clone-$style
    git clone -q "$repository" "$clone" || fail "$style: git clone"
    (cd "$clone" && make -s) >"$WORK/build.log" 2>&1 || fail "$style: the clone does not build: $(tail -20 "$WORK/build.log")"
    expect_prints_its_stamp "$clone/build/hello" "$clone/tools/ZunDate.inc"
    (cd "$clone" && sha256sum -c --ignore-missing tools/zundate.sha256) >"$WORK/check" 2>&1 ||
      fail "$style: the clone's copy: $(cat "$WORK/check")"
  done
}

# Makes in $WORK/archives an archive of an older release, 0.9.0, this
# kind's: another script and program, a manual page, what names it and
# its sums, and the program of a kind the current release no longer has
# (zundate-linux-ppc64le). Prints its path.
older_release_archive() {
  local top=$WORK/older/zundate-0.9.0-$KIND
  mkdir -p "$top/tools"
  cp "$SCRIPT" "$top/tools/zundate" && printf '\n# 0.9.0\n' >>"$top/tools/zundate"
  cp "$BUILD/zundate" "$top/tools/zundate-$KIND" && printf '0.9.0' >>"$top/tools/zundate-$KIND"
  printf 'a program of 0.9.0' >"$top/tools/zundate-linux-ppc64le"
  chmod 755 "$top/tools"/zundate*
  printf '.Dd January 1, 2026\n.Dt ZUNDATE 1\n.Os zundate 0.9.0\n.Sh NAME\n.Nm zundate\n.Nd 0.9.0\n' \
    >"$top/tools/zundate.1"
  printf 'zundate 0.9.0, commit %040d.\r\n' 0 >"$top/tools/zundate-release.txt"
  add_sums "$top"
  mkdir -p "$WORK/archives"
  SOURCE_DATE_EPOCH=1767225600 python3 "$(dirname "$README")/packaging/archive.py" \
    "$WORK/archives/zundate-0.9.0-$KIND.tar.gz" "$top" || fail "cannot pack 0.9.0"
  echo "$WORK/archives/zundate-0.9.0-$KIND.tar.gz"
}

# The README's lines under its paragraph that starts with HEADING in
# bold, each as a user types it.
readme_lines_under() {
  readme_block_after "^\\*\\*$1" | grep . || fail "the README has no lines under $1"
}

# A project that committed an older release's copy (0.9.0, with a kind
# this release no longer has) goes to this release in a clean clone by
# the README's lines and step 3: the next clean clone holds this release's
# copy alone, which its check passes, and builds; then the README's lines
# take zundate out, in a clean clone of that: the next holds no file of
# zundate's and none of its lines, the project's own rules kept.
case_upgraded_and_removed() {
  native_only "the example runs tools/zundate itself"
  command -v git >/dev/null || fail "git is missing"
  local repository=$WORK/repository older line
  make_hostile_repository "$repository" windows
  copy_example "$repository"
  older=$(older_release_archive)
  line=$(readme_step_1) || fail "the README has no step 1"
  line=${line//zundate-$VERSION-all-machines.tar.gz/$(basename "$older")}
  (cd "$WORK/archives" && PROJECT=$repository && eval "$line") >"$WORK/step.log" 2>&1 || fail "0.9.0: $(cat "$WORK/step.log")"
  as_windows_sees_them windows "$repository"
  follow_step "$repository" "$(readme_commit_step)"
  (cd "$repository" && git add . && git commit -q -m "zundate 0.9.0") >"$WORK/git.log" 2>&1 || fail "$(cat "$WORK/git.log")"
  # The upgrade, in a clean clone, with this release's archive beside it.
  new_repository "$WORK/upgrading" unix "$repository"
  release_archive
  cp "$WORK/archives/zundate-$VERSION-$KIND.tar.gz" "$WORK/upgrading/"
  follow_step "$WORK/upgrading" "$(readme_lines_under 'A newer release' | sed "s/all-machines/$KIND/")"
  rm "$WORK/upgrading/zundate-$VERSION-$KIND.tar.gz"
  follow_step "$WORK/upgrading" "$(readme_commit_step)"
  (cd "$WORK/upgrading" && git commit -q -m "zundate $VERSION") >"$WORK/git.log" 2>&1 || fail "$(cat "$WORK/git.log")"
  git clone -q "$WORK/upgrading" "$WORK/upgraded" || fail "git clone"
  [ "$(cd "$WORK/upgraded" && git ls-files tools | sort)" = "$(tar -tzf "$WORK/archives/zundate-$VERSION-$KIND.tar.gz" |
    grep -v '/$' | sed 's|^[^/]*/||' | sort)" ] ||
    fail "the upgraded clone holds $(cd "$WORK/upgraded" && git ls-files tools)"
  (cd "$WORK/upgraded" && sha256sum -c --ignore-missing tools/zundate.sha256) >"$WORK/check" 2>&1 ||
    fail "the upgraded clone's copy: $(cat "$WORK/check")"
  grep -qx "tools/zundate-$KIND: OK" "$WORK/check" || fail "the program was not checked: $(cat "$WORK/check")"
  (cd "$WORK/upgraded" && make -s) >"$WORK/build.log" 2>&1 || fail "the upgraded clone: $(tail -20 "$WORK/build.log")"
  expect_prints_its_stamp "$WORK/upgraded/build/hello" "$WORK/upgraded/tools/ZunDate.inc"
  expect_committed_as_meant "$WORK/upgraded" . windows
  # Step 3 run again added neither of its lines twice.
  [ "$(grep -cxF '**/tools/zundate* -text' "$WORK/upgraded/.gitattributes")" -eq 1 ] &&
    [ "$(grep -cxF '**/tools/ZunDate.inc' "$WORK/upgraded/.gitignore")" -eq 1 ] ||
    fail "step 3 again added its lines twice: $(cat "$WORK/upgraded/.gitattributes" "$WORK/upgraded/.gitignore")"
  # The removal, in a clean clone of that.
  new_repository "$WORK/removing" unix "$WORK/upgrading"
  (cd "$WORK/removing" && make -s) >/dev/null 2>&1 || fail "the clone to remove zundate from does not build"
  follow_step "$WORK/removing" "$(readme_lines_under 'Taking zundate out')"
  (cd "$WORK/removing" && git commit -q -m "no zundate") >"$WORK/git.log" 2>&1 || fail "$(cat "$WORK/git.log")"
  [ -z "$(cd "$WORK/removing" && git status --porcelain --ignored -- tools)" ] ||
    fail "left in tools/: $(cd "$WORK/removing" && git status --porcelain --ignored -- tools)"
  git clone -q "$WORK/removing" "$WORK/removed" || fail "git clone"
  [ -z "$(cd "$WORK/removed" && git ls-files tools)" ] || fail "still committed: $(cd "$WORK/removed" && git ls-files tools)"
  ! grep -q 'ZunDate\|zundate' "$WORK/removed/.gitattributes" "$WORK/removed/.gitignore" ||
    fail "lines left: $(cat "$WORK/removed/.gitattributes" "$WORK/removed/.gitignore")"
  grep -qx '\* text eol=lf' "$WORK/removed/.gitattributes" && grep -qx 'tools/' "$WORK/removed/.gitignore" &&
    grep -qx '\.vscode' "$WORK/removed/.gitignore" ||
    fail "the project's own lines are gone: $(cat "$WORK/removed/.gitattributes" "$WORK/removed/.gitignore")"
}

# The README's Makefile, the whole of what it shows, is a Makefile that
# builds the example, stamping each make: in a project of the example's
# sources and a vendored tools/, without the example's own Makefile.
case_readme_makefile_builds() {
  native_only "the example runs tools/zundate itself"
  local project=$WORK/project first
  copy_example "$project"
  rm "$project/Makefile"
  readme_block_after '^From \\[examples/pascal/Makefile\\]' >"$project/Makefile"
  grep -q 'FORCE:' "$project/Makefile" || fail "the README shows no whole Makefile: $(cat "$project/Makefile")"
  vendor_as_the_readme_says "$project"
  (cd "$project" && make -s) >"$WORK/build.log" 2>&1 || fail "make: $(cat "$WORK/build.log")"
  expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
  first=$(cat "$project/tools/ZunDate.inc")
  sleep 1.1
  (cd "$project" && make -s) >"$WORK/build.log" 2>&1 || fail "make again: $(cat "$WORK/build.log")"
  [ "$(cat "$project/tools/ZunDate.inc")" != "$first" ] || fail "the second make kept the stamp"
  expect_prints_its_stamp "$project/build/hello" "$project/tools/ZunDate.inc"
}

# The README's lines that use PROJECT stop, saying why, where it is not
# set, and write nothing anywhere.
case_project_unset() {
  local line lines=0
  mkdir -p "$WORK/checkout/build/default" "$WORK/dest"
  while IFS= read -r line; do
    line=${line#"${line%%[! ]*}"}
    line=${line%%#*}
    status=0
    (cd "$WORK/checkout" && unset PROJECT && DESTDIR=$WORK/dest && export DESTDIR &&
      eval "$line") >"$WORK/out" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "with PROJECT unset, $line went on"
    grep -q "PROJECT: set PROJECT to the directory of your project" "$WORK/out" ||
      fail "with PROJECT unset, $line said $(cat "$WORK/out")"
    [ -z "$(ls -A "$WORK/dest")" ] || fail "with PROJECT unset, $line wrote $(find "$WORK/dest")"
    lines=$((lines + 1))
  done < <(grep -E '^ +(cmake --install|tar |cd ).*PROJECT' "$README")
  [ "$lines" -ge 3 ] || fail "the README has $lines lines that use PROJECT"
}

# Two projects that share one tools/, with step 3 run from the directory
# that holds it: a clean clone builds both, each printing its stamp, and
# checks the copy with the README's line from there.
case_committed_with_a_shared_tools() {
  native_only "the example runs tools/zundate itself"
  command -v git >/dev/null || fail "git is missing"
  local repository=$WORK/repository clone=$WORK/clone app
  make_hostile_repository "$repository" windows
  vendor_as_the_readme_says "$repository"
  # Each includes the shared stamp by its path, as the README says.
  for app in one two; do
    copy_example "$repository/$app"
    rmdir "$repository/$app/tools"
    sed -i 's|{$I tools/ZunDate.inc}|{$I ../tools/ZunDate.inc}|' "$repository/$app/hello.pas"
  done
  as_windows_sees_them windows "$repository"
  follow_step "$repository" "$(readme_commit_step)"
  (cd "$repository" && git add . && git commit -q -m shared) \
    >"$WORK/git.log" 2>&1 || fail "$(cat "$WORK/git.log")"
  git clone -q "$repository" "$clone" || fail "git clone"
  for app in one two; do
    (cd "$clone/$app" && make -s TOOLS=../tools) >"$WORK/build.log" 2>&1 ||
      fail "$app does not build: $(tail -20 "$WORK/build.log")"
    expect_prints_its_stamp "$clone/$app/build/hello" "$clone/tools/ZunDate.inc"
  done
  expect_committed_as_meant "$clone" . windows
  # The README's check of a clone's copy, from the directory that holds
  # the shared tools/.
  (cd "$clone" && eval "$(readme_block_after '^A copy names its release')") >"$WORK/check" 2>&1 ||
    fail "the shared copy's check: $(cat "$WORK/check")"
  grep -qx "tools/zundate-$KIND: OK" "$WORK/check" || fail "the check said $(cat "$WORK/check")"
}

# Committed without the run bits, as Git for Windows commits unless told,
# the clone stops at the stamp's line with "Permission denied". The
# README's remedy, run in that clone, mends it: make runs the program
# itself there (the script says nothing), a later git commit -a keeps both
# modes, and a clone of that commit builds.
case_committed_without_run_bits_and_mended() {
  native_only "the example runs tools/zundate itself"
  command -v git >/dev/null || fail "git is missing"
  local repository=$WORK/repository clone=$WORK/clone line file
  make_hostile_repository "$repository" windows
  copy_example "$repository"
  vendor_as_the_readme_says "$repository"
  as_windows_sees_them windows "$repository"
  follow_step "$repository" "$(readme_commit_step | sed 's/ --chmod=+x//')"
  (cd "$repository" && git add . &&
    git commit -q -m "no run bits") >"$WORK/git.log" 2>&1 || fail "$(cat "$WORK/git.log")"
  git clone -q "$repository" "$clone" || fail "git clone"
  git -C "$clone" config user.email test@example.invalid
  git -C "$clone" config user.name test
  ! (cd "$clone" && make -s) >"$WORK/build.log" 2>&1 &&
    grep -q 'tools/zundate: Permission denied' "$WORK/build.log" ||
    fail "the clone without run bits did: $(cat "$WORK/build.log")"
  line=$(grep -m 1 '^ *git add -f --chmod=+x .* && git checkout -- tools$' "$README") ||
    fail "the README has no remedy"
  follow_step "$clone" "${line#"${line%%[! ]*}"}"
  (cd "$clone" && make -s) >"$WORK/build.log" 2>&1 ||
    fail "the mended clone does not build: $(cat "$WORK/build.log")"
  [ ! -s "$WORK/build.log" ] || fail "the mended clone's build said: $(cat "$WORK/build.log")"
  expect_prints_its_stamp "$clone/build/hello" "$clone/tools/ZunDate.inc"
  (cd "$clone" && git commit -q -a -m "run bits") >"$WORK/git.log" 2>&1 || fail "$(cat "$WORK/git.log")"
  for file in zundate "zundate-$KIND"; do
    [ "$(cd "$clone" && git ls-files -s -- "tools/$file" | cut -d ' ' -f 1)" = 100755 ] ||
      fail "git commit -a stored tools/$file as $(cd "$clone" && git ls-files -s -- "tools/$file")"
  done
  git clone -q "$clone" "$WORK/mended" || fail "git clone"
  (cd "$WORK/mended" && make -s) >"$WORK/build.log" 2>&1 ||
    fail "a clone of the mended commit does not build: $(cat "$WORK/build.log")"
  expect_prints_its_stamp "$WORK/mended/build/hello" "$WORK/mended/tools/ZunDate.inc"
}

# A program committed as text is broken in every clone; the README's
# remedy, the -text line and git add --renormalize, mends it.
case_committed_as_text_and_mended() {
  command -v git >/dev/null || fail "git is missing"
  local repository=$WORK/repository line
  make_hostile_repository "$repository"
  vendor_as_the_readme_says "$repository"
  (cd "$repository" && git add -f tools && git commit -q -m text) >"$WORK/git.log" 2>&1 ||
    fail "$(cat "$WORK/git.log")"
  git clone -q "$repository" "$WORK/broken" || fail "git clone"
  ! cmp -s "$repository/tools/zundate-$KIND" "$WORK/broken/tools/zundate-$KIND" ||
    fail "stored as text, the program came through unchanged: this case proves nothing"
  line=$(readme_commit_step | head -n 1)
  grep -q 'git add --renormalize tools' "$README" || fail "the README has no remedy"
  (cd "$repository" && eval "$line" && git add --renormalize tools && git add .gitattributes &&
    git commit -q -m binary) >"$WORK/git.log" 2>&1 || fail "$(cat "$WORK/git.log")"
  git clone -q "$repository" "$WORK/mended" || fail "git clone"
  cmp "$repository/tools/zundate-$KIND" "$WORK/mended/tools/zundate-$KIND" || fail "still not the vendored program"
}

# Each snippet the README shows after "From [examples/FILE](...)" is made
# of that file's own lines, so that what a user copies is what the tests
# build.
case_readme_snippets() {
  local file="" in_block=0 line text checked=()
  while IFS= read -r line; do
    if [[ $line =~ ^From\ \[(examples/[^]]+)\] ]]; then
      file=${BASH_REMATCH[1]}
      in_block=0
      continue
    fi
    [ -n "$file" ] || continue
    if [[ $line == "    "* || ( $in_block -eq 1 && -z $line ) ]]; then
      in_block=1
      text=${line#    }
      text=${text#"${text%%[![:space:]]*}"}
      [ -z "$text" ] && continue
      grep -qxF -- "$text" <(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' "$EXAMPLES/../$file") ||
        fail "README line not in $file: $text"
      [[ " ${checked[*]} " == *" $file "* ]] || checked+=("$file")
    elif [ "$in_block" -eq 1 ]; then
      file=""
      in_block=0
    fi
  done <"$README"
  local expected
  for expected in examples/pascal/hello.pas examples/pascal/Makefile \
    examples/pascal/CMakeLists.txt examples/pascal/build.sh \
    examples/lazarus/hello.lpi examples/lazarus/buildstamp.pas \
    examples/fpmake/fpmake.pp examples/fpcmake/Makefile.fpc; do
    [[ " ${checked[*]} " == *" $expected "* ]] || fail "no snippet of $expected was checked"
  done
}

e2e_main "$@"
