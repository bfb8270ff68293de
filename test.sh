#!/usr/bin/env bash
# Configures, builds and runs the whole test suite: the warnings-as-errors build
# with every test, the sanitizer build with the tests labelled "sanitize", and,
# when clang is installed, the fuzz build with its short fuzz-smoke runs.
set -euo pipefail
cd "$(dirname "$0")"
jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_WERROR=ON
cmake --build build -j"$jobs"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVARNOK_WERROR=ON -DVARNOK_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize -L sanitize --no-tests=error -j"$jobs" --output-on-failure
ctest --test-dir build --no-tests=error -j"$jobs" --output-on-failure
if command -v clang++ >/dev/null 2>&1; then
    cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_FUZZ=ON \
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    cmake --build build-fuzz -j"$jobs"
    ctest --test-dir build-fuzz -L fuzz-smoke --no-tests=error -j"$jobs" --output-on-failure
fi
