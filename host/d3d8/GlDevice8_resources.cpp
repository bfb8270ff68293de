// The GL backend's buffers, textures and render targets: GL objects made and
// refilled from the resources' bytes, and the copies of resident surfaces.
#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/GlDevice8.h"
#include "host/d3d8/GlObject8.h"
#include "host/d3d8/d3d8_pixels.h"
#include "host/win32/win32_window_sdl.h"

#include <SDL.h>
#include <algorithm>

namespace {

// The internal format, layout and component type that glTexImage2D takes for one Direct3D format.
struct GlFormat {
    GLenum internal;
    GLenum format;
    GLenum type;
    bool opaque; // alpha reads 1
};

// How a format goes to GL uncompressed; formats GL does not take as they are
// go as 0xAARRGGBB words (decoded first).
GlFormat gl_format(D3dFormat format) {
    switch (format) {
    case D3DFMT_X8R8G8B8:
        return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true};
    case D3DFMT_R5G6B5:
        return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true};
    case D3DFMT_A1R5G5B5:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case D3DFMT_X1R5G5B5:
        // The unused top bit lands in GL's alpha here, so the opaque flag is what makes
        // textureOf() force alpha to one.
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true};
    case D3DFMT_A4R4G4B4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
    case D3DFMT_X4R4G4B4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true};
    default:
        // Serves A8R8G8B8 and also the formats that are decoded to 32-bit words before the upload.
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    }
}

// Must agree with gl_format(): a format named here without a case of its own there is uploaded as
// 32-bit words straight from its bytes, which suits A8R8G8B8 alone.
bool gl_takes_as_is(D3dFormat format) {
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_A1R5G5B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A4R4G4B4 ||
           format == D3DFMT_X4R4G4B4;
}

// Besides the storage, a depth format settles the attachment point: one with stencil bits goes on
// the joint depth-stencil point, the others on the depth point.
struct GlDepthFormat {
    GLenum internal;
    GLenum format;
    GLenum type;
    GLenum attachment;
};

GlDepthFormat gl_depth_format(D3dFormat format) {
    switch (format) {
    case D3DFMT_D24S8:
        return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                GL_DEPTH_STENCIL_ATTACHMENT};
    case D3DFMT_D16:
        return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_ATTACHMENT};
    default:
        // Depth formats other than D24S8 and D16 get 24 bits of depth and no stencil.
        return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_ATTACHMENT};
    }
}

constexpr GLenum compressedDxt1 = 0x83F1; // GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
constexpr GLenum compressedDxt3 = 0x83F2; // GL_COMPRESSED_RGBA_S3TC_DXT3_EXT

} // namespace

// Deletes the GL name but keeps the GlObject8, so that bufferOf(), textureOf() or attach() can
// make a new name for it later. Without a current context nothing is deleted and the name stays as
// it is.
void GlDevice8::freeObject(GlObject8* object) {
    if (object->name == 0 || !current()) {
        return;
    }
    switch (object->kind()) {
    case GlObject8::BUFFER:
        gl_.glDeleteBuffers(1, &object->name);
        break;
    case GlObject8::TEXTURE:
        gl_.glDeleteTextures(1, &object->name);
        break;
    case GlObject8::RENDERBUFFER:
        gl_.glDeleteRenderbuffers(1, &object->name);
        break;
    }
    object->name = 0;
    // The deleted texture or renderbuffer may have been attached to the target framebuffer, so
    // bindTarget() has to attach the pair again.
    targetDirty_ = true;
    // A name made again may be this one: attributes are set up afresh.
    last_.buffer = 0;
}

// Gives the resource's GL object, made on first use and entered in objects_, where
// discardManaged() finds it. The kind and managed arguments count only on that first call; later
// calls return the object as it was made. The GL name itself is left to the caller, which tests it
// for zero.
GlObject8* GlDevice8::objectOf(Direct3DResource8* resource, int kind, bool managed) {
    auto* object = static_cast<GlObject8*>(resource->backendObject());
    if (object == nullptr) {
        object = new GlObject8(this, static_cast<GlObject8::Kind>(kind), managed);
        objects_.insert(object);
        resource->setBackendObject(object);
    }
    return object;
}

