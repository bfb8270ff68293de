#pragma once

// Camera-view tests: the resource engine with the types' own classes, the
// render system started on the record backend (its resource services in
// place), camera types and camera render instances made at run time, and a
// driver that records the slots the views call.

#include "host/win32/win32_window.h"
#include "render/CameraView.h"
#include "render/RenderSystem.h"
#include "render/d3d8/DrawBatch.h"
#include "render/d3d8/IndexBuffer.h"
#include "render/d3d8/MaterialState.h"
#include "render/rnd_settings.h"
#include "resources/CameraTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/res_create.h"
#include "resources/world_frame_counter.h"
#include "tests/render/RenderTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

// One drawing call of the scene code: its slot, the index or pass, the
// batch, the matrices in force and the numbers handed over.
struct SceneCall {
    std::string name;
    int index = 0;
    const DrawBatch* batch = nullptr;
    Matrix4 matrix = {};
    Matrix4 second = {};
    const void* buffer = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    std::string text;
    std::vector<std::uint16_t> indices;
    float colour[4] = {};
};

// The driver slots a camera view and its viewport call, recorded by name
// before the driver's own work; the drawing slots go to draws.
class SlotRecordingDriver : public RenderDriver {
public:
    void setWorldMatrix(const Matrix4& matrix) override {
        worldNow = matrix;
        draw("setWorldMatrix");
        RenderDriver::setWorldMatrix(matrix);
    }
    // The triangle count goes to index; a batch over the views' shared index
    // buffer also keeps the indices it draws.
    void drawSubset(DrawBatch* batch) override {
        SceneCall& call = draw("drawSubset");
        call.batch = batch;
        call.index = batch->triangleCount;
        call.buffer = batch->indices;
        void* locked = nullptr;
        if (batch->indices != nullptr && batch->indices == CameraView::sortIndices &&
            batch->indices->lock(0, 0, &locked, 0)) {
            const auto* indices = static_cast<const std::uint16_t*>(locked);
            call.indices.assign(indices, indices + 3 * batch->triangleCount);
            batch->indices->unlock();
        }
        RenderDriver::drawSubset(batch);
    }
    // The material's first colour is kept as the pass begins.
    void beginMaterialPass(int pass, DrawBatch* batch) override {
        SceneCall& call = draw("beginMaterialPass");
        call.index = pass;
        call.batch = batch;
        if (batch != nullptr && batch->material != nullptr) {
            std::copy(batch->material->diffuse, batch->material->diffuse + 4, call.colour);
        }
        RenderDriver::beginMaterialPass(pass, batch);
    }
    void endMaterialPass(int pass, DrawBatch* batch) override {
        SceneCall& call = draw("endMaterialPass");
        call.index = pass;
        call.batch = batch;
        RenderDriver::endMaterialPass(pass, batch);
    }
    int materialPassCount(DrawBatch* batch) override {
        return passes > 0 ? passes : RenderDriver::materialPassCount(batch);
    }
    void setBlendMatrices2(DrawBatch* batch, const Matrix4& m0, const Matrix4& m1) override {
        SceneCall& call = draw("setBlendMatrices2");
        call.matrix = m0;
        call.second = m1;
        RenderDriver::setBlendMatrices2(batch, m0, m1);
    }
    void setBlendMatrices3(DrawBatch* batch, const Matrix4& m0, const Matrix4& m1,
                           const Matrix4& m2) override {
        SceneCall& call = draw("setBlendMatrices3");
        call.matrix = m0;
        call.second = m1;
        RenderDriver::setBlendMatrices3(batch, m0, m1, m2);
    }
    void resetBlending(DrawBatch* batch, int matrixCount) override {
        draw("resetBlending").index = matrixCount;
        RenderDriver::resetBlending(batch, matrixCount);
    }
    // Text and particles are recorded only: the scene tests hand them
    // geometry of other formats.
    void setFont(DrawBatch* batch) override { draw("setFont").buffer = batch->vertices; }
    void flushText() override { draw("flushText"); }
    void drawTextNormalised(const char* text, float x, float y, std::uint32_t colour,
                            float spacing) override {
        (void)colour;
        (void)spacing;
        SceneCall& call = draw("drawTextNormalised");
        call.text = text;
        call.x = x;
        call.y = y;
    }
    void drawParticles(VertexBuffer* source, int count, MaterialState* material, float width,
                       float height, int options, float angle) override {
        (void)source;
        (void)material;
        (void)width;
        (void)height;
        (void)options;
        (void)angle;
        SceneCall& call = draw("drawParticles");
        call.index = count;
        call.matrix = worldNow;
    }

