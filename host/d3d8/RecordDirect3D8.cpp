/*
 * Answers adapter, format and device questions from the scripted table that d3d_record_answers
 * returns; no graphics hardware is asked. The format questions share one helper that searches a
 * list of accepted formats, and arguments the script does not cover are ignored. Device creation
 * alone keeps state: a counter picks the scripted result for each call, and a success yields a
 * RecordDevice8.
 */
#include "host/d3d8/RecordDirect3D8.h"

#include "host/d3d8/D3dRecordAnswers.h"
#include "host/d3d8/RecordDevice8.h"

#include <algorithm>
#include <cstdio>

namespace {

// An empty list refuses every format.
HRESULT listed(const std::vector<D3dFormat>& formats, D3dFormat format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end() ? D3D_OK
                                                                              : D3DERR_NOTAVAILABLE;
}

} // namespace

std::uint32_t RecordDirect3D8::adapterCount() {
    return d3d_record_answers().adapterCount;
}

void RecordDirect3D8::identify(std::uint32_t adapter, D3dAdapterIdentifier8* identifier) {
    std::snprintf(identifier->driver, sizeof(identifier->driver), "record %u", adapter);
    std::snprintf(identifier->description, sizeof(identifier->description), "recording adapter %u",
                  adapter);
}

std::uint32_t RecordDirect3D8::modeCount(std::uint32_t) {
    return static_cast<std::uint32_t>(d3d_record_answers().modes.size());
}

// The index must be below modeCount, since operator[] does not check it.
D3dDisplayMode RecordDirect3D8::mode(std::uint32_t, std::uint32_t index) {
    return d3d_record_answers().modes[index];
}

HRESULT RecordDirect3D8::desktopMode(std::uint32_t, D3dDisplayMode* out) {
    const D3dRecordAnswers& answers = d3d_record_answers();
    // A scripted failure returns before the copy, so the caller's record stays as it was.
    if (d3d_failed(answers.desktopResult)) {
        return answers.desktopResult;
    }
    *out = answers.desktop;
    return D3D_OK;
}

HRESULT RecordDirect3D8::deviceTypeAnswer(D3dFormat, D3dFormat backBufferFormat, bool,
                                          const D3dDisplayMode&) {
    return listed(d3d_record_answers().deviceTypeFormats, backBufferFormat);
}

HRESULT RecordDirect3D8::formatAnswer(D3dFormat, std::uint32_t usage, D3dResourceType resourceType,
                                      D3dFormat checkFormat, const D3dDisplayMode&) {
    const D3dRecordAnswers& answers = d3d_record_answers();
    // Depth-stencil usage is tested first, so a usage with both bits set is looked up in
    // depthFormats alone.
    if ((usage & D3DUSAGE_DEPTHSTENCIL) != 0) {
        return listed(answers.depthFormats, checkFormat);
    }
    if ((usage & D3DUSAGE_RENDERTARGET) != 0) {
        return listed(answers.renderTargetFormats, checkFormat);
    }
    // Vertex and index buffers pass whatever format is asked about; no list covers them.
    if (resourceType == D3DRTYPE_VERTEXBUFFER || resourceType == D3DRTYPE_INDEXBUFFER) {
        return D3D_OK;
    }
    return listed(answers.textureFormats, checkFormat);
}

HRESULT RecordDirect3D8::depthMatchAnswer(D3dFormat, D3dFormat depthStencilFormat) {
    return listed(d3d_record_answers().depthFormats, depthStencilFormat);
}

void RecordDirect3D8::capsAnswer(std::uint32_t adapter, D3dCaps8* caps) {
    *caps = d3d_record_answers().caps;
    // Must follow the copy, which would otherwise put the scripted ordinal back.
    caps->adapterOrdinal = adapter;
}

HRESULT RecordDirect3D8::makeDevice(std::uint32_t adapter, std::uint32_t behaviourFlags,
                                    const D3dPresentParameters& parameters,
                                    Direct3DDevice8** device) {
    const D3dRecordAnswers& answers = d3d_record_answers();
    // Counts from 0 and counts failed calls too: with two entries in createDeviceResults, the
    // first two calls take them and the third gets createDeviceOtherwise.
    std::size_t call = createCalls_++;
    HRESULT result = call < answers.createDeviceResults.size() ? answers.createDeviceResults[call]
                                                               : answers.createDeviceOtherwise;
    if (d3d_failed(result)) {
        return result;
    }
    *device = new RecordDevice8(this, adapter, behaviourFlags, parameters);
    // Hands on the scripted success code itself, which need not be D3D_OK.
    return *device != nullptr ? result : D3DERR_OUTOFVIDEOMEMORY;
}
