#!/usr/bin/env bash
# Configures, builds and runs the whole test suite: the warnings-as-errors build
# with every test, and the sanitizer build with the tests labelled "sanitize".
set -euo pipefail
cd "$(dirname "$0")"
jobs="$(nproc)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_WERROR=ON
cmake --build build -j"$jobs"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVARNOK_WERROR=ON -DVARNOK_SANITIZE=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize -L sanitize --no-tests=error -j"$jobs" --output-on-failure
ctest --test-dir build --no-tests=error -j"$jobs" --output-on-failure
