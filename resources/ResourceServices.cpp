/*
 * Defines the shared table; the empty braces null each pointer, which callers test.
 */
#include "resources/ResourceServices.h"

ResourceServices res_services = {};
