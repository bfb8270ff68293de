/*
 * Turns a vertex format word into byte offsets by walking a running position over the parts in
 * their order in memory. The order of the take calls is therefore the layout itself, and swapping
 * two of them moves the offsets of both parts. The stride is where the walk ends, which is why
 * d3d_fvf_stride runs the whole walk to get one number.
 */
#include "host/d3d8/d3d8_fvf.h"

#include "host/d3d8/d3d8_draw_types.h"

D3dFvfLayout d3d_fvf_layout(std::uint32_t fvf) {
    D3dFvfLayout layout = {};
    std::uint32_t position = fvf & D3DFVF_POSITION_MASK;
    std::int32_t at = 0;
    if (position == D3DFVF_XYZRHW) {
        layout.positionSize = 16;
        layout.transformed = true;
        at = 16;
    } else if (position != 0) {
        layout.positionSize = 12;
        // XYZB1 to XYZB5 carry 1 to 5 blend weights after the position.
        layout.weights = position >= D3DFVF_XYZB1 ? (position - 4) / 2 : 0;
        // XYZB3 has the value 10, so (10 - 4) / 2 gives 3 weights and the next part starts at 12 +
        // 3 * 4 = 24.
        at = 12 + static_cast<std::int32_t>(layout.weights) * 4;
    }
    // Hands out the current offset and moves past the part; an absent part gets -1 and takes no
    // room.
    auto take = [&at](bool present, std::int32_t size) {
        if (!present) {
            return -1;
        }
        std::int32_t offset = at;
        at += size;
        return offset;
    };
    layout.normal = take((fvf & D3DFVF_NORMAL) != 0, 12);
    layout.pointSize = take((fvf & D3DFVF_PSIZE) != 0, 4);
    layout.diffuse = take((fvf & D3DFVF_DIFFUSE) != 0, 4);
    layout.specular = take((fvf & D3DFVF_SPECULAR) != 0, 4);
    layout.textureSets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can say more than the 8 entries the texture array holds.
    if (layout.textureSets > 8) {
        layout.textureSets = 8;
    }
    // Runs over all 8 entries so that the unused ones become -1; the 0 they start with would read
    // as a real offset.
    for (std::uint32_t n = 0; n < 8; ++n) {
        layout.texture[n] = take(n < layout.textureSets, 8);
    }
    // XYZ with a diffuse colour and one texture set ends at 12 + 4 + 8 = 24.
    layout.stride = static_cast<std::uint32_t>(at);
    return layout;
}

std::uint32_t d3d_fvf_stride(std::uint32_t fvf) {
    return d3d_fvf_layout(fvf).stride;
}
