#pragma once

#include "platform/T_List.h"
#include "resources/ResourceRef.h"

#include <cstdint>

// A TEXTURE whose helper mesh is drawn into it in a coming frame. Owned by the
// render system's list; deleting it releases its handle.
class TextureRenderRequest : public T_ListNode {
public:
    TextureRenderRequest() = default;
    ~TextureRenderRequest() override = default;

    ResourceRef texture;
    std::uint32_t keepCopy = 0; // keep the saved copy of the texture after restoring it
};