// Leaves the buffer bound to the target and its GL copy up to date. The copy is judged by change
// count: with filled at 3 and changes() at 5, one upload covers both changes and filled becomes 5.
// Equal counts cost no more than the bind.
GLuint GlDevice8::bufferOf(Direct3DBuffer8* buffer, GLenum target) {
    GlObject8* object = objectOf(buffer, GlObject8::BUFFER, buffer->pool() == D3DPOOL_MANAGED);
    if (object->name == 0) {
        gl_.glGenBuffers(1, &object->name);
        object->filled = 0;
    }
    gl_.glBindBuffer(target, object->name);
    if (object->filled != buffer->changes()) {
        // The whole store is replaced, not just the changed range, so the usage hint is given anew
        // with each upload.
        gl_.glBufferData(target, static_cast<GLsizeiptr>(buffer->length()), buffer->bytes(),
                         (buffer->usage() & D3DUSAGE_DYNAMIC) != 0 ? GL_DYNAMIC_DRAW
                                                                   : GL_STATIC_DRAW);
        object->filled = buffer->changes();
    }
    return object->name;
}

// Leaves the texture bound on the active unit and returns its name, refilling its levels when the
// change count has moved. The base must really be a Direct3DTexture8, since the cast does not
// check. Callers such as storeSurface() rely on the binding left behind.
GLuint GlDevice8::textureOf(Direct3DBaseTexture8* base) {
    auto* texture = static_cast<Direct3DTexture8*>(base);
    D3dFormat format = texture->format();
    bool depth = (texture->usage() & D3DUSAGE_DEPTHSTENCIL) != 0;
    bool target = (texture->usage() & D3DUSAGE_RENDERTARGET) != 0;
    GlObject8* object = objectOf(texture, GlObject8::TEXTURE, texture->pool() == D3DPOOL_MANAGED);
    bool fresh = object->name == 0;
    if (fresh) {
        gl_.glGenTextures(1, &object->name);
        object->filled = 0;
    }
    gl_.glBindTexture(GL_TEXTURE_2D, object->name);
    // Depth and render target textures get their storage once. Their content is made by GL, so a
    // refill from the resource's bytes would wipe out what was drawn.
    if (!fresh && (object->filled == texture->changes() || depth || target)) {
        return object->name;
    }
    std::uint32_t levels = texture->getLevelCount();
    // GL then takes rows as tightly packed. A 16-bit level 3 pixels wide has rows of 6 bytes; with
    // an alignment of 4, GL would step 8 bytes and skew the picture.
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint32_t> words;
    for (std::uint32_t n = 0; n < levels; ++n) {
        Direct3DSurface8* level = texture->level(n);
        GLsizei w = static_cast<GLsizei>(level->width());
        GLsizei h = static_cast<GLsizei>(level->height());
        if (depth) {
            GlDepthFormat d = gl_depth_format(format);
            // The null pointer reserves storage without filling it.
            gl_.glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(n), static_cast<GLint>(d.internal),
                             w, h, 0, d.format, d.type, nullptr);
        } else if (target) {
            GlFormat f = gl_format(format);
            gl_.glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(n), static_cast<GLint>(f.internal),
                             w, h, 0, f.format, f.type, nullptr);
        } else if (d3d_is_dxt(format) && s3tc_) {
            // Blocks go to GL still compressed. Without s3tc_ a DXT format falls through to the
            // last branch, as gl_takes_as_is() does not list it, and is decoded to words.
            gl_.glCompressedTexImage2D(
                GL_TEXTURE_2D, static_cast<GLint>(n),
                format == D3DFMT_DXT1 ? compressedDxt1 : compressedDxt3, w, h, 0,
                static_cast<GLsizei>(d3d_surface_size(format, level->width(), level->height())),
                level->bytes());
        } else if (gl_takes_as_is(format)) {
            GlFormat f = gl_format(format);
            gl_.glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(n), static_cast<GLint>(f.internal),
                             w, h, 0, f.format, f.type, level->bytes());
        } else {
            // The vector is sized again for each level, because every mip level has its own width
            // and height.
            words.assign(static_cast<std::size_t>(w) * h, 0);
            d3d_surface_read(format, level->bytes(), level->pitch(), level->width(),
                             level->height(), words.data());
            gl_.glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(n), GL_RGBA8, w, h, 0, GL_BGRA,
                             GL_UNSIGNED_INT_8_8_8_8_REV, words.data());
        }
    }
    // Back to GL's default alignment, which other uploads count on.
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Sampling then reads alpha as 1 whatever the stored bits say. The X1R5G5B5 pixel 0x7C00, pure
    // red with its top bit clear, would otherwise sample as fully transparent.
    if (!depth && gl_format(format).opaque && !d3d_is_dxt(format)) {
        gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    // Point sampling without mip maps until the stage states take effect.
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The LOD setting hides the larger levels from sampling; they are uploaded all the same.
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL,
                        static_cast<GLint>(texture->getLOD()));
    // GL expects a mip chain down to 1x1 unless told where it ends. A 256x256 texture with 3
    // levels gets 2 here; without it, mip filtering would find the chain incomplete for want of
    // the other 6.
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    object->filled = texture->changes();
    // Storage that was just specified may belong to an attached texture, so the target framebuffer
    // is set up again.
    targetDirty_ = true;
    return object->name;
}

