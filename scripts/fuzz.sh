#!/usr/bin/env bash
# A longer fuzzing run: builds the fuzz preset and runs every fuzz target (or the ones named) for the
# given number of seconds each, a few at a time, over its seeds in fuzz/corpus/<target>. New inputs
# collect in build/fuzz/corpus/<target>; a crash, leak or timeout leaves its input in
# build/fuzz/findings/ and makes the script fail.
#
#   bash scripts/fuzz.sh 600                      # every target, ten minutes each
#   bash scripts/fuzz.sh 300 save_file wire_records
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
seconds=${1:?usage: scripts/fuzz.sh <seconds> [target...]}
shift
bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${VELMO_FUZZ_JOBS:-6}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
parallel=${VELMO_FUZZ_PARALLEL:-4}
findings=build/fuzz/findings
mkdir -p "$findings"
status=0
run() {
  local name=$1 log="$findings/$1.log"
  mkdir -p "build/fuzz/corpus/$name"
  if build/fuzz/fuzz/"fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
      -print_final_stats=1 -artifact_prefix="$findings/$name-" \
      "build/fuzz/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
    echo "fuzz: $name ok ($(grep -m1 -o 'Done [0-9]* runs' "$log" || true))"
  else
    echo "fuzz: $name FAILED, see $log" >&2
    return 1
  fi
}
pids=()
names=()
for name in "${targets[@]}"; do
  run "$name" &
  pids+=($!)
  names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 1; done
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit $status
