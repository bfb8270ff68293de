#!/usr/bin/env bash
# Installs the Debian packages, builds the project and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y $(grep -v '^#' packages.txt)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# The main job: the system's text engines checked row by row against the C library.
build/tests/platform/test_platform --gtest_filter='SysTextDifferential.*'
