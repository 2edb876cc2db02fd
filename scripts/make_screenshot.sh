#!/bin/sh
# Makes docs/window.png, the README's picture of the main window, with the program's own capture on a 1366×768
# screen. A score of the corpus is shown, so the picture is real engraving of a real file.
# Usage: scripts/make_screenshot.sh [build folder]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
score=${TESK_CORPUS:-$root/../shared/corpus}/gp5/serenade.gp5
[ -x "$build/bin/tesk-rivare" ] || { echo "no program at $build/bin/tesk-rivare: run scripts/build.sh first" >&2; exit 1; }
[ -f "$score" ] || { echo "no score at $score: place the corpus or set TESK_CORPUS" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
mkdir -p "$root/docs"
xvfb-run -a -s "-screen 0 1366x768x24" "$build/bin/tesk-rivare" --capture "$root/docs/window.png" "$score"
echo "$root/docs/window.png"
