# The repository as GitHub, a Windows developer and a new machine take
# it: the workflows as YAML, a clone made with core.autocrlf=true, and
# what .ci/install-packages says it installs.
# Usage: bash repository_test.sh CASE
. "$(dirname "$0")/lib.sh"

SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
README=$SOURCE/README.md

setup() { :; }

# The workflow .github/workflows/NAME, read as YAML, in JSON.
workflow_json() {
  python3 "$(dirname "$0")/workflow.py" "$SOURCE/.github/workflows/$1" || fail "cannot read $1"
}

# What the workflows say, read as YAML: the CI workflow runs on every
# push and pull request and runs the README's test command (.ci/run);
# the release one runs for version tags alone, its release job needs its
# test job, which runs .ci/run too, and runs the release command of
# HACKING.md, attests build/release/* and then attaches it; each job runs
# on Debian 12 in a container and marks the checkout safe for git first;
# no job has a permission it does not use: none for the release workflow
# as a whole, contents: read for a test job, and contents, id-token and
# attestations to write for the release job alone. (Whether GitHub runs
# them so, no run here can show; release_test.sh runs the release job's
# steps as GitHub's container job does.)
case_workflows_say_what_they_do() {
  command -v python3 >/dev/null || fail "python3 is missing"
  local test_command release_command
  test_command=$(grep -m 1 '^    bash .ci/install-packages && bash tests/run-suites.sh' "$README" | sed 's/^ *//') ||
    fail "the README has no test command"
  grep -qxF "$test_command" "$SOURCE/.ci/run" || fail ".ci/run does not run the README's test command"
  release_command=$(grep -m 1 '^    bash .ci/install-packages && bash packaging/release.sh' "$SOURCE/HACKING.md" |
    sed 's/ *#.*//; s/^ *//') || fail "HACKING.md has no release command"
  workflow_json ci.yml >"$WORK/ci.json"
  workflow_json release.yml >"$WORK/release.json"
  python3 - "$WORK/ci.json" "$WORK/release.json" "$release_command" >"$WORK/checked" 2>&1 <<'PYTHON' ||
import json, sys
ci, rel, release_command = json.load(open(sys.argv[1])), json.load(open(sys.argv[2])), sys.argv[3]
def check(what, ok):
    if not ok:
        sys.exit("the workflows: " + what)
def runs(job):
    return [step["run"] for step in job["steps"] if "run" in step]
def uses(job):
    return [step["uses"].split("@")[0] for step in job["steps"] if "uses" in step]
def in_debian_12(job, name):
    container = job.get("container", {})
    image = container.get("image") if isinstance(container, dict) else container
    check(name + " runs in a container of Debian 12 with git", image == "buildpack-deps:bookworm-scm")
    check(name + " checks out first", job["steps"][0].get("uses", "").startswith("actions/checkout@"))
    check(name + " marks the checkout safe for git next",
          job["steps"][1].get("run") == 'git config --global --add safe.directory "$GITHUB_WORKSPACE"')
check("ci runs on every push and pull request", set(ci["on"]) == {"push", "pull_request"})
check("ci may read contents, and no more", ci["permissions"] == {"contents": "read"} and
      all("permissions" not in job for job in ci["jobs"].values()))
check("ci has one job", list(ci["jobs"]) == ["test"])
check("ci's job runs .ci/run", runs(ci["jobs"]["test"])[-1] == "bash .ci/run")
in_debian_12(ci["jobs"]["test"], "ci's job")
check("release runs for version tags alone", rel["on"] == {"push": {"tags": ["v*"]}})
check("release grants the workflow as a whole nothing", rel["permissions"] == {})
check("release has a test job and a release job", set(rel["jobs"]) == {"test", "release"})
test, release = rel["jobs"]["test"], rel["jobs"]["release"]
check("the release job needs the test job", release.get("needs") in ("test", ["test"]))
check("the test job may read contents, and no more", test["permissions"] == {"contents": "read"})
check("the test job runs .ci/run", runs(test)[-1] == "bash .ci/run")
in_debian_12(test, "the test job")
check("the release job may write contents, id-token and attestations, and no more",
      release["permissions"] == {"contents": "write", "id-token": "write", "attestations": "write"})
in_debian_12(release, "the release job")
check("the release job checks out every commit and tag", release["steps"][0].get("with", {}).get("fetch-depth") == 0)
check("the release job runs the release command, and nothing else", runs(release)[1:] == [release_command])
check("the release job attests build/release/*, then attaches it",
      [s["uses"].split("@")[0] for s in release["steps"] if "uses" in s][1:] ==
      ["actions/attest-build-provenance", "softprops/action-gh-release"] and
      release["steps"][-2]["with"] == {"subject-path": "build/release/*"} and
      release["steps"][-1]["with"] == {"files": "build/release/*"})
PYTHON
    fail "$(cat "$WORK/checked")"
}

