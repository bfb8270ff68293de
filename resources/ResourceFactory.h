#pragma once

#include <cstdint>

struct Bound;
class Resource;
struct ResourceDescriptor;

// Makes the record of one type from its descriptor; instance types also take
// the bound (copied when not null) and the extra word. Null when the record
// cannot be allocated.
typedef Resource* (*ResourceFactory)(const ResourceDescriptor& descriptor, const Bound* bound,
                                     uint32_t extra);

// The type-to-class table. Each type's own code puts its factory in; a test may
// put a stand-in in a type's place for its length.
// The factory of type, or null for a type without one.
ResourceFactory res_type_factory(uint32_t type);
// Sets the factory of type (null removes it). The types without a class
// (INVALID, FORCEFX, TPHYSICSPARTICLE, IRSPRITE, IRTEXT, IRHORIZON) and numbers
// outside the table are refused with -1; else 0.
int res_set_type_factory(uint32_t type, ResourceFactory factory);
