/*
 * Answers how many bytes of video memory exist and are free, and makes and deletes the object that
 * is asked. ddraw_create_ex reads the backend setting once and the object keeps the result, so
 * later calls do not look at the environment again. When recording, each entry point writes a note
 * to the record log and the figures come from the record answers; otherwise gl_figures queries the
 * driver of the current OpenGL context. Figures stay 64 bits wide until clamp32 fits them to the
 * 32-bit outputs.
 */
#include "host/d3d8/DirectDraw7.h"

#include "host/d3d8/D3dRecordAnswers.h"
#include "host/d3d8/d3d8_names.h"
#include "host/d3d8/d3d8_record_log.h"
#include "host/host_env.h"

#include <GL/gl.h>
#include <SDL.h>
#include <cstring>
#include <string>

namespace {

// Memory-information enumerants of the driver extensions, in kilobytes.
constexpr GLenum gpuMemoryDedicatedNvx = 0x9047;
constexpr GLenum gpuMemoryTotalAvailableNvx = 0x9048;
constexpr GLenum gpuMemoryCurrentAvailableNvx = 0x9049;
constexpr GLenum textureFreeMemoryAti = 0x87FC;
// The renderer query of the X11 binding, in megabytes.
constexpr int rendererVideoMemoryMesa = 0x8187;

// All four are bytes. Zero stands for a figure the driver did not give.
struct Figures {
    std::uint64_t localTotal = 0;
    std::uint64_t localFree = 0;
    std::uint64_t nonLocalTotal = 0;
    std::uint64_t nonLocalFree = 0;
};

// Tries three sources in turn and returns at the first extension found, so figures from different
// drivers' queries never mix.
Figures gl_figures() {
    Figures figures;
    if (SDL_GL_GetCurrentContext() == nullptr) {
        return figures;
    }
    using GetIntegerv = void (*)(GLenum, GLint*);
    auto getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
    if (getIntegerv == nullptr) {
        return figures;
    }
    // Asked through SDL, which reads a core context's extensions one by one.
    if (SDL_GL_ExtensionSupported("GL_NVX_gpu_memory_info") == SDL_TRUE) {
        GLint dedicated = 0;
        GLint totalAvailable = 0;
        GLint currentAvailable = 0;
        getIntegerv(gpuMemoryDedicatedNvx, &dedicated);
        getIntegerv(gpuMemoryTotalAvailableNvx, &totalAvailable);
        getIntegerv(gpuMemoryCurrentAvailableNvx, &currentAvailable);
        // The driver counts kilobytes in a signed integer. A negative answer becomes 0 before the
        // cast, which would otherwise make it a huge number, and the product is taken in 64 bits.
        figures.localTotal = std::uint64_t(dedicated > 0 ? dedicated : 0) * 1024;
        figures.localFree = std::uint64_t(currentAvailable > 0 ? currentAvailable : 0) * 1024;
        // What the total has beyond the dedicated memory counts as non-local. No free figure is
        // asked for that part, so total and free are equal.
        if (totalAvailable > dedicated) {
            figures.nonLocalTotal = std::uint64_t(totalAvailable - dedicated) * 1024;
            figures.nonLocalFree = figures.nonLocalTotal;
        }
        return figures;
    }
    if (SDL_GL_ExtensionSupported("GL_ATI_meminfo") == SDL_TRUE) {
        // This query writes four integers, so the array must hold four even though just elements 0
        // and 2 are used: the free sizes of the main and the auxiliary pool.
        GLint texture[4] = {};
        getIntegerv(textureFreeMemoryAti, texture);
        figures.localFree = std::uint64_t(texture[0] > 0 ? texture[0] : 0) * 1024;
        // The extension tells free memory only, so the total repeats it.
        figures.localTotal = figures.localFree;
        figures.nonLocalFree = std::uint64_t(texture[2] > 0 ? texture[2] : 0) * 1024;
        figures.nonLocalTotal = figures.nonLocalFree;
        return figures;
    }
    // The X11 binding's renderer query, asked only where that binding is the
    // one the context came from.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
        using QueryRenderer = int (*)(int, unsigned*);
        auto query = reinterpret_cast<QueryRenderer>(
            SDL_GL_GetProcAddress("glXQueryCurrentRendererIntegerMESA"));
        unsigned megabytes = 0;
        if (query != nullptr && query(rendererVideoMemoryMesa, &megabytes) != 0) {
            // Megabytes to bytes, widened first: 4096 << 20 is 4294967296, which would wrap to 0
            // in 32 bits.
            figures.localTotal = std::uint64_t(megabytes) << 20;
            figures.localFree = figures.localTotal;
        }
    }
    return figures;
}

