/*
 * Declares the scripted Direct3D object, which overrides the base's answer hooks so that adapters,
 * modes, formats and new devices come from a prepared table.
 */
#pragma once

#include "host/d3d8/Direct3D8.h"

// The Direct3D object of the record backend: answers from d3d_record_answers,
// every call in the record log.
class RecordDirect3D8 final : public Direct3D8 {
public:
    RecordDirect3D8() : Direct3D8(true) {}

protected:
    std::uint32_t adapterCount() override;
    void identify(std::uint32_t adapter, D3dAdapterIdentifier8* identifier) override;
    std::uint32_t modeCount(std::uint32_t adapter) override;
    D3dDisplayMode mode(std::uint32_t adapter, std::uint32_t index) override;
    HRESULT desktopMode(std::uint32_t adapter, D3dDisplayMode* out) override;
    HRESULT deviceTypeAnswer(D3dFormat displayFormat, D3dFormat backBufferFormat, bool windowed,
                             const D3dDisplayMode& desktop) override;
    HRESULT formatAnswer(D3dFormat adapterFormat, std::uint32_t usage, D3dResourceType resourceType,
                         D3dFormat checkFormat, const D3dDisplayMode& desktop) override;
    HRESULT depthMatchAnswer(D3dFormat renderTargetFormat, D3dFormat depthStencilFormat) override;
    void capsAnswer(std::uint32_t adapter, D3dCaps8* caps) override;
    HRESULT makeDevice(std::uint32_t adapter, std::uint32_t behaviourFlags,
                       const D3dPresentParameters& parameters, Direct3DDevice8** device) override;

private:
    // The number of makeDevice calls so far, used as the index into the scripted creation results.
    // It belongs to the object, so a second RecordDirect3D8 starts the script again from its first
    // entry. It is not atomic, so calls must not overlap.
    std::size_t createCalls_ = 0;
};
