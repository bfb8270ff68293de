// One camera view's frame over a generated city block: beginFrame (the
// visible-set walk) and render (object update, item preparation, sorted and
// batched drawing) of 4,096 render instances in 16 x 16 lots of 16 under 4
// districts, 8 untextured box types and two lights, aov 90, far 2000,
// through a counting driver that does no device work. Beside it, a plain
// loop over the same 4,096 world-space boxes: six planes from view x
// projection (glm), a box-against-planes test, the visible boxes as {type,
// section, matrix} into a vector under std::sort, and one setWorldMatrix +
// drawSubset each into the same counting driver. Both with the camera still
// (after 40 frames, so every entry exists and the static items are merged)
// and moving 1 m a frame. Printed after the run: the ratio ours / plain loop,
// draw calls per frame and each side's visible count (ours keeps the whole
// distance sphere, by design).
#include "bench/bench_frames.h"
#include "host/d3d8/d3d8_record_log.h"
#include "host/win32/win32_window.h"
#include "render/CameraView.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/ObjectEntry.h"
#include "render/RenderSystem.h"
#include "render/RenderViewport.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/RenderDriverHost.h"
#include "resources/GameInstanceResource.h"
#include "resources/LightTypeResource.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "resources/world_frame_counter.h"
#include "tests/support/DescribedRecord.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

namespace {

constexpr int kLotsPerSide = 16;
constexpr int kPerLot = 16;
constexpr int kTypes = 8;
constexpr float kLotSize = 20.0f; // metres
constexpr float kFar = 200.0f;    // metres: 2000 render units

// Drawing slots count; nothing reaches the device.
class CountingDriver : public RenderDriver {
public:
    static long draws;
    void drawSubset(DrawBatch*) override { ++draws; }
    void beginMaterialPass(int, DrawBatch*) override {}
    void endMaterialPass(int, DrawBatch*) override {}
    int materialPassCount(DrawBatch*) override { return 1; }
    void setWorldMatrix(const Matrix4&) override {}
    void setBlendMatrices2(DrawBatch*, const Matrix4&, const Matrix4&) override {}
    void setBlendMatrices3(DrawBatch*, const Matrix4&, const Matrix4&, const Matrix4&) override {}
    void resetBlending(DrawBatch*, int) override {}
    void setLight(int, const D3dLight8*) override {}
    void enableLight(int, int) override {}
    void beginBackground() override {}
    void endBackground() override {}
    void enableAlphaBlend() override {}
    void disableAlphaBlend() override {}
    void clear(bool, bool, std::uint32_t) override {}
    void setFog(const RenderDriverFog&) override {}
    void setViewport(const RenderRect&) override {}
    void flushText() override {}
};
long CountingDriver::draws = 0;

struct PlainBox {
    int type;
    glm::vec3 centre; // render units
    glm::vec3 half;
    Matrix4 matrix;
};

struct PlainItem {
    int type;
    int section;
    const Matrix4* matrix;
};

// A closed box of 8 corners and 12 triangles with half extents h (render units).
void box_subset(MeshSection* section, float h) {
    MeshSubset* subset = CMS_Addsubset(section, 8, 36, 0);
    if (subset == nullptr) {
        return;
    }
    int n = 0;
    if (CMS_Firstvertex(subset) != 0) {
        do {
            section->current.position[0] = (n & 1) != 0 ? h : -h;
            section->current.position[1] = (n & 2) != 0 ? h : -h;
            section->current.position[2] = (n & 4) != 0 ? h : -h;
            section->current.diffuse = 0xFFC08040u;
            ++n;
        } while (CMS_Nextvertex(subset) != 0);
    }
    static const std::uint32_t faces[36] = {0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 2, 4, 4, 2, 6,
                                            1, 5, 3, 3, 5, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 6, 3, 7};
    n = 0;
    if (CMS_Firstindex(subset) != 0) {
        do {
            section->currentIndex = faces[n++];
        } while (CMS_Nextindex(subset) != 0);
    }
}

class Block {
public:
    Block() {
        setenv("VARNOK_D3D", "record", 1);
        res_engine.init();
        rnd_driver_factory = [] { return static_cast<RenderDriver*>(new CountingDriver()); };
        rnd_system.startup(320, 240, 32, 1);
        rnd_system.setListCapacities(512, 16, 512, 512, 16, 512, 512, 16, 512);
        root.bind(res_engine.root());
        world = node(res_engine.root(), RIF_WORLDTREEROOT, Bound{BOUND_INF, {}, {}});
        makeTypes();
        makeLots();
        makeCamera();
        d3d_record_log_clear();
    }
    ~Block() {
        if (rnd_system.driver() != nullptr) {
            win32_destroy_window(rnd_system.driver()->window());
        }
        rnd_system.shutdown();
        root.release();
        res_engine.deinit();
    }

