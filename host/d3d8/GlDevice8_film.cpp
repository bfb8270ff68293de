/*
 * Puts one picture of 32-bit pixels over the whole back buffer by way of a short-lived texture.
 * The pixels are uploaded, the texture is hung on the shared read framebuffer, and a blit carries
 * it across. The blit leaves other framebuffers bound, so the target is marked dirty and
 * bindTarget() binds afresh before the next draw.
 */
#include "host/d3d8/GlDevice8.h"

// The picture goes into a texture of its own, which the read framebuffer
// copies into the back buffer, stretched over it; both run rows from the top.
// The scissor box does not cut the copy.
HRESULT GlDevice8::drawFilmFrame(const std::uint32_t* pixels, std::uint32_t width,
                                 std::uint32_t height) {
    if (!current()) {
        return D3DERR_DEVICELOST;
    }
    const auto w = static_cast<GLsizei>(width);
    const auto h = static_cast<GLsizei>(height);
    const auto targetWidth = static_cast<GLint>(presentParameters().backBufferWidth);
    const auto targetHeight = static_cast<GLint>(presentParameters().backBufferHeight);
    // Errors left by earlier calls are drained, so the check after the blit reports this method's
    // own.
    while (gl_.glGetError() != GL_NO_ERROR) {
    }
    GLboolean scissorOn = gl_.glIsEnabled(GL_SCISSOR_TEST);
    gl_.glDisable(GL_SCISSOR_TEST);
    GLuint staging = 0;
    gl_.glGenTextures(1, &staging);
    gl_.glBindTexture(GL_TEXTURE_2D, staging);
    gl_.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     pixels);
    gl_.glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    gl_.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, staging,
                               0);
    // This answer stands when the texture cannot be attached as a complete framebuffer.
    HRESULT result = D3DERR_OUTOFVIDEOMEMORY;
    if (gl_.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // Equal sizes copy pixel for pixel; a stretched picture is smoothed.
        const bool sameSize = w == targetWidth && h == targetHeight;
        gl_.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
        gl_.glBlitFramebuffer(0, 0, w, h, 0, 0, targetWidth, targetHeight, GL_COLOR_BUFFER_BIT,
                              sameSize ? GL_NEAREST : GL_LINEAR);
        result = gl_.glGetError() == GL_NO_ERROR ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    gl_.glDeleteTextures(1, &staging);
    targetDirty_ = true;
    if (scissorOn != GL_FALSE) {
        gl_.glEnable(GL_SCISSOR_TEST);
    }
    return result;
}
