/*
 * Keeps a table of OpenGL function pointers whose contents come from one macro list. The list is
 * expanded twice with different macros: here to declare a null pointer member per entry, and in
 * load to look each one up by its own name. Declaration and lookup therefore cannot drift apart.
 * An object starts with null pointers, so load has to run, with a GL context current, before a
 * member is called. The members carry the names of the GL functions themselves, so a call through
 * an object reads like a plain GL call.
 */
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

// The OpenGL entry points the GL backend uses, looked up through SDL for the
// context current at the time of loading (EGL or GLX alike).
struct GlFunctions {
// Each entry pairs a pointer type with a function name, and X is whatever macro the user of the
// list passes in. The name must be the exact GL name, because load turns it into the string it
// looks up. Types ending in an underscore are the aliases declared below the list; the others come
// from glext.h. To add a function, add a line here, and an alias as well if glext.h has no type
// for it. Every line but the last needs its closing backslash. The macro stays defined after the
// struct, since load expands it again.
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
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                                                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                                       \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                                                         \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                     \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                           \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                           \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                           \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                                 \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                         \
    X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f)                                                   \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                                 \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                               \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                       \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                     \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                         \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                               \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                       \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                           \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                             \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                     \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                           \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                             \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv)                                                           \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                                             \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                                           \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                                           \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                                               \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                                               \
    X(PFNGLDRAWARRAYSPROC_, glDrawArrays)                                                          \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex)                                   \
    X(PFNGLGENTEXTURESPROC_, glGenTextures)                                                        \
    X(PFNGLDELETETEXTURESPROC_, glDeleteTextures)                                                  \
    X(PFNGLBINDTEXTUREPROC_, glBindTexture)                                                        \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                     \
    X(PFNGLTEXIMAGE2DPROC_, glTexImage2D)                                                          \
    X(PFNGLTEXSUBIMAGE2DPROC_, glTexSubImage2D)                                                    \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)                                       \
    X(PFNGLTEXPARAMETERIPROC_, glTexParameteri)                                                    \
    X(PFNGLTEXPARAMETERIVPROC_, glTexParameteriv)                                                  \
    X(PFNGLDEPTHFUNCPROC_, glDepthFunc)                                                            \
    X(PFNGLCULLFACEPROC_, glCullFace)                                                              \
    X(PFNGLFRONTFACEPROC_, glFrontFace)                                                            \
    X(PFNGLFINISHPROC_, glFinish)                                                                  \
    X(PFNGLBLENDFUNCPROC_, glBlendFunc)                                                            \
    X(PFNGLBLENDEQUATIONPROC, glBlendEquation)                                                     \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                                         \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                                                   \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                                                         \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                                             \
    X(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf)                                             \
    X(PFNGLSAMPLERPARAMETERFVPROC, glSamplerParameterfv)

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
    using PFNGLDRAWARRAYSPROC_ = decltype(&::glDrawArrays);
    using PFNGLGENTEXTURESPROC_ = decltype(&::glGenTextures);
    using PFNGLDELETETEXTURESPROC_ = decltype(&::glDeleteTextures);
    using PFNGLBINDTEXTUREPROC_ = decltype(&::glBindTexture);
    using PFNGLTEXIMAGE2DPROC_ = decltype(&::glTexImage2D);
    using PFNGLTEXSUBIMAGE2DPROC_ = decltype(&::glTexSubImage2D);
    using PFNGLTEXPARAMETERIPROC_ = decltype(&::glTexParameteri);
    using PFNGLTEXPARAMETERIVPROC_ = decltype(&::glTexParameteriv);
    using PFNGLDEPTHFUNCPROC_ = decltype(&::glDepthFunc);
    using PFNGLCULLFACEPROC_ = decltype(&::glCullFace);
    using PFNGLFRONTFACEPROC_ = decltype(&::glFrontFace);
    using PFNGLFINISHPROC_ = decltype(&::glFinish);
    using PFNGLBLENDFUNCPROC_ = decltype(&::glBlendFunc);

// This expansion has to follow the aliases above, because the member types name them. The aliases
// take their type from the global declarations in gl.h through decltype, which does not evaluate
// its operand and so makes no call and needs no linked symbol. The leading :: in them matters too:
// it picks the global function and not the member of the same name declared here. The null
// initialiser lets load and its callers tell an entry point that was not found from one that was.
// For glClear the line becomes "PFNGLCLEARPROC_ glClear = nullptr;".
#define VARNOK_GL_MEMBER(type, name) type name = nullptr;
    VARNOK_GL_FUNCTIONS(VARNOK_GL_MEMBER)
#undef VARNOK_GL_MEMBER

    // Looks every entry point up for the current context. Result: true when
    // all were found.
    bool load();
};
