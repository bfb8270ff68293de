#pragma once

#include <cstdint>

// The resource id of entry id of the package file packageName (null: none):
// the package is registered, and an id relative to it (high half 0) becomes
// the package's index << 16 | id. 0 when the file does not exist, for null,
// for a low half of 0, and for an id into one of the package's dependencies,
// which only an opened package can translate.
std::uint32_t vm_package_resource_id(const char* packageName, std::uint32_t id);
