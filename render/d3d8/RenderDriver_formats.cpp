/*
 * Asks Direct3D what adapter 0's hardware device supports and turns the answers into one
 * back-buffer format, one depth format and the textureFormats table. Each choice follows a fixed
 * preference order and takes the first supported format, with D3DFMT_UNKNOWN when nothing fits.
 * The back-buffer choice needs just the d3d interface and feeds the depth choice, which must match
 * it. The texture probe also needs a created device, and it has to run before textures are made
 * from the table.
 */
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3D8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/win32/win32_message_box.h"
#include "host/win32/win32_message_pump.h"

#include <initializer_list>

namespace {

// Tried in order for a 32-bit request, so the deeper formats come first and the 16-bit ones are
// the fallback. D32 leads, so a device that accepts it gets no stencil bits even if D24S8 would
// work too. findDepthFormat walks exactly seven entries, so both lists must keep that length.
constexpr D3dFormat RND_DEPTH_32[] = {D3DFMT_D32,   D3DFMT_D24S8,        D3DFMT_D24X4S4,
                                      D3DFMT_D24X8, D3DFMT_D16_LOCKABLE, D3DFMT_D16,
                                      D3DFMT_D15S1};
constexpr D3dFormat RND_DEPTH_16[] = {D3DFMT_D16_LOCKABLE, D3DFMT_D16,   D3DFMT_D15S1,  D3DFMT_D32,
                                      D3DFMT_D24X8,        D3DFMT_D24S8, D3DFMT_D24X4S4};

// The texture formats the probe asks about, and what it found.
enum ProbedFormat {
    PROBE_R8G8B8,
    PROBE_A8R8G8B8,
    PROBE_X8R8G8B8,
    PROBE_R5G6B5,
    PROBE_X1R5G5B5,
    PROBE_A1R5G5B5,
    PROBE_A4R4G4B4,
    PROBE_X4R4G4B4,
    PROBE_DXT1,
    PROBE_DXT3,
    PROBE_DXT5,
    PROBE_COUNT,
};

// Entry n must be the format that ProbedFormat value n names, because the probe writes found[n]
// from this array and first_found maps back with the same index. A new format needs a place in
// both, ahead of PROBE_COUNT.
constexpr D3dFormat RND_PROBED[PROBE_COUNT] = {
    D3DFMT_R8G8B8,   D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
    D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4,
    D3DFMT_DXT1,     D3DFMT_DXT3,     D3DFMT_DXT5,
};

// The first format of the list the probe found, else D3DFMT_UNKNOWN.
D3dFormat first_found(const bool* found, std::initializer_list<ProbedFormat> order) {
    for (ProbedFormat format : order) {
        if (found[format]) {
            return RND_PROBED[format];
        }
    }
    return D3DFMT_UNKNOWN;
}

} // namespace

// Tests each candidate as a render-target surface. A8R8G8B8 is tested against an X8R8G8B8 display,
// as a display mode carries no alpha. With bits at 16 and neither 16-bit format accepted, the
// answer is X8R8G8B8; a value other than 16 is handled as 32 and may fall back to R5G6B5 or
// X1R5G5B5.
D3dFormat RenderDriver::fullScreenFormat(int bits) {
    auto target = [this](D3dFormat display, D3dFormat format) {
        return !d3d_failed(d3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, display, D3DUSAGE_RENDERTARGET,
                                                  D3DRTYPE_SURFACE, format));
    };
    bool x8r8g8b8 = target(D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8);
    bool a8r8g8b8 = target(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8);
    bool r5g6b5 = target(D3DFMT_R5G6B5, D3DFMT_R5G6B5);
    bool x1r5g5b5 = target(D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5);
    if (bits == 16) {
        return r5g6b5     ? D3DFMT_R5G6B5
               : x1r5g5b5 ? D3DFMT_X1R5G5B5
               : x8r8g8b8 ? D3DFMT_X8R8G8B8
                          : D3DFMT_UNKNOWN;
    }
    return a8r8g8b8   ? D3DFMT_A8R8G8B8
           : x8r8g8b8 ? D3DFMT_X8R8G8B8
           : r5g6b5   ? D3DFMT_R5G6B5
           : x1r5g5b5 ? D3DFMT_X1R5G5B5
                      : D3DFMT_UNKNOWN;
}

