#pragma once

// A render driver that records the calls the scene code makes of it (world
// matrices, decals drawn into textures and projected onto meshes) on top of
// the standard driver's work. Tests make it the driver with
// RecordingDriver::install before RenderSystem::startup.

#include "render/MeshSection.h"
#include "render/d3d8/DeviceTexture.h"
#include "render/d3d8/DrawBatch.h"
#include "render/d3d8/MaterialState.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/RenderDriverHost.h"

#include <string>
#include <vector>

struct DriverCall {
    std::string name;
    Matrix4 matrix = {};                  // the world matrix last set
    const DeviceTexture* first = nullptr; // the batch's base texture
    const DeviceTexture* second = nullptr;
    const DeviceTexture* decal = nullptr;
    int flag = 0;
    std::uint32_t colour = 0;
    int firstFormat = -1; // the base texture's format at the call
};

class RecordingDriver : public RenderDriver {
public:
    static void install() {
        calls().clear();
        rnd_driver_factory = [] { return static_cast<RenderDriver*>(new RecordingDriver()); };
    }
    static std::vector<DriverCall>& calls() {
        static std::vector<DriverCall> recorded;
        return recorded;
    }
    static std::vector<DriverCall> named(const std::string& name) {
        std::vector<DriverCall> out;
        for (const DriverCall& call : calls()) {
            if (call.name == name) {
                out.push_back(call);
            }
        }
        return out;
    }

    void setWorldMatrix(const Matrix4& matrix) override {
        world = matrix;
        RenderDriver::setWorldMatrix(matrix);
    }
    void renderDecalIntoTexture(DrawBatch* batch, DeviceTexture* decal, const Matrix4& projection,
                                float facing, std::uint32_t colour) override {
        record("renderDecalIntoTexture", batch, decal, static_cast<int>(facing), colour);
        (void)projection;
    }
    void drawSubsetProjected(DrawBatch* batch, DeviceTexture* decal, const Matrix4& projection,
                             int flag, std::uint32_t colour) override {
        record("drawSubsetProjected", batch, decal, flag, colour);
        (void)projection;
    }

private:
    void record(const char* name, DrawBatch* batch, DeviceTexture* decal, int flag,
                std::uint32_t colour) {
        DriverCall call;
        call.name = name;
        call.matrix = world;
        if (batch != nullptr && batch->material != nullptr) {
            call.first = batch->material->textures[RND_SLOT_BASE];
            call.second = batch->material->textures[RND_SLOT_SECOND];
        }
        call.firstFormat = call.first != nullptr ? call.first->format : -1;
        call.decal = decal;
        call.flag = flag;
        call.colour = colour;
        calls().push_back(call);
    }

    Matrix4 world = {};
};
