#!/usr/bin/env bash
# The build and test scripts refuse an option they do not know, or more than one, before they install or build
# anything: a typing slip must not run the plain build and report success. The scripts run from a copy whose
# install step only leaves a mark, so a script that went on would be caught without building.
set -uo pipefail
source_scripts=$(cd "$(dirname "$0")/../../scripts" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/scripts"
cp "$source_scripts/build.sh" "$source_scripts/test.sh" "$work/scripts/"
cat > "$work/scripts/install-deps.sh" <<'STUB'
#!/usr/bin/env bash
touch "$(dirname "$0")/../went-on"
exit 1
STUB
chmod +x "$work/scripts/"*.sh
# An empty corpus: a test script that went past its options would stop here, with another message.
mkdir -p "$work/corpus"

failures=0
check() {
  local script=$1 named=$2
  shift 2
  local err status
  err=$(TESK_CORPUS="$work/corpus" "$work/scripts/$script" "$@" 2>&1 >/dev/null)
  status=$?
  if ((status == 0)); then
    echo "FAIL: $script $* succeeded"; failures=$((failures + 1))
  elif [[ $err != *"$named"* || $err != *"usage: scripts/$script"* ]]; then
    echo "FAIL: $script $* said: $err"; failures=$((failures + 1))
  elif [[ -e $work/went-on || -e $work/build || -e $work/build-fuzz ]]; then
    echo "FAIL: $script $* went on to install or build"; failures=$((failures + 1))
  fi
  rm -rf "$work/went-on" "$work/build" "$work/build-fuzz"
}

check test.sh "--santize" --santize
check test.sh "--fuzz" --fuzz
check test.sh "--sanitize --thread" --sanitize --thread
check test.sh "-j4" -j4
check build.sh "--fuzzz" --fuzzz
check build.sh "--sanitize --fuzz" --sanitize --fuzz
check build.sh "release" release

# The options they know still go on to the install step (which the copy's stub refuses).
for option in "" --sanitize --thread --fuzz; do
  "$work/scripts/build.sh" $option >/dev/null 2>&1
  if [[ ! -e $work/went-on ]]; then
    echo "FAIL: build.sh $option was refused"; failures=$((failures + 1))
  fi
  rm -f "$work/went-on"
done


((failures == 0))
