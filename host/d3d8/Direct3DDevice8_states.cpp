// The device's vertex-pipeline state, streams and draws.
#include "host/d3d8/Direct3DBuffer8.h"
#include "host/d3d8/Direct3DDevice8.h"
#include "host/d3d8/Direct3DTexture8.h"
#include "host/d3d8/d3d8_draw_names.h"
#include "host/d3d8/d3d8_fvf.h"

namespace {

// What transform() answers for a state that was never set; being static, it can be returned by
// reference.
constexpr D3dMatrix identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// Lights beyond this index are refused: the table is kept by index.
constexpr std::uint32_t maxLightIndex = 0xFFFF;

// Accepts view, projection, the eight texture matrices (D3DTS_TEXTURE0 + 0 to + 7) and the world
// matrices up to D3DTS_WORLD3. Both setTransform and getTransform refuse other states, so the map
// holds no stray keys.
bool known_transform(D3dTransformState state) {
    return state == D3DTS_VIEW || state == D3DTS_PROJECTION ||
           (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + 8) ||
           (state >= D3DTS_WORLD && state <= D3DTS_WORLD3);
}

// The light lightEnable puts in a slot that setLight has not filled: white diffuse, shining along
// +z, with the remaining fields zero.
D3dLight8 default_light() {
    D3dLight8 light = {};
    light.type = D3DLIGHT_DIRECTIONAL;
    light.diffuse = {1, 1, 1, 0};
    light.direction = {0, 0, 1};
    return light;
}

} // namespace

// The reference is to the stored matrix or to the shared identity, so a later setTransform of a
// stored state shows through it. Copy the matrix if the old value is still needed.
const D3dMatrix& Direct3DDevice8::transform(D3dTransformState state) const {
    auto found = transforms_.find(state);
    return found != transforms_.end() ? found->second : identity;
}

HRESULT Direct3DDevice8::setTransform(D3dTransformState state, const D3dMatrix* matrix) {
    if (recording()) {
        // The text is made before the null check below, so d3d_matrix_text is handed null pointers
        // as well.
        log("SetTransform(" + d3d_transform_text(state) + ", " + d3d_matrix_text(matrix) + ")");
    }
    if (matrix == nullptr || !known_transform(state)) {
        return D3DERR_INVALIDCALL;
    }
    transforms_[state] = *matrix;
    // Setting D3DTS_WORLD leaves stateChanges_ alone, so that counter cannot tell a reader that
    // the world matrix moved. The other accepted states, D3DTS_WORLD3 among them, do raise it.
    if (state != D3DTS_WORLD) {
        ++stateChanges_;
    }
    return D3D_OK;
}

HRESULT Direct3DDevice8::getTransform(D3dTransformState state, D3dMatrix* matrix) {
    if (recording()) {
        log("GetTransform(" + d3d_transform_text(state) + ")");
    }
    // A known state that was never set is no error: the caller gets the identity from transform().
    if (matrix == nullptr || !known_transform(state)) {
        return D3DERR_INVALIDCALL;
    }
    *matrix = transform(state);
    return D3D_OK;
}

HRESULT Direct3DDevice8::setLight(std::uint32_t index, const D3dLight8* light) {
    if (recording()) {
        log("SetLight(" + std::to_string(index) + ", " + d3d_light_text(light) + ")");
    }
    if (light == nullptr || index > maxLightIndex || light->type < D3DLIGHT_POINT ||
        light->type > D3DLIGHT_DIRECTIONAL) {
        return D3DERR_INVALIDCALL;
    }
    // The slot is replaced as a whole below, so its enabled flag is carried over: a light switched
    // on by lightEnable(3, 1) stays on through setLight(3, ...). A new slot starts switched off.
    auto found = lights_.find(index);
    bool enabled = found != lights_.end() && found->second.enabled;
    lights_[index] = {*light, enabled};
    ++stateChanges_;
    return D3D_OK;
}

HRESULT Direct3DDevice8::getLight(std::uint32_t index, D3dLight8* light) {
    if (recording()) {
        log("GetLight(" + std::to_string(index) + ")");
    }
    // Uses find rather than the map's [] so that asking for an unknown light does not create one.
    auto found = lights_.find(index);
    if (light == nullptr || found == lights_.end()) {
        return D3DERR_INVALIDCALL;
    }
    *light = found->second.light;
    return D3D_OK;
}