    void frame() {
        ++world_frame_counter;
        if (moving) {
            step();
        }
        target->render();
    }

    void plainFrame() {
        if (moving) {
            step();
        }
        const Matrix4& c = cameraBone->world;
        glm::mat4 camera(1.0f);
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < 4; ++k) {
                camera[r][k] = c.m[r][k];
            }
        }
        glm::mat4 clip = glm::perspectiveRH_ZO(glm::radians(45.0f), 1.0f, 1.0f, kFar * 10.0f) *
                         glm::inverse(camera);
        glm::vec4 rows[4] = {glm::vec4(clip[0][0], clip[1][0], clip[2][0], clip[3][0]),
                             glm::vec4(clip[0][1], clip[1][1], clip[2][1], clip[3][1]),
                             glm::vec4(clip[0][2], clip[1][2], clip[2][2], clip[3][2]),
                             glm::vec4(clip[0][3], clip[1][3], clip[2][3], clip[3][3])};
        const glm::vec4 planes[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                                     rows[3] - rows[1], rows[2],           rows[3] - rows[2]};
        visible.clear();
        for (const PlainBox& box : boxes) {
            bool inside = true;
            for (const glm::vec4& p : planes) {
                float reach = std::abs(p.x) * box.half.x + std::abs(p.y) * box.half.y +
                              std::abs(p.z) * box.half.z;
                if (p.x * box.centre.x + p.y * box.centre.y + p.z * box.centre.z + p.w < -reach) {
                    inside = false;
                    break;
                }
            }
            if (inside) {
                visible.push_back({box.type, 0, &box.matrix});
            }
        }
        std::sort(visible.begin(), visible.end(), [](const PlainItem& a, const PlainItem& b) {
            return a.type != b.type ? a.type < b.type : a.section < b.section;
        });
        RenderDriver* driver = rnd_system.driver();
        for (const PlainItem& item : visible) {
            driver->setWorldMatrix(*item.matrix);
            driver->drawSubset(&meshes[item.type]->data.mesh->sections[item.section]->drawLink);
        }
    }

    bool moving = false;
    std::vector<PlainItem> visible;
    CameraView* view = nullptr;

