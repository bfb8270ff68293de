#pragma once

#include <cstdint>

// The creation record of a resource record, handed to ResourceEngine::construct.
// The data offset is pointer-wide: for run-time records it holds the address of
// bytes the record will own.
struct ResourceDescriptor {
    uint32_t type = 0;  // UC_* number
    uint32_t id = 0;    // resource id
    uint32_t flags = 0; // RIF_* bits
    uintptr_t dataOffset = 0;
    uint32_t dataLength = 0;
    uint32_t unused = 0; // ignored; every record's detail factor is 1.0
    const char* alias = nullptr;
};
