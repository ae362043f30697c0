#!/bin/bash
# Prints the commit this source tree is of and the commit's time, in
# seconds since the epoch: from git in a clone, and in a source download
# without .git from packaging/source-commit.txt, which git archive fills
# in (export-subst). Fails, saying why in one line, where neither tells.
#
#   bash packaging/commit.sh        COMMIT SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -e .git ]; then
  command -v git >/dev/null || { echo "git is missing: install git" >&2; exit 1; }
  # Git's own reason, such as a checkout owned by another user, which git
  # refuses unless marked safe.
  if ! refusal=$(git rev-parse --git-dir 2>&1 >/dev/null); then
    refusal=$(printf '%s' "$refusal" | tr -s '\n\t ' '   ')
    echo "git refuses $PWD: $refusal" >&2
    exit 1
  fi
  git log -1 --format='%H %ct'
else
  read -r line <packaging/source-commit.txt || line=""
  if ! [[ $line =~ ^[0-9a-f]{40}\ [0-9]+$ ]]; then
    echo "$PWD is neither a Git clone nor the source archive of a commit (git archive): make it from one" >&2
    exit 1
  fi
  echo "$line"
fi
