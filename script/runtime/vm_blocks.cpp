/*
 * Defines each thread's own free lists, constant-initialised, so no start-up code runs.
 */
#include "script/runtime/vm_blocks.h"

constinit thread_local VmBlockLists vm_block_lists = {};
