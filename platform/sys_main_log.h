#pragma once

#include "platform/LogChannel.h"

// The main log channel: opened with an empty name by the library start-up,
// before any static constructor runs, and closed by its shutdown.
extern constinit LogChannel sys_main_log;