private:
    static GameInstanceResource* node(Resource* parent, std::uint32_t flags, const Bound& bound) {
        return res_test_game_node(parent, flags, bound);
    }

    static Resource* typeRecord(std::uint32_t type) { return res_test_loaded_type(type); }

    void makeTypes() {
        for (int t = 0; t < kTypes; ++t) {
            auto* mesh = static_cast<MeshResource*>(res_create_mesh(root, nullptr));
            mesh->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f);
            Mesh* geometry = CM_Init(RND_SECTION_FLAGS, RND_VF_MESH, RND_INDEX_16);
            MeshMaterial material = {};
            material.setDefaults();
            material.headerSize = RND_MESH_MATERIAL_BYTES;
            material.diffuse[0] = material.diffuse[1] = material.diffuse[2] = 0.8f;
            material.diffuse[3] = 1.0f;
            material.baseTexture = material.keptIndex = material.glossTexture = -1;
            material.reflectionTexture = material.secondTexture = -1;
            MeshSection* section = CM_Addsection(geometry, RND_SECTION_FLAGS, material, RND_VF_MESH,
                                                 RND_INDEX_16, 0, 0);
            const float half = 5.0f + static_cast<float>(t);
            halves[t] = half;
            box_subset(section, half);
            CMS_Build(section, 1);
            mesh->data.mesh = geometry;
            mesh->data.bound = Bound{BOUND_SPHERE, {}, {half * 0.1732f, 0.0f, 0.0f}};
            mesh->detail = 1.0f;
            meshes[t] = mesh;
            auto* type = static_cast<ObjectTypeResource*>(typeRecord(UC_TROBJECT));
            type->data.mesh.bind(mesh);
            types[t] = type;
        }
        for (int l = 0; l < 2; ++l) {
            auto* light = static_cast<LightTypeResource*>(typeRecord(UC_TRLIGHT));
            light->data.light.type = l == 0 ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
            light->data.light.direction = {0.3f, -1.0f, 0.2f};
            lights[l] = light;
        }
    }

    void makeLots() {
        const float side = kLotsPerSide * kLotSize;
        const float quarter = side * 0.25f;
        for (int d = 0; d < 4; ++d) {
            float dx = (d % 2 == 0 ? -1.0f : 1.0f) * quarter;
            float dz = (d / 2 == 0 ? -1.0f : 1.0f) * quarter;
            GameInstanceResource* district =
                node(world, 0, Bound{BOUND_SPHERE, {dx, 0.0f, dz}, {quarter * 1.5f, 0, 0}});
            for (int lot = 0; lot < kLotsPerSide * kLotsPerSide / 4; ++lot) {
                float lx = dx - quarter + kLotSize * (static_cast<float>(lot % 8) + 0.5f);
                float lz = dz - quarter + kLotSize * (static_cast<float>(lot / 8) + 0.5f);
                GameInstanceResource* lotNode = node(
                    district, 0, Bound{BOUND_SPHERE, {lx, 0.0f, lz}, {kLotSize * 0.75f, 0, 0}});
                for (int n = 0; n < kPerLot; ++n) {
                    int t = (lot + n) % kTypes;
                    float x = lx - 7.5f + 5.0f * static_cast<float>(n % 4);
                    float z = lz - 7.5f + 5.0f * static_cast<float>(n / 4);
                    place(lotNode, types[t], x, 1.0f, z, halves[t] * 0.1732f, t);
                }
            }
        }
        place(world, lights[0], 0.0f, 50.0f, 0.0f, 1.0f, -1);
        place(world, lights[1], 10.0f, 20.0f, 10.0f, 1.0f, -1);
    }

    // A render instance of type at (x, y, z) metres.
    RenderInstanceResource* place(Resource* parent, Resource* type, float x, float y, float z,
                                  float radius, int boxType) {
        ResourceRef parentHandle;
        parentHandle.bind(parent);
        ResourceRef typeHandle;
        typeHandle.bind(type);
        std::uint32_t ids[1] = {0};
        auto* record = static_cast<RenderInstanceResource*>(
            res_create_render_instance(parentHandle, typeHandle, nullptr, 1, ids));
        Matrix4 at;
        at.setIdentity();
        at.m[3][0] = x * 10.0f;
        at.m[3][1] = y * 10.0f;
        at.m[3][2] = z * 10.0f;
        RenderBone* bone = record->data.firstBone();
        bone->local = at;
        bone->world = at;
        record->bound = Bound{BOUND_SPHERE, {x, y, z}, {radius, 0.0f, 0.0f}};
        if (boxType >= 0) {
            const float h = halves[boxType];
            boxes.push_back(
                {boxType, glm::vec3(at.m[3][0], at.m[3][1], at.m[3][2]), glm::vec3(h, h, h), at});
        }
        return record;
    }

    void makeCamera() {
        Resource* type = res_create_camera_type(root, 1.0f, 90.0f, 0.1f, kFar, 0.2f, 2.0f, 0);
        RenderInstanceResource* camera = place(world, type, 0.0f, 20.0f, 60.0f, 1.0f, -1);
        cameraBone = camera->data.firstBone();
        Resource* viewportRecord = res_create_viewport(0, 0, 0.0f, 0.0f, 1.0f, 1.0f);
        ResourceRef viewportHandle;
        viewportHandle.bind(viewportRecord);
        rnd_system.activateViewport(viewportHandle, -1);
        target = rnd_system.findViewport(viewportHandle);
        ResourceRef cameraHandle;
        cameraHandle.bind(camera);
        target->findOrCreateView(cameraHandle);
        view = target->activateView(cameraHandle, 0);
    }

    // 1 m along -z, back to the start after 100 m.
    void step() {
        float& z = cameraBone->world.m[3][2];
        z = z - 10.0f < -400.0f ? 600.0f : z - 10.0f;
        cameraBone->local = cameraBone->world;
    }

    ResourceRef root;
    GameInstanceResource* world = nullptr;
    MeshResource* meshes[kTypes] = {};
    ObjectTypeResource* types[kTypes] = {};
    float halves[kTypes] = {};
    LightTypeResource* lights[2] = {};
    std::vector<PlainBox> boxes;
    RenderViewport* target = nullptr;
    RenderBone* cameraBone = nullptr;
};

