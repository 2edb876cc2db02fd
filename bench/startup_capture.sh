#!/bin/sh
# Times process start to the finished capture of the blank score, over repeated runs.
# Usage: bench/startup_capture.sh [build folder] [runs]
set -eu
build=${1:-build}
runs=${2:-10}
program="$build/bin/tesk-rivare"
[ -x "$program" ] || { echo "no program at $program: build it first" >&2; exit 1; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

total=0
best=
worst=0
i=0
while [ "$i" -lt "$runs" ]; do
    start=$(date +%s%N)
    "$program" --capture "$home/shot.png" 2>/dev/null || { echo "run $i failed with code $?" >&2; exit 1; }
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    total=$((total + ms))
    [ -z "$best" ] || [ "$ms" -lt "$best" ] && best=$ms
    [ "$ms" -gt "$worst" ] && worst=$ms
    i=$((i + 1))
done
echo "startup to finished capture over $runs runs: mean $((total / runs)) ms, best $best ms, worst $worst ms (target under 1500 ms)"