D3dFormat RenderDriver::findDepthFormat(D3dFormat backBufferFormat) {
    const D3dFormat* candidates = requestedBits == 32 ? RND_DEPTH_32 : RND_DEPTH_16;
    // The checks want the format of the display mode, which has no alpha, so an A8R8G8B8 back
    // buffer is looked up under X8R8G8B8.
    D3dFormat adapterFormat =
        backBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_X8R8G8B8 : backBufferFormat;
    for (int n = 0; n < 7; ++n) {
        // A candidate must pass twice: it can be a depth surface at all, and it can be used
        // together with this back-buffer format.
        if (!d3d_failed(d3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, adapterFormat,
                                               D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                               candidates[n])) &&
            !d3d_failed(d3d->checkDepthStencilMatch(0, D3DDEVTYPE_HAL, adapterFormat,
                                                    backBufferFormat, candidates[n]))) {
            return candidates[n];
        }
    }
    return D3DFMT_UNKNOWN;
}

// Fills textureFormats for the current display format. False means a required entry stayed
// unknown; by then releaseAll has run and a quit message is posted, so the caller must not carry
// on with the device.
bool RenderDriver::probeTextureFormats() {
    D3dDisplayMode display = {};
    d3dDevice->getDisplayMode(&display);
    bool found[PROBE_COUNT] = {};
    for (int n = 0; n < PROBE_COUNT; ++n) {
        found[n] = !d3d_failed(d3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, display.format, 0,
                                                      D3DRTYPE_TEXTURE, RND_PROBED[n]));
    }
    D3dFormat* table = textureFormats;
    table[RND_FORMAT_16] = first_found(
        found, {PROBE_R5G6B5, PROBE_X1R5G5B5, PROBE_A1R5G5B5, PROBE_X4R4G4B4, PROBE_A4R4G4B4});
    table[RND_FORMAT_16_ALPHA] =
        first_found(found, {PROBE_A4R4G4B4, PROBE_A1R5G5B5, PROBE_A8R8G8B8});
    // Reached when none of the five 16-bit formats was found, so both 16-bit entries move to
    // 32-bit formats.
    if (table[RND_FORMAT_16] == D3DFMT_UNKNOWN) {
        table[RND_FORMAT_16] = first_found(found, {PROBE_X8R8G8B8});
        table[RND_FORMAT_16_ALPHA] = first_found(found, {PROBE_A8R8G8B8});
    }
    table[RND_FORMAT_32] = first_found(found, {PROBE_R8G8B8, PROBE_X8R8G8B8, PROBE_A8R8G8B8});
    // The 16-bit entry stands in, so a missing 32-bit entry means the 16-bit one is missing as
    // well.
    if (table[RND_FORMAT_32] == D3DFMT_UNKNOWN) {
        table[RND_FORMAT_32] = table[RND_FORMAT_16];
    }
    table[RND_FORMAT_32_ALPHA] =
        found[PROBE_A8R8G8B8] ? D3DFMT_A8R8G8B8 : table[RND_FORMAT_16_ALPHA];
    table[RND_FORMAT_32_ALPHA_B] = table[RND_FORMAT_32_ALPHA];
    table[RND_FORMAT_32_ALPHA_C] = table[RND_FORMAT_32_ALPHA];
    // Without DXT support the entry names an uncompressed format, so whatever fills textures must
    // look at the table and not assume compressed data.
    table[RND_FORMAT_COMPRESSED] = found[PROBE_DXT1] ? D3DFMT_DXT1 : table[RND_FORMAT_16];
    table[RND_FORMAT_COMPRESSED_ALPHA] =
        found[PROBE_DXT3] ? D3DFMT_DXT3 : table[RND_FORMAT_16_ALPHA];
    D3dDisplayMode desktop = {};
    // The mode read here serves just as a test; if the query fails, the render-target entry keeps
    // its earlier value.
    if (!d3d_failed(d3d->getAdapterDisplayMode(0, &desktop))) {
        table[RND_FORMAT_RENDER_TARGET] = table[RND_FORMAT_32_ALPHA];
    }

    static const struct {
        int entry;
        const char* text;
    } missing[] = {
        {RND_FORMAT_16, "No 16bit format found"},
        {RND_FORMAT_32, "No 32bit format found"},
        {RND_FORMAT_16_ALPHA, "No 16bit format with alpha found"},
        {RND_FORMAT_32_ALPHA, "No 32bit format with alpha found"},
    };
    bool complete = true;
    for (const auto& row : missing) {
        if (table[row.entry] == D3DFMT_UNKNOWN) {
            failureShown = true;
            win32_message_box("Error", row.text);
            releaseAll();
            win32_post_quit_message();
            complete = false;
        }
    }
    return complete;
}
