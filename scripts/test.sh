#!/usr/bin/env bash
# Sets everything up, then builds and runs the whole test suite: the development build, the same
# under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded tests (label "threads") under
# ThreadSanitizer, and a short run of every fuzz target over its seeds (clang, label "fuzz"). Every
# other preset (release, play) is built too, so that each one still compiles; its tests are the
# development build's and do not run again. Ends with one line that adds up all four runs.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
bash scripts/setup.sh

jobs=$(nproc)
status=0
passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for preset in dev asan tsan fuzz; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  if ! ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"; then
    status=1
  fi
  # "100% tests passed, 0 tests failed out of 6"
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [ -n "$line" ]; then
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  elif [ "$preset" != tsan ]; then
    echo "test.sh: no test ran in the $preset build" >&2
    status=1
  fi
done
# Built only: every configure preset the four runs above did not cover.
for preset in $(cmake --list-presets=configure | sed -nE 's/^ +"([^"]+)".*/\1/p'); do
  case "$preset" in dev | asan | tsan | fuzz) continue ;; esac
  echo "== $preset (build only)"
  if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; }; then
    echo "test.sh: the $preset build failed" >&2
    status=1
  fi
done
echo "total: $passed passed, $failed failed"
exit $status
