#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite twice: an
# optimised build, then a build under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
jobs="$(nproc)"

# The printer tests start a CUPS scheduler of their own, under a scratch
# folder, and leave the system's printing setup as it was.

# The benchmarks are built once, in the Release tree below, where their
# figures mean something; the two test trees leave them out.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVA_WERROR=ON -DTORVA_BENCH=OFF
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs")

# The sanitizer pass leaves out the whole optimisations (labelled "long"):
# the engine runs as a process of its own, which the sanitizers do not see.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTORVA_SANITIZE=ON -DTORVA_WERROR=ON -DTORVA_BENCH=OFF
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs")

# An optimised Release build, tests included, must be free of warnings too:
# it inlines more than the builds above and so sees other warnings.
cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DTORVA_WERROR=ON
cmake --build build-rel -j"$jobs"

# A short fuzzing run of every reader, the line editor and the whole program.
tools/fuzz.sh 20
