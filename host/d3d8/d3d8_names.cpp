/*
 * Turns Direct3D 8 values into text through constant tables of value and name. Single values go
 * through find_name, which gives null for an unknown value, and the text functions then put the
 * number in its place, so no value is lost from the output. Flag words go through bits_text, which
 * takes the named bits out one by one and prints what is left as a number. The presentation
 * parameters are put together from these same pieces. Nothing here keeps state between calls, and
 * the returned names are string literals that need no freeing.
 */
#include "host/d3d8/d3d8_names.h"

#include <cstdio>
#include <cstdlib>

namespace {

// One row of a table. Values of every kind are held as 32-bit unsigned numbers so that the same
// search serves all tables.
struct NamedValue {
    std::uint32_t value;
    const char* name;
};

// Searched as whole values, so the order of the rows has no effect as long as no value appears
// twice. UNKNOWN is a row like the others, so a format of 0 gives that name and not null.
const NamedValue formats[] = {
    {D3DFMT_UNKNOWN, "UNKNOWN"},
    {D3DFMT_R8G8B8, "R8G8B8"},
    {D3DFMT_A8R8G8B8, "A8R8G8B8"},
    {D3DFMT_X8R8G8B8, "X8R8G8B8"},
    {D3DFMT_R5G6B5, "R5G6B5"},
    {D3DFMT_X1R5G5B5, "X1R5G5B5"},
    {D3DFMT_A1R5G5B5, "A1R5G5B5"},
    {D3DFMT_A4R4G4B4, "A4R4G4B4"},
    {D3DFMT_R3G3B2, "R3G3B2"},
    {D3DFMT_A8, "A8"},
    {D3DFMT_A8R3G3B2, "A8R3G3B2"},
    {D3DFMT_X4R4G4B4, "X4R4G4B4"},
    {D3DFMT_A8P8, "A8P8"},
    {D3DFMT_P8, "P8"},
    {D3DFMT_L8, "L8"},
    {D3DFMT_A8L8, "A8L8"},
    {D3DFMT_A4L4, "A4L4"},
    {D3DFMT_V8U8, "V8U8"},
    {D3DFMT_L6V5U5, "L6V5U5"},
    {D3DFMT_X8L8V8U8, "X8L8V8U8"},
    {D3DFMT_Q8W8V8U8, "Q8W8V8U8"},
    {D3DFMT_V16U16, "V16U16"},
    {D3DFMT_W11V11U10, "W11V11U10"},
    {D3DFMT_A2W10V10U10, "A2W10V10U10"},
    {D3DFMT_UYVY, "UYVY"},
    {D3DFMT_YUY2, "YUY2"},
    {D3DFMT_DXT1, "DXT1"},
    {D3DFMT_DXT2, "DXT2"},
    {D3DFMT_DXT3, "DXT3"},
    {D3DFMT_DXT4, "DXT4"},
    {D3DFMT_DXT5, "DXT5"},
    {D3DFMT_D16_LOCKABLE, "D16_LOCKABLE"},
    {D3DFMT_D32, "D32"},
    {D3DFMT_D15S1, "D15S1"},
    {D3DFMT_D24S8, "D24S8"},
    {D3DFMT_D24X8, "D24X8"},
    {D3DFMT_D24X4S4, "D24X4S4"},
    {D3DFMT_D16, "D16"},
    {D3DFMT_VERTEXDATA, "VERTEXDATA"},
    {D3DFMT_INDEX16, "INDEX16"},
    {D3DFMT_INDEX32, "INDEX32"},
};

// HRESULT is signed and failure codes are negative, so each is cast to its unsigned bit pattern;
// without the cast the braces would reject the narrowing. The last four rows leave the D3D_ prefix
// of the constants out of the text.
const NamedValue results[] = {
    {static_cast<std::uint32_t>(D3D_OK), "D3D_OK"},
    {static_cast<std::uint32_t>(D3DERR_WRONGTEXTUREFORMAT), "D3DERR_WRONGTEXTUREFORMAT"},
    {static_cast<std::uint32_t>(D3DERR_UNSUPPORTEDCOLOROPERATION),
     "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {static_cast<std::uint32_t>(D3DERR_UNSUPPORTEDCOLORARG), "D3DERR_UNSUPPORTEDCOLORARG"},
    {static_cast<std::uint32_t>(D3DERR_UNSUPPORTEDALPHAOPERATION),
     "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {static_cast<std::uint32_t>(D3DERR_UNSUPPORTEDALPHAARG), "D3DERR_UNSUPPORTEDALPHAARG"},
    {static_cast<std::uint32_t>(D3DERR_TOOMANYOPERATIONS), "D3DERR_TOOMANYOPERATIONS"},
    {static_cast<std::uint32_t>(D3DERR_CONFLICTINGTEXTUREFILTER),
     "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {static_cast<std::uint32_t>(D3DERR_UNSUPPORTEDFACTORVALUE), "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {static_cast<std::uint32_t>(D3DERR_CONFLICTINGRENDERSTATE), "D3DERR_CONFLICTINGRENDERSTATE"},
    {static_cast<std::uint32_t>(D3DERR_UNSUPPORTEDTEXTUREFILTER),
     "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {static_cast<std::uint32_t>(D3DERR_CONFLICTINGTEXTUREPALETTE),
     "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {static_cast<std::uint32_t>(D3DERR_DRIVERINTERNALERROR), "D3DERR_DRIVERINTERNALERROR"},
    {static_cast<std::uint32_t>(D3DERR_NOTFOUND), "D3DERR_NOTFOUND"},
    {static_cast<std::uint32_t>(D3DERR_MOREDATA), "D3DERR_MOREDATA"},
    {static_cast<std::uint32_t>(D3DERR_DEVICELOST), "D3DERR_DEVICELOST"},
    {static_cast<std::uint32_t>(D3DERR_DEVICENOTRESET), "D3DERR_DEVICENOTRESET"},
    {static_cast<std::uint32_t>(D3DERR_NOTAVAILABLE), "D3DERR_NOTAVAILABLE"},
    {static_cast<std::uint32_t>(D3DERR_OUTOFVIDEOMEMORY), "D3DERR_OUTOFVIDEOMEMORY"},
    {static_cast<std::uint32_t>(D3DERR_INVALIDDEVICE), "D3DERR_INVALIDDEVICE"},
    {static_cast<std::uint32_t>(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL"},
    {static_cast<std::uint32_t>(D3DERR_DRIVERINVALIDCALL), "D3DERR_DRIVERINVALIDCALL"},
    {static_cast<std::uint32_t>(D3DXERR_INVALIDDATA), "D3DXERR_INVALIDDATA"},
    {static_cast<std::uint32_t>(D3D_E_OUTOFMEMORY), "E_OUTOFMEMORY"},
    {static_cast<std::uint32_t>(D3D_E_INVALIDARG), "E_INVALIDARG"},
    {static_cast<std::uint32_t>(D3D_E_NOTIMPL), "E_NOTIMPL"},
    {static_cast<std::uint32_t>(D3D_E_FAIL), "E_FAIL"},
};

const NamedValue deviceTypes[] = {
    {D3DDEVTYPE_HAL, "HAL"},
    {D3DDEVTYPE_REF, "REF"},
    {D3DDEVTYPE_SW, "SW"},
};

const NamedValue resourceTypes[] = {
    {D3DRTYPE_SURFACE, "SURFACE"},         {D3DRTYPE_VOLUME, "VOLUME"},
    {D3DRTYPE_TEXTURE, "TEXTURE"},         {D3DRTYPE_VOLUMETEXTURE, "VOLUMETEXTURE"},
    {D3DRTYPE_CUBETEXTURE, "CUBETEXTURE"}, {D3DRTYPE_VERTEXBUFFER, "VERTEXBUFFER"},
    {D3DRTYPE_INDEXBUFFER, "INDEXBUFFER"},
};

// Has no row for 0, so an effect left at zero is shown as the number 0 in the presentation
// parameters.
const NamedValue swapEffects[] = {
    {D3DSWAPEFFECT_DISCARD, "DISCARD"},
    {D3DSWAPEFFECT_FLIP, "FLIP"},
    {D3DSWAPEFFECT_COPY, "COPY"},
    {D3DSWAPEFFECT_COPY_VSYNC, "COPY_VSYNC"},
};

// The intervals have the form of flags but are looked up here as whole values. ONE and TWO
// together make 3, which matches no row.
const NamedValue presentIntervals[] = {
    {D3DPRESENT_INTERVAL_DEFAULT, "DEFAULT"}, {D3DPRESENT_INTERVAL_ONE, "ONE"},
    {D3DPRESENT_INTERVAL_TWO, "TWO"},         {D3DPRESENT_INTERVAL_THREE, "THREE"},
    {D3DPRESENT_INTERVAL_FOUR, "FOUR"},       {D3DPRESENT_INTERVAL_IMMEDIATE, "IMMEDIATE"},
};

// This and the next two tables are for bits_text: each row should hold a single bit, and the order
// of the rows is the order of the names in the text.
const NamedValue clearFlags[] = {
    {D3DCLEAR_TARGET, "TARGET"},
    {D3DCLEAR_ZBUFFER, "ZBUFFER"},
    {D3DCLEAR_STENCIL, "STENCIL"},
};

// A word of 0x44 gives "MULTITHREADED|HARDWARE_VERTEXPROCESSING".
const NamedValue createFlags[] = {
    {D3DCREATE_FPU_PRESERVE, "FPU_PRESERVE"},
    {D3DCREATE_MULTITHREADED, "MULTITHREADED"},
    {D3DCREATE_PUREDEVICE, "PUREDEVICE"},
    {D3DCREATE_SOFTWARE_VERTEXPROCESSING, "SOFTWARE_VERTEXPROCESSING"},
    {D3DCREATE_HARDWARE_VERTEXPROCESSING, "HARDWARE_VERTEXPROCESSING"},
    {D3DCREATE_MIXED_VERTEXPROCESSING, "MIXED_VERTEXPROCESSING"},
};

const NamedValue usages[] = {
    {D3DUSAGE_RENDERTARGET, "RENDERTARGET"}, {D3DUSAGE_DEPTHSTENCIL, "DEPTHSTENCIL"},
    {D3DUSAGE_WRITEONLY, "WRITEONLY"},       {D3DUSAGE_SOFTWAREPROCESSING, "SOFTWAREPROCESSING"},
    {D3DUSAGE_DONOTCLIP, "DONOTCLIP"},       {D3DUSAGE_POINTS, "POINTS"},
    {D3DUSAGE_RTPATCHES, "RTPATCHES"},       {D3DUSAGE_NPATCHES, "NPATCHES"},
    {D3DUSAGE_DYNAMIC, "DYNAMIC"},
};

// Takes the table by reference to an array, so its length comes from the type and a new row needs
// no count changed. The first matching row wins.
template <std::size_t N>
const char* find_name(const NamedValue (&table)[N], std::uint32_t value) {
    for (const NamedValue& entry : table) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return nullptr;
}

// Takes the result of a name lookup as it is, null included. A format of 200 has no row and
// becomes "200".
std::string name_or_number(const char* name, std::uint32_t value) {
    if (name != nullptr) {
        return name;
    }
    return std::to_string(value);
}

// Works on its own copy of the bits and clears each one it has named. For clear flags of 0x13 it
// adds TARGET and ZBUFFER, is left with 0x10 and returns "TARGET|ZBUFFER|0x10".
template <std::size_t N>
std::string bits_text(const NamedValue (&table)[N], std::uint32_t bits) {
    std::string text;
    for (const NamedValue& entry : table) {
        if ((bits & entry.value) != 0) {
            if (!text.empty()) {
                text += '|';
            }
            text += entry.name;
            // Clearing the named bit keeps it out of the number added after the loop.
            bits &= ~entry.value;
        }
    }
    if (bits != 0) {
        // Needs at most 11 characters: "0x", eight digits and the closing null.
        char number[16];
        std::snprintf(number, sizeof(number), "0x%X", bits);
        if (!text.empty()) {
            text += '|';
        }
        text += number;
    }
    // The text is empty here only when no bit was set to begin with.
    return text.empty() ? std::string("0") : text;
}

} // namespace

const char* d3d_format_name(D3dFormat format) {
    return find_name(formats, format);
}

// The cast matches the one in the results table, so that negative codes compare equal.
const char* d3d_result_name(HRESULT result) {
    return find_name(results, static_cast<std::uint32_t>(result));
}

const char* d3d_device_type_name(D3dDeviceType type) {
    return find_name(deviceTypes, type);
}

const char* d3d_resource_type_name(D3dResourceType type) {
    return find_name(resourceTypes, type);
}

const char* d3d_swap_effect_name(std::uint32_t effect) {
    return find_name(swapEffects, effect);
}

// Gives null for a combination of intervals as well as for an unknown value, so callers need a
// fallback.
const char* d3d_present_interval_name(std::uint32_t interval) {
    return find_name(presentIntervals, interval);
}

// The name functions above give null for an unlisted value; this and the next two replace that
// null with the number.
std::string d3d_format_text(D3dFormat format) {
    return name_or_number(d3d_format_name(format), format);
}

std::string d3d_device_type_text(D3dDeviceType type) {
    return name_or_number(d3d_device_type_name(type), type);
}

std::string d3d_resource_type_text(D3dResourceType type) {
    return name_or_number(d3d_resource_type_name(type), type);
}

std::string d3d_clear_flags_text(std::uint32_t flags) {
    return bits_text(clearFlags, flags);
}

std::string d3d_create_flags_text(std::uint32_t flags) {
    return bits_text(createFlags, flags);
}

std::string d3d_usage_text(std::uint32_t usage) {
    return bits_text(usages, usage);
}

// Tries 6 to 9 significant digits and stops at the first text that reads back as the same float.
// One third fails as 0.333333 and 0.3333333 and is accepted as 0.33333334. Nine digits are enough
// for every finite float, so the last try needs no further fallback.
std::string d3d_float_text(float value) {
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(value));
        // A NaN is unequal even to itself, so it passes through all four tries and keeps the text
        // of the last.
        if (std::strtof(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

// Pads with zeros to a fixed width, so 255 becomes "0x000000FF", unlike the leftover bits in
// bits_text.
std::string d3d_hex_text(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

std::string d3d_rect_text(const D3dRect* rect) {
    if (rect == nullptr) {
        return "null";
    }
    // Four ints of up to 11 characters, three spaces, two brackets and the closing null come to
    // 50.
    char text[64];
    std::snprintf(text, sizeof(text), "[%d %d %d %d]", rect->x1, rect->y1, rect->x2, rect->y2);
    return text;
}

// Writes thirteen values between braces, separated by a comma and a space. The fields carry no
// labels, so a reader knows them by position alone and the order must stay fixed.
std::string d3d_present_parameters_text(const D3dPresentParameters* p) {
    if (p == nullptr) {
        return "null";
    }
    // Both lookups may give null; the swap effect then falls back to a decimal number and the
    // interval to a hexadecimal one.
    const char* swap = d3d_swap_effect_name(p->swapEffect);
    const char* interval = d3d_present_interval_name(p->fullScreenPresentationInterval);
    std::string text = "{" + std::to_string(p->backBufferWidth) + ", " +
                       std::to_string(p->backBufferHeight) + ", " +
                       d3d_format_text(p->backBufferFormat) + ", " +
                       std::to_string(p->backBufferCount) + ", ";
    // Both sides of the choice must have one type, hence the explicit std::string around the
    // literal. Types other than NONE appear as their number.
    text += p->multiSampleType == D3DMULTISAMPLE_NONE ? std::string("NONE")
                                                      : std::to_string(p->multiSampleType);
    text += ", ";
    text += swap != nullptr ? std::string(swap) : std::to_string(p->swapEffect);
    text += ", " + std::to_string(p->deviceWindow) + ", ";
    // These fields are integers, and any value but 0 counts as TRUE.
    text += p->windowed != 0 ? "TRUE, " : "FALSE, ";
    text += p->enableAutoDepthStencil != 0 ? "TRUE, " : "FALSE, ";
    text += d3d_format_text(p->autoDepthStencilFormat) + ", " + d3d_hex_text(p->flags) + ", " +
            std::to_string(p->fullScreenRefreshRate) + ", ";
    // An interval of 3, ONE and TWO together, is shown as "0x00000003".
    text += interval != nullptr ? std::string(interval)
                                : d3d_hex_text(p->fullScreenPresentationInterval);
    return text + "}";
}
