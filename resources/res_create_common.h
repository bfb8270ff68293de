#pragma once

#include <cstdint>

class Resource;
class ResourceRef;
struct Bound;
struct ResourceDescriptor;

// The common steps of the run-time creators: a run-time id into descriptor
// (its other fields already set), the alias defaulted, the record created
// under parent's target or, when the handle does not resolve, found by its
// id. Null, with the id given back, when no id is left or no record made.
Resource* res_create_record(ResourceRef& parent, ResourceDescriptor& descriptor,
                            const char* defaultAlias, const Bound* bound);
// As res_create_record, the record always placed by parentId
// (ResourceEngine::createResource finds the parent).
Resource* res_create_record_under_id(uint32_t parentId, ResourceDescriptor& descriptor,
                                     const char* defaultAlias, const Bound* bound);