    void beginBackground() override {
        slots.push_back("beginBackground");
        RenderDriver::beginBackground();
    }
    void endBackground() override {
        slots.push_back("endBackground");
        RenderDriver::endBackground();
    }
    void enableAlphaBlend() override {
        slots.push_back("enableAlphaBlend");
        RenderDriver::enableAlphaBlend();
    }
    void disableAlphaBlend() override {
        slots.push_back("disableAlphaBlend");
        RenderDriver::disableAlphaBlend();
    }
    void clear(bool target, bool depth, std::uint32_t colour) override {
        slots.push_back("clear");
        RenderDriver::clear(target, depth, colour);
    }
    void setFog(const RenderDriverFog& fog) override {
        slots.push_back("setFog");
        lastFog = fog;
        RenderDriver::setFog(fog);
    }
    void setViewport(const RenderRect& rect) override {
        slots.push_back("setViewport");
        RenderDriver::setViewport(rect);
    }
    void setFarPlane(float distance) override {
        slots.push_back("setFarPlane");
        RenderDriver::setFarPlane(distance);
    }
    void setNearPlane(float distance) override {
        slots.push_back("setNearPlane");
        RenderDriver::setNearPlane(distance);
    }
    void setPerspective(float fieldOfView, float aspect) override {
        slots.push_back("setPerspective");
        RenderDriver::setPerspective(fieldOfView, aspect);
    }
    void buildPerspective(Matrix4* out, float fieldOfView, float aspect, float nearPlane,
                          float farPlane) override {
        slots.push_back("buildPerspective");
        RenderDriver::buildPerspective(out, fieldOfView, aspect, nearPlane, farPlane);
    }
    void setViewMatrix(const Matrix4& view, const Matrix4* inverse) override {
        slots.push_back("setViewMatrix");
        RenderDriver::setViewMatrix(view, inverse);
    }
    void setLight(int index, const D3dLight8* light) override {
        slots.push_back("setLight");
        draw("setLight").index = index;
        lights.push_back(*light);
        RenderDriver::setLight(index, light);
    }
    void enableLight(int index, int on) override {
        slots.push_back("enableLight");
        draw(on != 0 ? "enableLight" : "disableLight").index = index;
        RenderDriver::enableLight(index, on);
    }

    // The shadow slots: the projection's texture and numbers, each caster
    // draw with its offset (x, y, and z in second.m[0][0]) and first flag.
    void setupShadowProjection(DeviceTexture* texture, float dx, float dy, float dz, float px,
                               float py, float pz, float extent) override {
        SceneCall& call = draw("setupShadowProjection");
        call.buffer = texture;
        call.second.m[0][0] = dx;
        call.second.m[0][1] = dy;
        call.second.m[0][2] = dz;
        call.second.m[1][0] = px;
        call.second.m[1][1] = py;
        call.second.m[1][2] = pz;
        call.x = extent;
        RenderDriver::setupShadowProjection(texture, dx, dy, dz, px, py, pz, extent);
    }
    void beginShadowRender() override {
        draw("beginShadowRender");
        RenderDriver::beginShadowRender();
    }
    void endShadowRender() override {
        draw("endShadowRender");
        RenderDriver::endShadowRender();
    }
    void drawShadowCaster(DrawBatch* batch, float x, float y, float z, int clearFirst) override {
        SceneCall& call = draw("drawShadowCaster");
        call.batch = batch;
        call.index = clearFirst;
        call.x = x;
        call.y = y;
        call.second.m[0][0] = z;
        RenderDriver::drawShadowCaster(batch, x, y, z, clearFirst);
    }

    // The drawing calls of one name.
    std::vector<SceneCall> named(const std::string& name) const {
        std::vector<SceneCall> out;
        for (const SceneCall& call : draws) {
            if (call.name == name) {
                out.push_back(call);
            }
        }
        return out;
    }
    // The names of the drawing calls in order.
    std::vector<std::string> drawNames() const {
        std::vector<std::string> out;
        for (const SceneCall& call : draws) {
            out.push_back(call.name);
        }
        return out;
    }

    std::vector<std::string> slots;
    std::vector<SceneCall> draws;
    std::vector<D3dLight8> lights;
    RenderDriverFog lastFog = {};
    int passes = 0; // a pass count of its own when above 0

private:
    SceneCall& draw(const char* name) {
        draws.push_back(SceneCall{});
        draws.back().name = name;
        draws.back().matrix = worldNow;
        return draws.back();
    }
    Matrix4 worldNow = {};
};

