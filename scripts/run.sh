#!/usr/bin/env bash
# Builds the program and starts it. Usage: scripts/run.sh [score file]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$("$root/scripts/build.sh" | tail -n 1)
exec "$build/bin/tesk-rivare" "$@"
