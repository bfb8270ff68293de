#pragma once

#include <cstdint>

class Resource;
class ResourcePackage;

// The package side of the entries inside game-instance data: the child
// entries use the directory entry layout of a package (u32 parent id, u32 id,
// u8 type, u8 flags, u32 unused, u32 data offset, u32 data length, u8 alias
// field length n, n bytes of alias, and for RIF_INSTANCE entries a 48-byte
// bounds block whose first six floats are centre and half extents).

// Size of the entry at entry when it fits in left bytes, else 0.
uint32_t res_entry_size(const uint8_t* entry, uint32_t left);

// The engine id of a package-relative id of package: the dynamic package
// keeps ids; low bits 0 give 0; high bits 0 give the package's own index.
// Ids into a dependency give 0: this package keeps no dependency table.
uint32_t res_instance_global_id(ResourcePackage* package, uint32_t relative);

// Creates the record of one entry (which must fit, res_entry_size) of
// package under parent, not loaded, with an AABB bound for an instance
// entry and the alias only for a TGAME entry. Null when the id translates to
// 0 or into the run-time range, or the record cannot be made.
Resource* res_instance_read_entry(ResourcePackage* package, const uint8_t* entry, Resource* parent);

// Opens the package of dependency index of package and gives it, or null
// (see res_instance_global_id).
ResourcePackage* res_instance_dependency(ResourcePackage* package, uint32_t index);
