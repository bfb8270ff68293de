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
# The main job: the game in the build tree's data folder. With a display it
# opens its window until that is closed; without one it renders off-screen
# for VARNOK_FRAMES frames (600 unless set), prints the log channels (the
# demo's progress on "Script log") and ends.
cd build/data
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec ../main/varnok
fi
exec env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
    LIBGL_ALWAYS_SOFTWARE=1 VARNOK_FRAMES="${VARNOK_FRAMES:-600}" VARNOK_LOG="${VARNOK_LOG:-1}" \
    ../main/varnok
