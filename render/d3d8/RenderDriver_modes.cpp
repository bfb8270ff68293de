/*
 * Lists the adapters and the full-screen modes of one adapter, and answers questions about that
 * mode list by index. enumDisplayModes fills and sorts the driver's list, and the free functions
 * read it through rnd_driver, so it has to run before they can give useful answers. An index they
 * take or return is a place in the sorted list, not Direct3D's own mode number, and it may mean
 * another mode after the next enumeration.
 */
#include "render/d3d8/RenderDriver.h"

#include "host/d3d8/Direct3D8.h"
#include "platform/sys_text.h"

#include <algorithm>

namespace {

// Higher bits per pixel first, then smaller width, then smaller height; modes
// equal in all three (refresh-rate twins) keep the adapter's order.
bool mode_before(const RenderDisplayMode& a, const RenderDisplayMode& b) {
    // So 640 by 480 at 32 bits comes before 800 by 600 at 32 bits, and both come before 640 by 480
    // at 16 bits.
    if (a.bitsPerPixel != b.bitsPerPixel) {
        return a.bitsPerPixel > b.bitsPerPixel;
    }
    if (a.width != b.width) {
        return a.width < b.width;
    }
    return a.height < b.height;
}

} // namespace

// Rebuilds the table on each call and returns the number of entries, 0 without a Direct3D object.
// The pointer handed out is the driver's own array, which the next call overwrites.
int RenderDriver::getAdapters(RenderAdapter** table) {
    adapters = 0;
    if (d3d != nullptr) {
        std::uint32_t count = d3d->getAdapterCount();
        for (std::uint32_t n = 0; n < count && adapters < RND_MAX_ADAPTERS; ++n) {
            D3dAdapterIdentifier8 identifier = {};
            if (d3d_failed(d3d->getAdapterIdentifier(n, D3DENUM_NO_WHQL_LEVEL, &identifier))) {
                continue;
            }
            RenderAdapter& entry = adapterTable[adapters++];
            sys_strncpy(entry.driverName, identifier.driver, sizeof(entry.driverName));
            // Adapters whose identifier can't be read are skipped, so the place in the table can
            // differ from Direct3D's number: if adapter 0 fails, entry 0 holds index 1.
            entry.index = static_cast<std::int32_t>(n);
        }
    }
    if (table != nullptr) {
        *table = adapterTable;
    }
    return adapters;
}

void RenderDriver::enumDisplayModes(int adapter) {
    modeCount = 0;
    if (d3d == nullptr || adapter < 0) {
        return;
    }
    std::uint32_t index = static_cast<std::uint32_t>(adapter);
    auto fullScreen = [this, index](D3dFormat display, D3dFormat backBuffer) {
        // The last argument, 0, asks about full-screen use, not windowed.
        return !d3d_failed(d3d->checkDeviceType(index, D3DDEVTYPE_HAL, display, backBuffer, 0));
    };
    bool x1r5g5b5 = fullScreen(D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5);
    bool r5g6b5 = fullScreen(D3DFMT_R5G6B5, D3DFMT_R5G6B5);
    bool x8r8g8b8 = fullScreen(D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8);
    bool a8r8g8b8 = fullScreen(D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8);
    // One listing per colour depth: the 555 modes only without 565 ones, the
    // alpha modes only without plain 32-bit ones.
    x1r5g5b5 = x1r5g5b5 && !r5g6b5;
    a8r8g8b8 = a8r8g8b8 && !x8r8g8b8;

    std::uint32_t count = d3d->getAdapterModeCount(index);
    for (std::uint32_t n = 0; n < count && modeCount < RND_MAX_DISPLAY_MODES; ++n) {
        D3dDisplayMode mode = {};
        if (d3d_failed(d3d->enumAdapterModes(index, n, &mode))) {
            continue;
        }
        int bits = 0;
        // A mode is kept only if its format passed the checks above; the rest are dropped, so they
        // don't use up room in the list.
        if ((mode.format == D3DFMT_X8R8G8B8 && x8r8g8b8) ||
            (mode.format == D3DFMT_A8R8G8B8 && a8r8g8b8)) {
            bits = 32;
        } else if ((mode.format == D3DFMT_R5G6B5 && r5g6b5) ||
                   (mode.format == D3DFMT_X1R5G5B5 && x1r5g5b5)) {
            bits = 16;
        } else {
            continue;
        }
        // The adapter's own number n is stored with the mode because the sort below moves entries
        // away from their enumeration order.
        modes[modeCount++] = {static_cast<std::int32_t>(mode.width),
                              static_cast<std::int32_t>(mode.height), bits,
                              static_cast<std::int32_t>(n)};
    }
    std::stable_sort(modes, modes + modeCount, mode_before);
}

// Finds the listed mode that matches the requested size and depth. Among refresh-rate twins the
// first one wins. The result 0 also stands for no driver and no match, so it can't be used to tell
// whether the mode was found.
int rnd_current_display_mode() {
    if (rnd_driver == nullptr) {
        return 0;
    }
    for (int n = 0; n < rnd_driver->displayModeCount(); ++n) {
        const RenderDisplayMode& mode = rnd_driver->displayMode(n);
        if (mode.width == rnd_driver->requestedWidth() &&
            mode.height == rnd_driver->requestedHeight() &&
            mode.bitsPerPixel == rnd_driver->bitsPerPixel()) {
            return n;
        }
    }
    return 0;
}

// Writes text such as "640 480 32", which takes 11 bytes with its terminator. No size is passed,
// so the caller must supply enough room, and text must not be null even for a bad index, where it
// becomes an empty string and the result is 0.
int rnd_display_mode_name(int index, char* text) {
    if (rnd_driver == nullptr || index < 0 || index >= rnd_driver->displayModeCount()) {
        text[0] = '\0';
        return 0;
    }
    const RenderDisplayMode& mode = rnd_driver->displayMode(index);
    sys_sprintf(text, "%d %d %d", mode.width, mode.height, mode.bitsPerPixel);
    return 1;
}

int rnd_display_mode_count() {
    return rnd_driver != nullptr ? rnd_driver->displayModeCount() : 0;
}