// Hangs a surface on whatever framebuffer is bound for drawing, so the caller must bind its own
// first. The back buffer and the automatic depth surface use the device's own renderbuffers, a
// separate depth surface gets one made here, and a texture level goes through textureOf(), which
// also changes the texture binding of the active unit.
void GlDevice8::attach(Direct3DSurface8* surface, bool depth) {
    GLenum attachment =
        depth ? gl_depth_format(surface->format()).attachment : GL_COLOR_ATTACHMENT0;
    if (surface->kind() == Direct3DSurface8::BACK_BUFFER) {
        gl_.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, colour_);
    } else if (surface->kind() == Direct3DSurface8::AUTO_DEPTH) {
        gl_.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth_);
    } else if (surface->kind() == Direct3DSurface8::DEPTH) {
        // Marked as not managed, so discardManaged() passes it over: its depth values have no copy
        // to be refilled from.
        GlObject8* object = objectOf(surface, GlObject8::RENDERBUFFER, false);
        // Storage is reserved once, at the surface's size, and the same renderbuffer serves later
        // attachments.
        if (object->name == 0) {
            gl_.glGenRenderbuffers(1, &object->name);
            gl_.glBindRenderbuffer(GL_RENDERBUFFER, object->name);
            gl_.glRenderbufferStorage(GL_RENDERBUFFER, gl_depth_format(surface->format()).internal,
                                      static_cast<GLsizei>(surface->width()),
                                      static_cast<GLsizei>(surface->height()));
            gl_.glBindRenderbuffer(GL_RENDERBUFFER, 0);
        }
        gl_.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, attachment, GL_RENDERBUFFER,
                                      object->name);
    } else {
        GLuint name = textureOf(surface->container());
        gl_.glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, name,
                                   static_cast<GLint>(surface->level()));
    }
}

// Binds the framebuffer for the current colour and depth pair and tells whether it can be drawn
// to. The back buffer with its automatic depth has a framebuffer of its own, taken as complete
// without asking GL. Other pairs share targetFramebuffer_, whose attachments are replaced when
// targetDirty_ is set.
bool GlDevice8::bindTarget() {
    Direct3DSurface8* target = renderTarget();
    Direct3DSurface8* depth = depthSurface();
    if (target == backBuffer() && depth == autoDepth()) {
        // Binding a framebuffer makes GL check it again: only on a change.
        if (targetDirty_ || last_.framebuffer != framebuffer_) {
            gl_.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
            last_.framebuffer = framebuffer_;
            targetDirty_ = false;
        }
        return true;
    }
    last_.framebuffer = targetFramebuffer_;
    gl_.glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
    if (targetDirty_) {
        // Nothing else stays attached from an earlier pair.
        gl_.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                      GL_RENDERBUFFER, 0);
        attach(target, false);
        if (depth != nullptr) {
            attach(depth, true);
        }
        gl_.glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer_);
        // Cleared after the attaching, because textureOf() inside attach() sets the flag when it
        // makes a texture. Cleared earlier, it would make the next call attach the same pair
        // again.
        targetDirty_ = false;
    }
    return gl_.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Reads a surface as 0xAARRGGBB words, width times height of them. On false the vector still has
// that size but holds zeros. The caller must have made the context current.
bool GlDevice8::readColour(Direct3DSurface8* surface, std::vector<std::uint32_t>* pixels) {
    // attach() works on the draw binding, so readFramebuffer_ is bound there first and then for
    // reading.
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, readFramebuffer_);
    attach(surface, false);
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    bool complete = gl_.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    pixels->assign(static_cast<std::size_t>(surface->width()) * surface->height(), 0);
    if (complete) {
        gl_.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl_.glReadPixels(0, 0, static_cast<GLsizei>(surface->width()),
                         static_cast<GLsizei>(surface->height()), GL_BGRA,
                         GL_UNSIGNED_INT_8_8_8_8_REV, pixels->data());
    }
    // Both framebuffer bindings have moved away from the render target.
    targetDirty_ = true;
    return complete;
}

// Brings what GL has drawn back into the surface's own bytes, turned into its format. If the read
// fails the bytes stay untouched.
HRESULT GlDevice8::fetchSurface(Direct3DSurface8* surface) {
    if (!current()) {
        return D3DERR_DEVICELOST;
    }
    std::vector<std::uint32_t> pixels;
    if (!readColour(surface, &pixels)) {
        return D3DERR_INVALIDCALL;
    }
    d3d_surface_write(surface->format(), surface->bytes(), surface->pitch(), surface->width(),
                      surface->height(), pixels.data());
    return D3D_OK;
}

