/*
 * Defines the one shared table; its pointers start out null.
 */
#include "script/runtime/vm_types.h"

VmTypes vm_types;
