#pragma once

#include <cstdint>

class ResourceRef;
struct Vector3;

// Helpers of the native types' getInfo answers. Out arguments arrive as
// tokens: a TOKEN_RESOURCE token of a ResourceRef the caller holds, a
// TOKEN_VECTOR token of a Vector3; both live during the call. A token that
// names nothing (0, stale, forged or of another kind) is not written.

// Binds the caller's out handle (when argument names one) to what handle
// designates; result: that id as the answer (0 for an empty handle).
int32_t world_info_bind_out(ResourceRef& handle, int32_t argument);
// Copies value to the caller's out vector; result 1 when written, else 0.
int32_t world_info_write_vector(const Vector3& value, int32_t argument);
// What the world-tree root of object names by its answer to getInfo code, a
// token of kind (a ground's traffic manager for 57, its pedestrian manager
// for 61); null without a root or a token that resolves.
void* world_info_root_token(ResourceRef& object, int code, int kind);
