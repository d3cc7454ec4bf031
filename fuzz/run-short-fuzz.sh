#!/usr/bin/env bash
# Fuzzes every target for a while (default 25 seconds each, all at once) in
# the "fuzz" build, starting from the checked-in corpus. New inputs go to
# fuzz-out/<target>/corpus, crash inputs to fuzz-out/<target>/; the run fails
# if any target finds one. Does nothing where clang or libFuzzer is missing.
#
#   fuzz/run-short-fuzz.sh [seconds per target] [workers per target]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-25}
workers=${2:-1}
targets=(number_conversion key_decoder screen_model number_entry)

if ! command -v clang++ >/dev/null ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
     clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
  echo "clang++ with libFuzzer not found: no fuzz run"
  exit 0
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]/%/_fuzz}"

pids=()
for target in "${targets[@]}"; do
  out=fuzz-out/$target
  mkdir -p "$out/corpus"
  options=(-max_total_time="$seconds" -print_final_stats=1)
  [[ -f fuzz/$target.dict ]] && options+=(-dict="fuzz/$target.dict")
  ((workers > 1)) && options+=(-fork="$workers")
  build/fuzz/fuzz/${target}_fuzz "${options[@]}" \
    -artifact_prefix="$out/" "$out/corpus" "fuzz/corpus/$target" >"$out/log" 2>&1 &
  pids+=($!)
done

failed=0
for index in "${!targets[@]}"; do
  target=${targets[$index]}
  if wait "${pids[$index]}"; then
    echo "fuzz $target: ${seconds}s without a finding"
  else
    echo "fuzz $target: FINDING (see fuzz-out/$target/log):"
    tail -n 30 "fuzz-out/$target/log"
    failed=1
  fi
done
exit "$failed"
