/*
 * Runs the life of the GL device: the context, the back buffer and its front copy, clearing,
 * presenting, resizing and reading back. start() must succeed before the rest is of use; it fits
 * the window, makes the context, loads the GL functions and then builds the buffers. The
 * operations after that first go through current(), since GL calls act on whatever context the
 * thread has. Code that binds another draw framebuffer or replaces the buffers sets targetDirty_,
 * the sign for bindTarget() that its binding no longer holds.
 */
#include "host/d3d8/GlDevice8.h"

#include "host/d3d8/Direct3DSurface8.h"
#include "host/d3d8/GlObject8.h"
#include "host/win32/win32_window_sdl.h"

#include <SDL.h>

namespace {

// X1R5G5B5 shares a storage with an alpha bit, though the format has none; readPixels uses
// has_alpha to hide that bit. Formats not listed get eight bits a channel.
GLenum colour_storage(D3dFormat format) {
    switch (format) {
    case D3DFMT_R5G6B5:
        return GL_RGB565;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return GL_RGB5_A1;
    default:
        return GL_RGBA8;
    }
}

bool has_alpha(D3dFormat format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5;
}

} // namespace

// The order matters: objects are orphaned first, GL names are deleted while the context is
// current, and the context goes last. A device whose start() made no context has nothing to undo.
GlDevice8::~GlDevice8() {
    if (context_ == nullptr) {
        return;
    }
    // Objects still held by resources outlive the context's names.
    for (GlObject8* object : objects_) {
        // orphan() must not lead back to forgetObject(): erasing the element at hand would
        // invalidate this loop's iterator.
        object->orphan();
    }
    objects_.clear();
    // False when the window is already gone. The names are then left to the deletion of the
    // context.
    if (current()) {
        programs_.clear(gl_);
        GLuint textures[] = {white_};
        gl_.glDeleteTextures(1, textures);
        gl_.glDeleteSamplers(8, samplers_);
        gl_.glDeleteVertexArrays(1, &vertexArray_);
        freeBuffers();
        SDL_GL_MakeCurrent(nullptr, nullptr);
    }
    // Deleting the context frees whatever it still holds, also when its window
    // went first.
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_Window* window = win32_window_sdl(presentParameters().deviceWindow);
    // A full-screen device hands the window back in windowed state.
    if (window != nullptr && presentParameters().windowed == 0) {
        SDL_SetWindowFullscreen(window, 0);
    }
}

// Each failure returns at once and leaves what was made so far to the destructor.
HRESULT GlDevice8::start() {
    const D3dPresentParameters& parameters = presentParameters();
    SDL_Window* window = win32_window_sdl(parameters.deviceWindow);
    if (window == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT fitted = fitWindow(parameters);
    if (d3d_failed(fitted)) {
        return fitted;
    }
    // The vertex pipeline is GLSL 330 on a bound vertex array object.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    // SDL reads these attributes when it creates the context, so they have to be set before that
    // call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    context_ = SDL_GL_CreateContext(window);
    if (context_ == nullptr) {
        return D3DERR_NOTAVAILABLE;
    }
    // The functions are loaded only once the context is current, and nothing may go through gl_
    // before load() succeeds.
    if (SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context_)) != 0 || !gl_.load()) {
        return D3DERR_NOTAVAILABLE;
    }
    s3tc_ = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc") == SDL_TRUE;
    gl_.glGenVertexArrays(1, &vertexArray_);
    gl_.glBindVertexArray(vertexArray_);
    // What a stage without a texture reads.
    const std::uint32_t white = 0xFFFFFFFFu;
    gl_.glGenTextures(1, &white_);
    gl_.glBindTexture(GL_TEXTURE_2D, white_);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     &white);
    // The default minifying filter expects mip levels, and this texture has just one.
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // One sampler a stage, bound to its unit for good.
    gl_.glGenSamplers(8, samplers_);
    // A sampler object overrides the parameters of the texture on its unit, so filtering and
    // addressing belong to the stage and not to the texture.
    for (GLuint unit = 0; unit < 8; ++unit) {
        gl_.glBindSampler(unit, samplers_[unit]);
    }
    bool immediate = parameters.windowed != 0 ||
                     parameters.fullScreenPresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE;
    // 0 swaps at once, 1 waits for the vertical retrace. Windowed devices do not wait, whatever
    // interval was asked for.
    SDL_GL_SetSwapInterval(immediate ? 0 : 1);
    HRESULT made = makeBuffers(parameters);
    if (d3d_failed(made)) {
        return made;
    }
    // A new context knows nothing of the viewport the device holds, so it is sent once here.
    return applyViewport(viewport());
}