// The way back from fetchSurface(): the surface's bytes are decoded to 32-bit words and handed to
// GL, into the texture level itself or else into the back buffer.
HRESULT GlDevice8::storeSurface(Direct3DSurface8* surface) {
    if (!current()) {
        return D3DERR_DEVICELOST;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(surface->width()) *
                                      surface->height());
    d3d_surface_read(surface->format(), surface->bytes(), surface->pitch(), surface->width(),
                     surface->height(), pixels.data());
    GLsizei w = static_cast<GLsizei>(surface->width());
    GLsizei h = static_cast<GLsizei>(surface->height());
    if (surface->kind() == Direct3DSurface8::LEVEL) {
        // Called for its effects: it makes the texture if need be and leaves it bound, so the
        // update below lands in a level that has storage.
        textureOf(surface->container());
        gl_.glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(surface->level()), 0, 0, w, h,
                            GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        return D3D_OK;
    }
    // The back buffer takes the pixels through a texture of their own.
    GLuint staging = 0;
    gl_.glGenTextures(1, &staging);
    gl_.glBindTexture(GL_TEXTURE_2D, staging);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     pixels.data());
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, staging,
                               0);
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
    gl_.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.glDeleteTextures(1, &staging);
    targetDirty_ = true;
    return D3D_OK;
}

// Fills the target with the screen as the user would see it, placing the last front frame where
// the window lies. Pixels outside the client area keep their old value, and without a valid front
// frame the target is left alone with D3D_OK. Rows are addressed as screenWidth times 4 bytes, so
// the target must hold 32-bit pixels with no padding.
HRESULT GlDevice8::frontAnswer(Direct3DSurface8* target) {
    if (!current()) {
        return D3DERR_DEVICELOST;
    }
    if (!frontValid_) {
        return D3D_OK;
    }
    const std::uint32_t width = presentParameters().backBufferWidth;
    const std::uint32_t height = presentParameters().backBufferHeight;
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, frontFramebuffer_);
    gl_.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl_.glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, frame.data());
    // The frame as the window shows it: over its client area, stretched to it.
    SDL_Window* window = win32_window_sdl(presentParameters().deviceWindow);
    // Without a window the frame lands unscaled in the top left corner; a full screen window also
    // keeps the origin.
    int left = 0;
    int top = 0;
    int clientWidth = static_cast<int>(width);
    int clientHeight = static_cast<int>(height);
    if (window != nullptr) {
        if (presentParameters().windowed != 0) {
            SDL_GetWindowPosition(window, &left, &top);
        }
        SDL_GL_GetDrawableSize(window, &clientWidth, &clientHeight);
    }
    std::uint8_t* bytes = target->bytes();
    const int screenWidth = static_cast<int>(target->width());
    const int screenHeight = static_cast<int>(target->height());
    // The loops cover the overlap of client area and screen. With top at -10 and a client height
    // of 600, y runs from 0 to 589.
    for (int y = std::max(0, top); y < std::min(screenHeight, top + clientHeight); ++y) {
        // Scales a client row to a frame row. In that example, y = 0 is client row 10, which for a
        // frame 480 high gives 10 * 480 / 600 = 8. The result stays below height because y - top
        // is below clientHeight, and a client height of zero gives no pass, hence no division by
        // it.
        std::uint32_t sy = static_cast<std::uint32_t>(static_cast<std::int64_t>(y - top) * height /
                                                      static_cast<std::uint32_t>(clientHeight));
        for (int x = std::max(0, left); x < std::min(screenWidth, left + clientWidth); ++x) {
            std::uint32_t sx =
                static_cast<std::uint32_t>(static_cast<std::int64_t>(x - left) * width /
                                           static_cast<std::uint32_t>(clientWidth));
            // Alpha is set to opaque whatever the frame held: 0x00123456 becomes 0xFF123456.
            std::uint32_t pixel = frame[static_cast<std::size_t>(sy) * width + sx] | 0xFF000000u;
            d3d_pixel_write(D3DFMT_A8R8G8B8,
                            bytes + (static_cast<std::size_t>(y) * screenWidth + x) * 4, pixel);
        }
    }
    return D3D_OK;
}

// Drops the GL copies of managed resources. The resources keep their bytes, so the next bufferOf()
// or textureOf() makes a new name and fills it again. freeObject() leaves objects_ unchanged,
// which keeps the loop's iterator valid.
void GlDevice8::discardManaged() {
    if (!current()) {
        return;
    }
    for (GlObject8* object : objects_) {
        if (object->managed()) {
            freeObject(object);
            object->filled = 0;
        }
    }
}
