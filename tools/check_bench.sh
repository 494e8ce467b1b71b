#!/usr/bin/env bash
# Checks that `tarvelo-tool bench` prints the engine's signature, the node count kept in
# tools/bench_signature. A change of the search or the evaluation that moves it updates that
# file on purpose, and says why in its commit; a change meant to keep the behaviour proves here
# that it did.
#   tools/check_bench.sh [TOOL...]   TOOL (the tool or the engine, both run the bench) defaults
#                                    to build/tarvelo-tool; a longer command runs
#                                    the tool through it (wine, qemu-aarch64 -L ...)
set -euo pipefail

cd "$(dirname "$0")/.."
if [ "$#" -eq 0 ]; then set -- build/tarvelo-tool; fi
tool="$*"
expected="$(tr -d '[:space:]' <tools/bench_signature)"
output="$("$@" bench | tr -d '\r')"  # a Windows build ends its lines with "\r\n"
nodes="$(sed -n 's/^nodes=\([0-9][0-9]*\)$/\1/p' <<<"$output" | tail -n 1)"
if [ -z "$nodes" ]; then
  echo "bench signature: $tool bench printed no nodes= line:"
  echo "$output" | tail -n 5
  exit 1
fi
if [ "$nodes" != "$expected" ]; then
  echo "bench signature: $tool bench prints nodes=$nodes, tools/bench_signature holds $expected."
  echo "A change meant to keep the behaviour has changed it; one that changes the search or the"
  echo "evaluation on purpose updates tools/bench_signature and says why in its commit."
  exit 1
fi
echo "bench signature: nodes=$nodes"
