/*
 * Defines the shared upcall table, null before any installer runs.
 */
#include "net/NetServices.h"

NetServices net_services = {};