class CameraViewTest : public testing::Test {
protected:
    void SetUp() override {
        savedServices = res_services;
        world_frame_counter = 1;
        res_engine.init();
        rnd_shadows = shadowsAtStart;
        rnd_shadow_size = 512;
        standardFactory = rnd_driver_factory;
        rnd_driver_factory = [] { return static_cast<RenderDriver*>(new SlotRecordingDriver()); };
        if (glBackend) {
            setenv("VARNOK_D3D", "gl", 1);
        } else {
            rnd_test_use_record();
        }
        ASSERT_TRUE(rnd_system.startup(screenWidth, screenHeight, glBackend ? 32 : 16, 1));
        root.bind(res_engine.root());
    }
    void TearDown() override {
        closeWindow();
        rnd_system.shutdown();
        // Every view went with its viewport, and the shared buffer with them.
        EXPECT_EQ(CameraView::liveViews, 0);
        EXPECT_EQ(CameraView::sortIndices, nullptr);
        root.release();
        res_engine.deinit();
        rnd_driver_factory = standardFactory;
        res_services = savedServices;
    }

    // The render system's window goes before its shutdown: one at a time.
    static void closeWindow() {
        if (rnd_system.driver() != nullptr) {
            win32_destroy_window(rnd_system.driver()->window());
        }
    }

    static SlotRecordingDriver* driver() {
        return static_cast<SlotRecordingDriver*>(rnd_system.driver());
    }

    // A loaded camera type with these values; the others as made.
    Resource* cameraType(float aov, float aspect, float nearPlane = 1.0f, float farPlane = 100.0f) {
        Resource* record = res_create_camera_type(root, 1.0f, aov, 1.0f, 10.0f, 0.2f, 2.0f, 0);
        CameraTypeData& data = static_cast<CameraTypeResource*>(record)->data;
        data.aspect = aspect;
        data.nearPlane = nearPlane;
        data.farPlane = farPlane;
        return record;
    }
    static CameraTypeData& typeData(Resource* type) {
        return static_cast<CameraTypeResource*>(type)->data;
    }

    // A loaded render instance of type with one bone placed at placement.
    Resource* instanceOf(Resource* type, const Matrix4& placement) {
        ResourceRef handle;
        handle.bind(type);
        std::uint32_t ids[1] = {0};
        Resource* record = res_create_render_instance(root, handle, nullptr, 1, ids);
        static_cast<RenderInstanceResource*>(record)->data.firstBone()->world = placement;
        return record;
    }
    static RenderInstanceData& instanceData(Resource* instance) {
        return static_cast<RenderInstanceResource*>(instance)->data;
    }

    // An active viewport resource of the given rectangle and its renderer
    // viewport.
    RenderViewport* viewport(float left, float top, float width, float height,
                             ResourceRef* handle = nullptr) {
        Resource* record = res_create_viewport(0, 0, left, top, width, height);
        ResourceRef made;
        made.bind(record);
        rnd_system.activateViewport(made, -1);
        if (handle != nullptr) {
            handle->assign(made);
        }
        return rnd_system.findViewport(made);
    }
    static CameraView* activeView(RenderViewport* target, Resource* camera, int order = 0) {
        ResourceRef handle;
        handle.bind(camera);
        if (target->findOrCreateView(handle) == nullptr) {
            return nullptr;
        }
        return target->activateView(handle, order);
    }

    // A placement: turned by yaw about y, then by pitch about x, at p
    // (render units).
    static Matrix4 placement(float yaw, float pitch, float px, float py, float pz);

    ResourceRef root;
    // Set before SetUp: the device on Mesa's OpenGL in place of the record
    // backend, and the screen size.
    bool glBackend = false;
    int shadowsAtStart = 0; // "shadows" while the render system starts
    int screenWidth = 640;
    int screenHeight = 480;

private:
    ResourceServices savedServices = {};
    RenderDriver* (*standardFactory)() = nullptr;
};

inline Matrix4 CameraViewTest::placement(float yaw, float pitch, float px, float py, float pz) {
    float cy = std::cos(yaw);
    float sy = std::sin(yaw);
    float cp = std::cos(pitch);
    float sp = std::sin(pitch);
    // Rows are the camera's axes in the world: pitch first, then yaw.
    Matrix4 m = {};
    m.m[0][0] = cy;
    m.m[0][2] = -sy;
    m.m[1][0] = sy * sp;
    m.m[1][1] = cp;
    m.m[1][2] = cy * sp;
    m.m[2][0] = sy * cp;
    m.m[2][1] = -sp;
    m.m[2][2] = cy * cp;
    m.m[3][0] = px;
    m.m[3][1] = py;
    m.m[3][2] = pz;
    m.m[3][3] = 1.0f;
    return m;
}