// Looks the window up on each call because it can vanish during the device's life. The switch is
// made only when context or window differ, which spares the usual call a needless one.
bool GlDevice8::current() {
    SDL_Window* window = win32_window_sdl(presentParameters().deviceWindow);
    if (window == nullptr || context_ == nullptr) {
        return false;
    }
    if (SDL_GL_GetCurrentContext() != context_ || SDL_GL_GetCurrentWindow() != window) {
        return SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context_)) == 0;
    }
    return true;
}

HRESULT GlDevice8::fitWindow(const D3dPresentParameters& parameters) {
    SDL_Window* window = win32_window_sdl(parameters.deviceWindow);
    if (window == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (parameters.windowed != 0) {
        // Asked first so that a window already windowed is left alone.
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
            SDL_SetWindowFullscreen(window, 0);
        }
        return D3D_OK;
    }
    // Full screen: the window takes the back buffer's size and the display the
    // matching mode; where the display cannot switch, the window covers the
    // desktop and the back buffer is stretched over it.
    int width = static_cast<int>(parameters.backBufferWidth);
    int height = static_cast<int>(parameters.backBufferHeight);
    SDL_SetWindowSize(window, width, height);
    // Format 0 leaves the pixel format to SDL, and so does a refresh rate of 0.
    SDL_DisplayMode wanted = {0, width, height, static_cast<int>(parameters.fullScreenRefreshRate),
                              nullptr};
    SDL_DisplayMode closest;
    int display = SDL_GetWindowDisplayIndex(window);
    // The steps stop at the first failure, so closest is read only after SDL has filled it. A
    // display index below 0 falls back to display 0.
    bool switched =
        SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest) != nullptr &&
        SDL_SetWindowDisplayMode(window, &closest) == 0 &&
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
    if (!switched && SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return D3DERR_NOTAVAILABLE;
    }
    SDL_ShowWindow(window);
    return D3D_OK;
}

// Expects no buffers to be held, as the names are overwritten. On failure it frees what it made,
// so the caller finds either a full set or none.
HRESULT GlDevice8::makeBuffers(const D3dPresentParameters& parameters) {
    GLsizei width = static_cast<GLsizei>(parameters.backBufferWidth);
    GLsizei height = static_cast<GLsizei>(parameters.backBufferHeight);
    // Empties the error queue, so that the check at the end sees only errors raised in this
    // function.
    while (gl_.glGetError() != GL_NO_ERROR) {
    }
    gl_.glGenFramebuffers(1, &framebuffer_);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    gl_.glGenRenderbuffers(1, &colour_);
    gl_.glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    gl_.glRenderbufferStorage(GL_RENDERBUFFER, colour_storage(parameters.backBufferFormat), width,
                              height);
    gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    // Without an automatic depth buffer depth_ stays 0. D24S8 needs the combined attachment, D24X8
    // has depth alone, and other formats get 16 bits.
    if (parameters.enableAutoDepthStencil != 0) {
        GLenum storage = GL_DEPTH_COMPONENT16;
        GLenum attachment = GL_DEPTH_ATTACHMENT;
        if (parameters.autoDepthStencilFormat == D3DFMT_D24S8) {
            storage = GL_DEPTH24_STENCIL8;
            attachment = GL_DEPTH_STENCIL_ATTACHMENT;
        } else if (parameters.autoDepthStencilFormat == D3DFMT_D24X8) {
            storage = GL_DEPTH_COMPONENT24;
        }
        gl_.glGenRenderbuffers(1, &depth_);
        gl_.glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        gl_.glRenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
        gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth_);
    }
    bool complete = gl_.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The front copy: what the last Present showed.
    gl_.glGenFramebuffers(1, &frontFramebuffer_);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, frontFramebuffer_);
    gl_.glGenRenderbuffers(1, &front_);
    gl_.glBindRenderbuffer(GL_RENDERBUFFER, front_);
    gl_.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl_.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, front_);
    complete = complete && gl_.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // These two get no attachments here, so they take no part in the completeness check.
    gl_.glGenFramebuffers(1, &targetFramebuffer_);
    gl_.glGenFramebuffers(1, &readFramebuffer_);
    gl_.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The new front copy holds no presented frame yet.
    frontValid_ = false;
    targetDirty_ = true;
    // Renderbuffer storage that runs out of memory shows as a GL error, so completeness alone is
    // not enough.
    if (!complete || gl_.glGetError() != GL_NO_ERROR) {
        freeBuffers();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return D3D_OK;
}

