#pragma once

#include "resources/res_types.h"

// The vocabulary of resource packages is the resource engine's own: the type
// names (res_type_uc_names, the number is the type byte of a directory entry)
// and the flag names (res_flag_names, entry n names bit n of the flags word).

// The type number of a name, with or without "UC_", in any case; -1 when no
// type has that name.
int rpk_type_of(const char* name);
// The bit number of a flag name, with or without "RIF_", in any case; -1 when
// no flag has that name.
int rpk_flag_of(const char* name);
