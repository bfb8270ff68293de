#include "host/d3d8/GlDevice8.h"

#include <SDL.h>

namespace {

// The texture entry points a film frame needs beside the device's own.
struct FilmFunctions {
    decltype(&::glGenTextures) glGenTextures = nullptr;
    decltype(&::glDeleteTextures) glDeleteTextures = nullptr;
    decltype(&::glBindTexture) glBindTexture = nullptr;
    decltype(&::glTexParameteri) glTexParameteri = nullptr;
    decltype(&::glTexImage2D) glTexImage2D = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC glFramebufferTexture2D = nullptr;

    template <typename T>
    bool find(T* entry, const char* name) {
        *entry = reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
        return *entry != nullptr;
    }

    bool load() {
        return find(&glGenTextures, "glGenTextures") &&
               find(&glDeleteTextures, "glDeleteTextures") &&
               find(&glBindTexture, "glBindTexture") && find(&glTexParameteri, "glTexParameteri") &&
               find(&glTexImage2D, "glTexImage2D") &&
               find(&glFramebufferTexture2D, "glFramebufferTexture2D");
    }
};

} // namespace

// The picture goes into a texture of its own, which a framebuffer of its own
// reads into the back buffer, stretched and turned upright (texture rows run
// from the top, the back buffer's from the bottom). The bindings and state
// the drawing code relies on are put back.
HRESULT GlDevice8::drawFilmFrame(const std::uint32_t* pixels, std::uint32_t width,
                                 std::uint32_t height) {
    if (!current()) {
        return D3DERR_DEVICELOST;
    }
    FilmFunctions film;
    if (!film.load()) {
        return D3DERR_NOTAVAILABLE;
    }
    GLint texture2d = 0;
    GLint unpackAlignment = 4;
    GLint unpackRowLength = 0;
    GLint readFramebuffer = 0;
    GLint drawFramebuffer = 0;
    gl_.glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture2d);
    gl_.glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    gl_.glGetIntegerv(GL_UNPACK_ROW_LENGTH, &unpackRowLength);
    gl_.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    gl_.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    GLboolean scissorOn = gl_.glIsEnabled(GL_SCISSOR_TEST);
    while (gl_.glGetError() != GL_NO_ERROR) {
    }

    GLuint texture = 0;
    GLuint source = 0;
    film.glGenTextures(1, &texture);
    film.glBindTexture(GL_TEXTURE_2D, texture);
    film.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    film.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    film.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width),
                      static_cast<GLsizei>(height), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                      pixels);
    gl_.glGenFramebuffers(1, &source);
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    film.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                                0);
    HRESULT result = D3DERR_OUTOFVIDEOMEMORY;
    if (gl_.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        const D3dPresentParameters& parameters = presentParameters();
        const auto targetWidth = static_cast<GLint>(parameters.backBufferWidth);
        const auto targetHeight = static_cast<GLint>(parameters.backBufferHeight);
        const bool sameSize =
            static_cast<GLint>(width) == targetWidth && static_cast<GLint>(height) == targetHeight;
        gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        gl_.glDisable(GL_SCISSOR_TEST);
        gl_.glBlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0,
                              targetHeight, targetWidth, 0, GL_COLOR_BUFFER_BIT,
                              sameSize ? GL_NEAREST : GL_LINEAR);
        result = gl_.glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_NOTAVAILABLE;
    }

    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
    gl_.glDeleteFramebuffers(1, &source);
    film.glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture2d));
    film.glDeleteTextures(1, &texture);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    gl_.glPixelStorei(GL_UNPACK_ROW_LENGTH, unpackRowLength);
    if (scissorOn != GL_FALSE) {
        gl_.glEnable(GL_SCISSOR_TEST);
    }
    return result;
}
