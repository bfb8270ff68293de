#pragma once

// The vocabulary of resource packages: the resource type names (the number is
// the type byte of a directory entry) and the resource flag names (entry n
// names bit n of the flags word). These tables belong with the resource
// records; they live here until the resource engine exists and can share them.

constexpr int RPK_TYPE_COUNT = 22;
constexpr int RPK_FLAG_COUNT = 32;

extern const char* const rpk_type_names[RPK_TYPE_COUNT];
extern const char* const rpk_flag_names[RPK_FLAG_COUNT];

// The type number of a name, with or without "UC_", in any case; -1 when no
// type has that name.
int rpk_type_of(const char* name);
// The bit number of a flag name, with or without "RIF_", in any case; -1 when
// no flag has that name.
int rpk_flag_of(const char* name);
