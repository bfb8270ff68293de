#pragma once

#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/GlProgramCache.h"
#include "host/d3d8/d3d8_fvf.h"
#include "host/d3d8/d3d8_gl_functions.h"

#include <set>

class Direct3DBuffer8;
class Direct3DResource8;
class GlObject8;

// The device of the GL backend. It owns one OpenGL 3.3 core context on the
// device window and draws into its own back buffer (a framebuffer object with
// colour and depth renderbuffers of the back buffer's size and formats), rows
// from the top; Present copies that buffer into a front copy and, flipped,
// over the window's client area, and swaps. The back buffer keeps the last
// frame, which is what the read-back gives.
//
// Direct3D's conventions hold on GL: clip depth 0..w becomes -w..w, so the
// viewport's depth range is MinZ to MaxZ as given; pixel centres lie at
// integers; every framebuffer is drawn rows from the top (clip y negated and
// the winding of culling flipped with it), so render targets sample upright
// and locks, read-back and screenshots agree. The fixed-function pipeline is a
// program made from the vertex format, the vertex states, the eight texture
// stages (or the pixel shader), the fog and the alpha test (GlProgramCache);
// a stage without a texture reads opaque white. Each stage's filtering and
// addressing is a GL sampler object; blending and colour writes are GL's own.
// DITHERENABLE and SOFTWAREVERTEXPROCESSING are kept and change no pixel.
//
// Buffers and textures become GL objects at their first draw after a change,
// render targets and depth surfaces at their first use as such.
class GlDevice8 final : public Direct3DDevice8 {
public:
    GlDevice8(Direct3D8* direct3d, std::uint32_t adapter, std::uint32_t behaviourFlags,
              const D3dPresentParameters& parameters)
        : Direct3DDevice8(direct3d, adapter, behaviourFlags, parameters, false) {}
    ~GlDevice8() override;

    // Makes the context and the back buffer. D3DERR_NOTAVAILABLE when OpenGL
    // cannot run on the window, D3DERR_OUTOFVIDEOMEMORY when the buffers fail.
    HRESULT start();

    // The programs the cache made so far.
    int programCount() const { return programs_.size(); }
    // Whether DXT textures go to GL compressed (else through our decoder).
    bool compressedTextures() const { return s3tc_; }

    // For GlObject8: makes the context current and frees the name, or
    // forgets the object.
    void freeObject(GlObject8* object);
    void forgetObject(GlObject8* object) { objects_.erase(object); }

protected:
    HRESULT lostAnswer() override;
    HRESULT clearRects(const std::vector<D3dRect>& rects, std::uint32_t flags, std::uint32_t color,
                       float z, std::uint32_t stencil) override;
    HRESULT applyViewport(const D3dViewport8& viewport) override;
    HRESULT showFrame() override;
    HRESULT remake(const D3dPresentParameters& parameters) override;
    HRESULT readPixels(D3dFrame* frame) override;
    HRESULT drawAnswer(const D3dDraw& draw) override;
    HRESULT fetchSurface(Direct3DSurface8* surface) override;
    HRESULT storeSurface(Direct3DSurface8* surface) override;
    HRESULT frontAnswer(Direct3DSurface8* target) override;
    void discardManaged() override;
    void targetChanged() override { targetDirty_ = true; }
    HRESULT drawFilmFrame(const std::uint32_t* pixels, std::uint32_t width,
                          std::uint32_t height) override;

private:
    // Makes the context current when its window still exists.
    bool current();
    HRESULT fitWindow(const D3dPresentParameters& parameters);
    HRESULT makeBuffers(const D3dPresentParameters& parameters);
    void freeBuffers();

    GlObject8* objectOf(Direct3DResource8* resource, int kind, bool managed);
    GLuint bufferOf(Direct3DBuffer8* buffer, GLenum target);
    GLuint textureOf(Direct3DBaseTexture8* texture);
    // The framebuffer of the bound render target and depth surface, bound
    // for drawing; false when it cannot be made.
    bool bindTarget();
    // Attaches a surface to the bound draw framebuffer: colour, or depth.
    void attach(Direct3DSurface8* surface, bool depth);
    // A resident colour surface's pixels, rows from the top, 0xAARRGGBB.
    bool readColour(Direct3DSurface8* surface, std::vector<std::uint32_t>* pixels);
    void setUniforms(GlProgram& program, const GlProgramKey& key);
    void applyDrawStates();
    // Binds the texture and sampler of each stage the program samples.
    void bindStages(const GlProgramKey& key);
    void applySampler(std::uint32_t stage);
    void setAttributes(const D3dFvfLayout& layout, std::uint32_t stride);
    // The program of the vertex format and the stored states.
    GlProgramKey programKey(const D3dFvfLayout& layout);
    // The enabled lights in index order, as many as a program takes.
    std::vector<const D3dLight8*> enabledLights() const;

    void* context_ = nullptr;
    GlFunctions gl_;
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
    GLuint depth_ = 0;
    GLuint frontFramebuffer_ = 0;
    GLuint front_ = 0;
    GLuint targetFramebuffer_ = 0;
    GLuint readFramebuffer_ = 0;
    GLuint vertexArray_ = 0;
    GLuint white_ = 0;
    GLuint samplers_[8] = {};
    bool targetDirty_ = true;
    bool s3tc_ = false;
    bool frontValid_ = false;
    GlProgramCache programs_;
    // What the last draw set up, so that a draw like it sets up only what
    // changed: the program, the vertex attributes (buffer, format, stride)
    // and the depth and cull states.
    struct DrawSetup {
        GLuint program = 0;
        GLuint buffer = 0;
        std::uint32_t fvf = 0;
        std::uint32_t stride = 0;
        std::uint64_t states = 0;
        GlProgramKey key;
        std::uint64_t keyChanges = 0;
        std::uint32_t keyFvf = 0;
        GLuint framebuffer = 0;
        // What each stage's sampler was last given.
        struct Sampler {
            std::uint32_t state[7];
            bool set;
        } samplers[8] = {};
    } last_;
    std::set<GlObject8*> objects_;
};
