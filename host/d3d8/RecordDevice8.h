#pragma once

#include "host/d3d8/Direct3DDevice8.h"

#include <atomic>

// The device of the record backend: draws nothing; its calls are logged by the
// device base and answered from d3d_record_answers. Buffers, textures and
// surfaces keep real bytes, so locks and copies work; render targets keep
// theirs in their bytes too, and the front buffer is opaque black.
class RecordDevice8 final : public Direct3DDevice8 {
public:
    RecordDevice8(Direct3D8* direct3d, std::uint32_t adapter, std::uint32_t behaviourFlags,
                  const D3dPresentParameters& parameters)
        : Direct3DDevice8(direct3d, adapter, behaviourFlags, parameters, true) {}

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
    HRESULT textureAnswer() override;
    HRESULT copyAnswer() override;

private:
    std::atomic<std::size_t> textureCalls_{0};
};
