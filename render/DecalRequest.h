#pragma once

#include "platform/Matrix4.h"
#include "platform/T_List.h"
#include "resources/ResourceRef.h"

#include <cstdint>

// Bits of DecalRequest::flags.
enum DecalRequestFlag : std::uint32_t {
    RND_DECAL_ONE_FRAME = 1u << 0, // drawn projected in one frame, then dropped
    RND_DECAL_BLEND = 1u << 1,     // the driver's blend choice for the decal
};

// A decal queued for a render instance: drawn into one of its textures
// (baked), or projected onto it for one frame. Owned by the render system's
// decal list; deleting it releases its handles. Game thread only.
class DecalRequest : public T_ListNode {
public:
    DecalRequest() = default;
    ~DecalRequest() override = default;

    ResourceRef instance;      // the render instance that receives the decal
    ResourceRef targetTexture; // the TEXTURE of the instance drawn into
    ResourceRef decalTexture;  // the TEXTURE drawn as the decal; may be empty
    Matrix4 projection = {};
    Matrix4 matrixA = {}; // set while a camera view draws the instance
    Matrix4 matrixB = {};
    std::uint32_t flags = 0;
    std::uint32_t colour = 0;
};