HRESULT Direct3DDevice8::lightEnable(std::uint32_t index, int enable) {
    if (recording()) {
        log("LightEnable(" + std::to_string(index) + ", " + std::to_string(enable) + ")");
    }
    if (index > maxLightIndex) {
        return D3DERR_INVALIDCALL;
    }
    auto found = lights_.find(index);
    // An index without a light gets the default one, even when enable is 0. From then on getLight
    // and getLightEnable succeed for that index.
    if (found == lights_.end()) {
        found = lights_.emplace(index, D3dLightSlot{default_light(), false}).first;
    }
    // Any nonzero value switches the light on; getLightEnable answers it as 1, not as the value
    // passed in.
    found->second.enabled = enable != 0;
    ++stateChanges_;
    return D3D_OK;
}

HRESULT Direct3DDevice8::getLightEnable(std::uint32_t index, int* enable) {
    if (recording()) {
        log("GetLightEnable(" + std::to_string(index) + ")");
    }
    auto found = lights_.find(index);
    if (enable == nullptr || found == lights_.end()) {
        return D3DERR_INVALIDCALL;
    }
    *enable = found->second.enabled ? 1 : 0;
    return D3D_OK;
}

HRESULT Direct3DDevice8::setMaterial(const D3dMaterial8* material) {
    if (recording()) {
        log("SetMaterial(" + d3d_material_text(material) + ")");
    }
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    material_ = *material;
    ++stateChanges_;
    return D3D_OK;
}

HRESULT Direct3DDevice8::getMaterial(D3dMaterial8* material) {
    if (recording()) {
        log("GetMaterial()");
    }
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *material = material_;
    return D3D_OK;
}