// Saturates instead of cutting off high bits: 4 GiB gives 0xFFFFFFFF, not 0.
std::uint32_t clamp32(std::uint64_t value) {
    return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

std::string caps_text(std::uint32_t caps) {
    std::string text;
    if ((caps & DDSCAPS_LOCALVIDMEM) != 0) {
        text = "LOCALVIDMEM";
    }
    if ((caps & DDSCAPS_NONLOCALVIDMEM) != 0) {
        text += text.empty() ? "NONLOCALVIDMEM" : "|NONLOCALVIDMEM";
    }
    std::uint32_t rest = caps & ~(DDSCAPS_LOCALVIDMEM | DDSCAPS_NONLOCALVIDMEM);
    // Bits without a name here follow in hex. With no bits at all the text is the hex of 0, so it
    // is never empty.
    if (rest != 0 || text.empty()) {
        text += (text.empty() ? "" : "|") + d3d_hex_text(rest);
    }
    return text;
}

// The comparison is exact: any value but "record", in that case, means OpenGL.
bool recording_backend() {
    return std::strcmp(host_env_text("VARNOK_D3D", "gl"), "record") == 0;
}

} // namespace

HRESULT DirectDraw7::getAvailableVidMem(const DdsCaps2* caps, std::uint32_t* total,
                                        std::uint32_t* free) {
    if (recording_) {
        // Noted before the arguments are checked, so refused calls appear in the log too.
        d3d_record_log_note(("GetAvailableVidMem(" +
                             (caps != nullptr ? caps_text(caps->caps) : std::string("null")) + ")")
                                .c_str());
    }
    const std::uint32_t both = DDSCAPS_LOCALVIDMEM | DDSCAPS_NONLOCALVIDMEM;
    // A refused call leaves both outputs untouched. Naming neither kind is accepted and gives the
    // local figures.
    if (caps == nullptr || (caps->caps & both) == both) {
        return DDERR_INVALIDPARAMS;
    }
    bool nonLocal = (caps->caps & DDSCAPS_NONLOCALVIDMEM) != 0;
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
    if (recording_) {
        const D3dRecordAnswers& answers = d3d_record_answers();
        totalBytes = nonLocal ? answers.nonLocalVideoMemory : answers.localVideoMemory;
        freeBytes = totalBytes;
    } else {
        Figures figures = gl_figures();
        totalBytes = nonLocal ? figures.nonLocalTotal : figures.localTotal;
        freeBytes = nonLocal ? figures.nonLocalFree : figures.localFree;
    }
    if (total != nullptr) {
        *total = clamp32(totalBytes);
    }
    if (free != nullptr) {
        *free = clamp32(freeBytes);
    }
    return DD_OK;
}

// There is no reference count: the first call deletes the object, and the pointer must not be used
// again.
std::uint32_t DirectDraw7::release() {
    if (recording_) {
        d3d_record_log_note("DirectDraw7.Release()");
    }
    delete this;
    return 0;
}

HRESULT ddraw_create_ex(DirectDraw7** out) {
    bool recording = recording_backend();
    if (recording) {
        d3d_record_log_note("DirectDrawCreateEx()");
    }
    if (out == nullptr) {
        return DDERR_INVALIDPARAMS;
    }
    *out = nullptr;
    // Only the record backend can be told to fail here; *out is already null by then.
    if (recording && d3d_failed(d3d_record_answers().directDrawResult)) {
        return d3d_record_answers().directDrawResult;
    }
    *out = new DirectDraw7(recording);
    return *out != nullptr ? DD_OK : D3D_E_OUTOFMEMORY;
}
