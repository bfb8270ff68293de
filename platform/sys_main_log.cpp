/*
 * Defines the shared log channel, constant-initialised so that no later constructor undoes its
 * opening.
 */
#include "platform/sys_main_log.h"

constinit LogChannel sys_main_log;
