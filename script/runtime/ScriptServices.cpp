/*
 * Holds the shared service table, whose pointers are null before dynamic initialisation starts.
 */
#include "script/runtime/ScriptServices.h"

ScriptServices vm_services = {};