# A clone made as Git for Windows makes it (core.autocrlf=true) holds
# every file as the commit does, byte for byte, the two for Windows
# with CR LF throughout, so that its scripts run: the README's first
# command builds and runs the program there. (The release suite makes the
# release in such a clone too.)
case_windows_clone_checks_out_the_commit() {
  command -v git >/dev/null || fail "git is missing"
  local file
  git -c core.autocrlf=true clone -q "$SOURCE" "$WORK/clone" || fail "git clone"
  git clone -q "$SOURCE" "$WORK/plain" || fail "git clone"
  for file in $(git -C "$WORK/plain" ls-files); do
    cmp -s "$WORK/plain/$file" "$WORK/clone/$file" || fail "$file differs in a clone with core.autocrlf=true"
  done
  for file in packaging/zundate.txt packaging/zundate-check.cmd; do
    [ "$(tr -cd '\r' <"$WORK/clone/$file" | wc -c)" -eq "$(wc -l <"$WORK/clone/$file")" ] ||
      fail "$file is not CR LF throughout"
  done
  # The README's first command, in that clone, builds and runs the
  # program (its packages installed already, as the suite's are).
  local command
  command=$(grep -m 1 '^    bash .ci/install-packages --build && ' "$README" | sed 's/^ *//') ||
    fail "the README has no command that builds the program"
  (cd "$WORK/clone" && eval "$command") >"$WORK/build.log" 2>&1 ||
    fail "the README's first command in the clone: $(tail -20 "$WORK/build.log")"
  grep -q "CompileTime = '" "$WORK/build.log" || fail "the first command showed no stamp: $(tail -5 "$WORK/build.log")"
}

# .ci/install-packages names each package once and counts what it names:
# where every package is missing (a dpkg-query that knows none) and the
# user is not root, it says how many are missing, and lists each once.
case_install_packages_counts_what_it_names() {
  mkdir -p "$WORK/stub"
  printf '#!/bin/sh\nexit 1\n' >"$WORK/stub/dpkg-query"
  printf '#!/bin/sh\necho 1000\n' >"$WORK/stub/id"
  chmod +x "$WORK/stub/dpkg-query" "$WORK/stub/id"
  run env PATH="$WORK/stub:$PATH" bash "$SOURCE/.ci/install-packages"
  [ "$status" -eq 1 ] || fail "status $status: $(cat "$WORK/stderr")"
  local missing count
  missing=$(sed -n 's/^  missing: //p' "$WORK/stderr")
  count=$(sed -n 's/^install-packages: \([0-9]*\) Debian packages are missing.*/\1/p' "$WORK/stderr")
  [ -n "$missing" ] && [ -n "$count" ] || fail "said $(cat "$WORK/stderr")"
  [ "$(printf '%s\n' $missing | sort | uniq -d)" = "" ] || fail "named twice: $(printf '%s\n' $missing | sort | uniq -d)"
  [ "$(printf '%s\n' $missing | wc -l)" -eq "$count" ] || fail "says $count, names $(printf '%s\n' $missing | wc -l)"
  local package
  for package in $(machine_rows | awk '{ print $6 }' | tr ',' ' '); do
    [[ " $missing " == *" $package "* ]] || fail "the list of kinds' $package is not named"
  done
}

e2e_main "$@"
