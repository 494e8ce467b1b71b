#!/usr/bin/env bash
# Checks commit messages against the habits of this repository:
#   - a subject line of at most 72 characters that says what changed;
#   - a blank line after it, then the why and the figures in the body;
#   - a commit that touches src/ ends its body with a line "Bench: N", N the node count of
#     `tarvelo-tool bench` after it, which must equal tools/bench_signature of that commit.
#
#   tools/check_commit_msg.sh MESSAGE_FILE    as a commit-msg hook: the staged change decides
#                                             whether src/ is touched
#   tools/check_commit_msg.sh --range A..B    every commit of a range, e.g. main..HEAD
#
# tools/hooks/commit-msg calls it; `git config core.hooksPath tools/hooks` in a clone turns it on.
set -euo pipefail

MAX_SUBJECT=72

# check_message TEXT TOUCHES_SRC SIGNATURE NAME: prints each fault, returns 1 if there is one.
check_message() {
  local text="$1" touches_src="$2" signature="$3" name="$4" faults=0
  local subject second last
  subject="$(sed -n 1p <<<"$text")"
  second="$(sed -n 2p <<<"$text")"
  last="$(sed '/^[[:space:]]*$/d' <<<"$text" | tail -n 1)"
  if [ -z "${subject// /}" ]; then
    echo "$name: the subject line is empty"
    faults=1
  elif [ "${#subject}" -gt "$MAX_SUBJECT" ]; then
    echo "$name: the subject has ${#subject} characters, at most $MAX_SUBJECT: $subject"
    faults=1
  fi
  if [ -n "$second" ]; then
    echo "$name: the second line must be blank (subject, blank line, body)"
    faults=1
  fi
  if [ "$touches_src" = yes ]; then
    if ! [[ "$last" =~ ^Bench:\ ([0-9]+)$ ]]; then
      echo "$name: touches src/ but the body does not end with a line \"Bench: N\""
      faults=1
    elif [ -n "$signature" ] && [ "${BASH_REMATCH[1]}" != "$signature" ]; then
      echo "$name: \"$last\" differs from tools/bench_signature ($signature)"
      faults=1
    fi
  fi
  return "$faults"
}

if [ "${1:-}" = "--range" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 MESSAGE_FILE | --range A..B"; exit 2; }
  status=0
  for rev in $(git rev-list --reverse "$2"); do
    touches=no
    if git diff-tree --no-commit-id --name-only -r --root "$rev" | grep -q '^src/'; then touches=yes; fi
    signature="$(git show "$rev:tools/bench_signature" 2>/dev/null | tr -d '[:space:]' || true)"
    check_message "$(git log -1 --format=%B "$rev")" "$touches" "$signature" "$(git rev-parse --short "$rev")" ||
      status=1
  done
  exit "$status"
fi

[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: $0 MESSAGE_FILE | --range A..B"; exit 2; }
# The message as git will keep it: without comment lines and what follows a scissors line.
text="$(sed -e '/^# -\{24\} >8 -\{24\}$/,$d' -e '/^#/d' "$1")"
touches=no
if git diff --cached --name-only | grep -q '^src/'; then touches=yes; fi
signature="$(git show ":tools/bench_signature" 2>/dev/null | tr -d '[:space:]' || true)"
check_message "$text" "$touches" "$signature" "commit message"