HRESULT Direct3DDevice8::setRenderState(D3dRenderState state, std::uint32_t value) {
    if (recording()) {
        log("SetRenderState(" + d3d_render_state_text(state) + ", " + std::to_string(value) + ")");
    }
    // The state is used directly as an array index, so this bound keeps the write inside
    // renderStates_. The value itself is stored unchecked, and the counter rises even when it
    // equals the old one.
    if (state >= D3D_RENDER_STATE_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    renderStates_[state] = value;
    ++stateChanges_;
    return D3D_OK;
}

HRESULT Direct3DDevice8::getRenderState(D3dRenderState state, std::uint32_t* value) {
    if (recording()) {
        log("GetRenderState(" + d3d_render_state_text(state) + ")");
    }
    if (value == nullptr || state >= D3D_RENDER_STATE_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    *value = renderStates_[state];
    return D3D_OK;
}

HRESULT Direct3DDevice8::setTextureStageState(std::uint32_t stage, D3dTextureStageState state,
                                              std::uint32_t value) {
    if (recording()) {
        log("SetTextureStageState(" + std::to_string(stage) + ", " + d3d_stage_state_text(state) +
            ", " + std::to_string(value) + ")");
    }
    // Stage and state index a two-dimensional table, so each needs its own bound;
    // getTextureStageState repeats the pair.
    if (stage >= D3D_STAGE_COUNT || state >= D3D_STAGE_STATE_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    stageStates_[stage][state] = value;
    ++stateChanges_;
    return D3D_OK;
}

HRESULT Direct3DDevice8::getTextureStageState(std::uint32_t stage, D3dTextureStageState state,
                                              std::uint32_t* value) {
    if (recording()) {
        log("GetTextureStageState(" + std::to_string(stage) + ", " + d3d_stage_state_text(state) +
            ")");
    }
    if (value == nullptr || stage >= D3D_STAGE_COUNT || state >= D3D_STAGE_STATE_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    *value = stageStates_[stage][state];
    return D3D_OK;
}

// Stores the vertex format without checking it. 0 is accepted here, but the draws refuse to run
// while fvf_ is 0. Like setStreamSource and setIndices, this does not raise stateChanges_.
HRESULT Direct3DDevice8::setVertexShader(std::uint32_t fvf) {
    if (recording()) {
        log("SetVertexShader(" + d3d_fvf_text(fvf) + ")");
    }
    fvf_ = fvf;
    return D3D_OK;
}

HRESULT Direct3DDevice8::getVertexShader(std::uint32_t* fvf) {
    if (recording()) {
        log("GetVertexShader()");
    }
    if (fvf == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *fvf = fvf_;
    return D3D_OK;
}

HRESULT Direct3DDevice8::setStreamSource(std::uint32_t stream, Direct3DVertexBuffer8* buffer,
                                         std::uint32_t stride) {
    if (recording()) {
        log("SetStreamSource(" + std::to_string(stream) + ", " +
            (buffer != nullptr ? buffer->name() : std::string("null")) + ", " +
            std::to_string(stride) + ")");
    }
    // Only stream 0 exists. A bound buffer needs a nonzero stride because the draws divide the
    // buffer's length by it; a null buffer unbinds and may come with any stride.
    if (stream != 0 || (buffer != nullptr && stride == 0)) {
        return D3DERR_INVALIDCALL;
    }
    // The new buffer is held before the old one is dropped. If the same buffer is bound again and
    // the device has its last reference, the count goes 1, 2, 1; in the other order it would reach
    // 0 and the buffer would be deleted while being bound.
    if (buffer != nullptr) {
        buffer->hold();
    }
    if (stream_ != nullptr) {
        stream_->drop();
    }
    stream_ = buffer;
    // Unbinding resets the stride too, so stream_ and streamStride_ are set or empty together.
    streamStride_ = buffer != nullptr ? stride : 0;
    return D3D_OK;
}

HRESULT Direct3DDevice8::setIndices(Direct3DIndexBuffer8* buffer, std::uint32_t baseVertexIndex) {
    if (recording()) {
        log("SetIndices(" + (buffer != nullptr ? buffer->name() : std::string("null")) + ", " +
            std::to_string(baseVertexIndex) + ")");
    }
    // Hold before drop, for the same reason as in setStreamSource: the buffer may be the one
    // already bound.
    if (buffer != nullptr) {
        buffer->hold();
    }
    if (indices_ != nullptr) {
        indices_->drop();
    }
    indices_ = buffer;
    // Kept with the indices and added to the vertex range by drawIndexedPrimitive; drawPrimitive
    // does not use it.
    baseVertexIndex_ = baseVertexIndex;
    return D3D_OK;
}

HRESULT Direct3DDevice8::drawPrimitive(D3dPrimitiveType type, std::uint32_t startVertex,
                                       std::uint32_t primitiveCount) {
    if (recording()) {
        log("DrawPrimitive(" + d3d_primitive_text(type) + ", " + std::to_string(startVertex) +
            ", " + std::to_string(primitiveCount) + ")");
    }
    std::uint32_t count = d3d_primitive_elements(type, primitiveCount);
    // The null test must come before the division, as the stride is 0 while no stream is bound.
    // The division counts whole vertices: 100 bytes at stride 32 hold 3, so start 0 with count 3
    // passes and start 1 is refused. The sum is made in 64 bits, because a start near the 32-bit
    // limit would otherwise wrap to a small number and pass.
    if (!inScene_ || stream_ == nullptr || fvf_ == 0 || count == 0 ||
        std::uint64_t{startVertex} + count > stream_->length() / streamStride_) {
        return D3DERR_INVALIDCALL;
    }
    return drawAnswer({type, false, startVertex, count, 0, 0, 0});
}

HRESULT Direct3DDevice8::drawIndexedPrimitive(D3dPrimitiveType type, std::uint32_t minIndex,
                                              std::uint32_t numVertices, std::uint32_t startIndex,
                                              std::uint32_t primitiveCount) {
    if (recording()) {
        log("DrawIndexedPrimitive(" + d3d_primitive_text(type) + ", " + std::to_string(minIndex) +
            ", " + std::to_string(numVertices) + ", " + std::to_string(startIndex) + ", " +
            std::to_string(primitiveCount) + ")");
    }
    std::uint32_t count = d3d_primitive_elements(type, primitiveCount);
    if (!inScene_ || stream_ == nullptr || indices_ == nullptr || fvf_ == 0 || count == 0) {
        return D3DERR_INVALIDCALL;
    }
    // Indices take 4 bytes in D3DFMT_INDEX32 and 2 otherwise, so a 12-byte buffer holds 3 or 6 of
    // them.
    std::uint32_t indexSize = indices_->format() == D3DFMT_INDEX32 ? 4 : 2;
    std::uint64_t vertices = stream_->length() / streamStride_;
    // Two ranges must fit: the indices read from startIndex on, and the vertices the caller says
    // they reach. With base 10, minIndex 5 and numVertices 20 the stream needs 35 vertices. Each
    // sum starts from a 64-bit value, so none of the additions wraps.
    if (std::uint64_t{startIndex} + count > indices_->length() / indexSize ||
        std::uint64_t{baseVertexIndex_} + minIndex + numVertices > vertices) {
        return D3DERR_INVALIDCALL;
    }
    // Here the start and count are in indices, not vertices as in drawPrimitive; the second field,
    // true, marks the difference.
    return drawAnswer({type, true, startIndex, count, static_cast<std::int32_t>(baseVertexIndex_),
                       minIndex, numVertices});
}