Block* block = nullptr;

struct Figures {
    double ms = 0.0;
    double draws = 0.0;
    double visible = 0.0;
};
Figures figures[4]; // ours still, plain still, ours moving, plain moving

template <bool Plain, bool Moving>
void run(benchmark::State& state) {
    block->moving = false;
    for (int n = 0; n < 40; ++n) {
        block->frame();
    }
    block->moving = Moving;
    struct Scene {
        void frame() {
            if (Plain) {
                block->plainFrame();
            } else {
                block->frame();
            }
        }
    } scene;
    double mean = 0.0;
    CountingDriver::draws = 0;
    long before = CountingDriver::draws;
    int frames = 0;
    bench_time_frames(state, scene, &mean);
    frames = static_cast<int>(state.iterations()) + 1;
    Figures& f = figures[(Moving ? 2 : 0) + (Plain ? 1 : 0)];
    f.ms = mean * 1e3;
    f.draws = static_cast<double>(CountingDriver::draws - before) / frames;
    f.visible = Plain ? static_cast<double>(block->visible.size())
                      : static_cast<double>(block->view->visibleObjects);
    state.counters["draws"] = f.draws;
    state.counters["visible"] = f.visible;
}

void OursStill(benchmark::State& state) {
    run<false, false>(state);
}
void PlainLoopStill(benchmark::State& state) {
    run<true, false>(state);
}
void OursMoving(benchmark::State& state) {
    run<false, true>(state);
}
void PlainLoopMoving(benchmark::State& state) {
    run<true, true>(state);
}

BENCHMARK(OursStill)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PlainLoopStill)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(OursMoving)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PlainLoopMoving)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    block = new Block();
    bench_run_headless(&argc, argv);
    const char* names[2] = {"still", "moving"};
    for (int m = 0; m < 2; ++m) {
        const Figures& ours = figures[2 * m];
        const Figures& plain = figures[2 * m + 1];
        if (ours.ms > 0.0 && plain.ms > 0.0) {
            std::printf("%s: ours %.3f ms, plain loop %.3f ms, ours / plain %.2f; draw calls a "
                        "frame %.0f / %.0f; visible %.0f / %.0f\n",
                        names[m], ours.ms, plain.ms, ours.ms / plain.ms, ours.draws, plain.draws,
                        ours.visible, plain.visible);
        }
    }
    delete block;
    return 0;
}
