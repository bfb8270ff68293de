#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// The OpenGL entry points the GL backend uses, looked up through SDL for the
// context current at the time of loading (EGL or GLX alike).
struct GlFunctions {
#define VARNOK_GL_FUNCTIONS(X)                                                                     \
    X(PFNGLCLEARCOLORPROC_, glClearColor)                                                          \
    X(PFNGLCLEARDEPTHPROC_, glClearDepth)                                                          \
    X(PFNGLCLEARSTENCILPROC_, glClearStencil)                                                      \
    X(PFNGLCLEARPROC_, glClear)                                                                    \
    X(PFNGLENABLEPROC_, glEnable)                                                                  \
    X(PFNGLDISABLEPROC_, glDisable)                                                                \
    X(PFNGLISENABLEDPROC_, glIsEnabled)                                                            \
    X(PFNGLSCISSORPROC_, glScissor)                                                                \
    X(PFNGLVIEWPORTPROC_, glViewport)                                                              \
    X(PFNGLDEPTHRANGEPROC_, glDepthRange)                                                          \
    X(PFNGLCOLORMASKPROC_, glColorMask)                                                            \
    X(PFNGLDEPTHMASKPROC_, glDepthMask)                                                            \
    X(PFNGLSTENCILMASKPROC_, glStencilMask)                                                        \
    X(PFNGLGETBOOLEANVPROC_, glGetBooleanv)                                                        \
    X(PFNGLGETINTEGERVPROC_, glGetIntegerv)                                                        \
    X(PFNGLGETSTRINGPROC_, glGetString)                                                            \
    X(PFNGLGETERRORPROC_, glGetError)                                                              \
    X(PFNGLREADPIXELSPROC_, glReadPixels)                                                          \
    X(PFNGLPIXELSTOREIPROC_, glPixelStorei)                                                        \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                                           \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                                 \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                 \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                   \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                                               \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                                         \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                                               \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                                         \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)

    using PFNGLCLEARCOLORPROC_ = decltype(&::glClearColor);
    using PFNGLCLEARDEPTHPROC_ = decltype(&::glClearDepth);
    using PFNGLCLEARSTENCILPROC_ = decltype(&::glClearStencil);
    using PFNGLCLEARPROC_ = decltype(&::glClear);
    using PFNGLENABLEPROC_ = decltype(&::glEnable);
    using PFNGLDISABLEPROC_ = decltype(&::glDisable);
    using PFNGLISENABLEDPROC_ = decltype(&::glIsEnabled);
    using PFNGLSCISSORPROC_ = decltype(&::glScissor);
    using PFNGLVIEWPORTPROC_ = decltype(&::glViewport);
    using PFNGLDEPTHRANGEPROC_ = decltype(&::glDepthRange);
    using PFNGLCOLORMASKPROC_ = decltype(&::glColorMask);
    using PFNGLDEPTHMASKPROC_ = decltype(&::glDepthMask);
    using PFNGLSTENCILMASKPROC_ = decltype(&::glStencilMask);
    using PFNGLGETBOOLEANVPROC_ = decltype(&::glGetBooleanv);
    using PFNGLGETINTEGERVPROC_ = decltype(&::glGetIntegerv);
    using PFNGLGETSTRINGPROC_ = decltype(&::glGetString);
    using PFNGLGETERRORPROC_ = decltype(&::glGetError);
    using PFNGLREADPIXELSPROC_ = decltype(&::glReadPixels);
    using PFNGLPIXELSTOREIPROC_ = decltype(&::glPixelStorei);

#define VARNOK_GL_MEMBER(type, name) type name = nullptr;
    VARNOK_GL_FUNCTIONS(VARNOK_GL_MEMBER)
#undef VARNOK_GL_MEMBER

    // Looks every entry point up for the current context. Result: true when
    // all were found.
    bool load();
};