// Can be called repeatedly: deleted names become 0 and are skipped next time, as when the
// destructor follows a failed makeBuffers().
void GlDevice8::freeBuffers() {
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (GLuint* framebuffer :
         {&framebuffer_, &frontFramebuffer_, &targetFramebuffer_, &readFramebuffer_}) {
        if (*framebuffer != 0) {
            gl_.glDeleteFramebuffers(1, framebuffer);
            *framebuffer = 0;
        }
    }
    for (GLuint* renderbuffer : {&colour_, &depth_, &front_}) {
        if (*renderbuffer != 0) {
            gl_.glDeleteRenderbuffers(1, renderbuffer);
            *renderbuffer = 0;
        }
    }
}

// The device counts as lost exactly when its context cannot be made current.
HRESULT GlDevice8::lostAnswer() {
    return current() ? D3D_OK : D3DERR_DEVICELOST;
}

// Clears each rectangle through the scissor box. An empty list clears nothing.
HRESULT GlDevice8::clearRects(const std::vector<D3dRect>& rects, std::uint32_t flags,
                              std::uint32_t color, float z, std::uint32_t stencil) {
    if (!current()) {
        return D3DERR_DEVICELOST;
    }
    // glClear acts on the bound draw framebuffer, so the target has to be bound first.
    if (!bindTarget()) {
        return D3DERR_INVALIDCALL;
    }
    // The clear writes through every mask; the masks and the scissor box the
    // drawing state holds are put back afterwards.
    GLboolean colourMask[4];
    GLboolean depthMask;
    GLint stencilMask;
    GLint scissorBox[4];
    gl_.glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    gl_.glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    gl_.glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    gl_.glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    GLboolean scissorOn = gl_.glIsEnabled(GL_SCISSOR_TEST);

    GLbitfield mask = 0;
    if ((flags & D3DCLEAR_TARGET) != 0) {
        gl_.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Splits 0xAARRGGBB: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128 / 255, about
        // 0.5.
        gl_.glClearColor(static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                         static_cast<float>(color & 0xFF) / 255.0f,
                         static_cast<float>((color >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) != 0) {
        gl_.glDepthMask(GL_TRUE);
        gl_.glClearDepth(z);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) != 0) {
        gl_.glStencilMask(0xFFFFFFFFu);
        gl_.glClearStencil(static_cast<GLint>(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    gl_.glEnable(GL_SCISSOR_TEST);
    for (const D3dRect& r : rects) {
        // Corners become origin and size: (10, 20) to (110, 70) is a box of 100 x 50 at (10, 20).
        // No row is flipped, as the target is kept from the top.
        gl_.glScissor(r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1);
        gl_.glClear(mask);
    }
    gl_.glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    if (scissorOn == GL_FALSE) {
        gl_.glDisable(GL_SCISSOR_TEST);
    }
    gl_.glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    gl_.glDepthMask(depthMask);
    gl_.glStencilMask(static_cast<GLuint>(stencilMask));
    return D3D_OK;
}

HRESULT GlDevice8::applyViewport(const D3dViewport8& viewport) {
    if (!current()) {
        return D3DERR_DEVICELOST;
    }
    // Rows from the top: the viewport's rows are the framebuffer's.
    gl_.glViewport(static_cast<GLint>(viewport.x), static_cast<GLint>(viewport.y),
                   static_cast<GLsizei>(viewport.width), static_cast<GLsizei>(viewport.height));
    gl_.glDepthRange(viewport.minZ, viewport.maxZ);
    return D3D_OK;
}

// Copies the back buffer twice, to the front copy and to the window, and leaves its contents as
// they were.
HRESULT GlDevice8::showFrame() {
    if (!current()) {
        return D3DERR_DEVICELOST;
    }
    SDL_Window* window = win32_window_sdl(presentParameters().deviceWindow);
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    const GLint width = static_cast<GLint>(presentParameters().backBufferWidth);
    const GLint height = static_cast<GLint>(presentParameters().backBufferHeight);
    GLboolean scissorOn = gl_.glIsEnabled(GL_SCISSOR_TEST);
    // Blits obey the scissor test, so a box left by drawing would cut the frame.
    gl_.glDisable(GL_SCISSOR_TEST);
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frontFramebuffer_);
    gl_.glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    frontValid_ = true;
    // The window's rows run from the bottom: the frame goes in flipped.
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bool sameSize = drawableWidth == width && drawableHeight == height;
    // Swapping the target's y bounds does the flip: source row 0 goes to drawableHeight, the
    // window's top. Equal sizes copy pixel for pixel; others are smoothed while stretching.
    gl_.glBlitFramebuffer(0, 0, width, height, 0, drawableHeight, drawableWidth, 0,
                          GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window);
    // The window's framebuffer is still bound for drawing, so the next draw or clear must bind its
    // target again.
    targetDirty_ = true;
    if (scissorOn != GL_FALSE) {
        gl_.glEnable(GL_SCISSOR_TEST);
    }
    return D3D_OK;
}

// The window is fitted first, so that a failure there leaves the existing buffers alone.
HRESULT GlDevice8::remake(const D3dPresentParameters& parameters) {
    if (!current()) {
        return D3DERR_DEVICELOST;
    }
    HRESULT fitted = fitWindow(parameters);
    if (d3d_failed(fitted)) {
        return fitted;
    }
    // The old set goes before the new one is made, so video memory need not hold both. That is why
    // a failure has to build the old size again.
    freeBuffers();
    targetDirty_ = true;
    HRESULT made = makeBuffers(parameters);
    if (d3d_failed(made)) {
        // The device keeps a usable back buffer of the size it had.
        makeBuffers(presentParameters());
        // The first failure is reported even when the fallback succeeded.
        return made;
    }
    return D3D_OK;
}

// Gives the back buffer as 0xAARRGGBB words, top row first. The rows need no flip because the
// buffer is drawn from the top.
HRESULT GlDevice8::readPixels(D3dFrame* frame) {
    if (!current()) {
        return D3DERR_NOTAVAILABLE;
    }
    const D3dPresentParameters& parameters = presentParameters();
    const std::uint32_t width = parameters.backBufferWidth;
    const std::uint32_t height = parameters.backBufferHeight;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(width) * height);
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    // Pixels of four bytes keep rows without padding, which the tightly sized vector relies on.
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    // Formats without alpha read as opaque: 0x00123456 becomes 0xFF123456.
    const std::uint32_t alpha = has_alpha(parameters.backBufferFormat) ? 0u : 0xFF000000u;
    frame->width = width;
    frame->height = height;
    frame->pixels.resize(rows.size());
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t* source = &rows[static_cast<std::size_t>(y) * width];
        std::uint32_t* target = &frame->pixels[static_cast<std::size_t>(y) * width];
        for (std::uint32_t x = 0; x < width; ++x) {
            target[x] = source[x] | alpha;
        }
    }
    return D3D_OK;
}
