#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while, starting
# from the seed corpora in fuzz/corpus. New inputs go to a scratch folder, so
# the repository's corpora stay as they are.
#   tools/fuzz.sh            20 seconds per target (what the test command runs)
#   tools/fuzz.sh 3600       an hour per target
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
root="$PWD"
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DTORVA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"
# The whole-program target empties PATH (so the band analysis finds no NEC
# engine); name the symbolizer directly so reports still show source lines.
for s in /usr/lib/llvm-14/bin/llvm-symbolizer "$(command -v llvm-symbolizer || true)"; do
  if [ -x "$s" ]; then export ASAN_SYMBOLIZER_PATH="$s"; break; fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
passed=0
for seeds in "$root"/fuzz/corpus/*/; do
  name="$(basename "$seeds")"
  mkdir -p "$work/$name"
  # The engine's outputs run to tens of kilobytes even for small arrays.
  max_len=4096
  [ "$name" = engine_output ] && max_len=32768
  echo "fuzzing $name for ${seconds}s"
  if ! (cd "$work" && "$root/build-fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -len_control=20 \
          -print_final_stats=0 "$work/$name" "$seeds" >"$work/$name.log" 2>&1); then
    echo "fuzz target $name found a problem:"
    tail -40 "$work/$name.log"
    failed=$((failed + 1))
  else
    grep -E '^Done' "$work/$name.log" || true
    passed=$((passed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
