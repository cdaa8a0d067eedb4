#!/usr/bin/env bash
# Two copies of the real binary on one data directory: the second says the directory is in use, exits with
# status 3 and changes nothing there; once the first is killed with SIGKILL, the kernel has let go of its lock
# and the next copy starts and plays from the progress the first one stored.
set -euo pipefail

game="$1"
work=$(mktemp -d /tmp/islestack-second-copy-XXXXXX)
first_pid=""
cleanup() {
  [ -n "$first_pid" ] && kill -9 "$first_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "second copy: $*" >&2; exit 1; }
data="$work/data"

# Some progress to keep: a bot plays one stage.
"$game" --headless --autoplay --stages 1 --data-dir "$data" >"$work/setup.log" 2>&1 || fail "setup run failed"

# The first copy plays on and holds the directory.
"$game" --headless --frames 100000000 --data-dir "$data" >"$work/first.log" 2>&1 &
first_pid=$!
for _ in $(seq 100); do
  [ "$(cat "$data/islestack.lock" 2>/dev/null)" = "$first_pid" ] && break
  sleep 0.1
done
[ "$(cat "$data/islestack.lock" 2>/dev/null)" = "$first_pid" ] || fail "the first copy never took the lock"

# Held still, the first copy keeps its lock and writes nothing, so whatever changes now is the second's.
kill -STOP "$first_pid"
before=$(cd "$data" && stat -c '%n %s %y' * | sort)
status=0
"$game" --headless --autoplay --stages 1 --data-dir "$data" >"$work/second.out" 2>"$work/second.err" || status=$?
[ "$status" -eq 3 ] || fail "the second copy exited with $status, not 3"
grep -q "islestack: the data directory $data is in use by another copy of the game (process $first_pid)" \
  "$work/second.err" || fail "no clear message: $(cat "$work/second.err")"
[ ! -s "$work/second.out" ] || fail "the second copy played: $(cat "$work/second.out")"
[ "$(cd "$data" && stat -c '%n %s %y' * | sort)" = "$before" ] || fail "the second copy wrote into the data directory"
kill -0 "$first_pid" || fail "the first copy is gone"

# A crash of the holder releases the directory.
kill -9 "$first_pid"
wait "$first_pid" 2>/dev/null || true
first_pid=""
"$game" --headless --autoplay --stages 1 --data-dir "$data" >"$work/third.out" 2>&1 || fail "the next copy did not start: $(cat "$work/third.out")"
grep -q "^area 0 stage 1:" "$work/third.out" || fail "the next copy did not play on from the stored stage: $(cat "$work/third.out")"
echo "second copy: refused while the first ran, started after its kill"
