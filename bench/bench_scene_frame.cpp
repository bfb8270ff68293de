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
//
// With occlusion (every box's mesh an occluder, the camera type's
// "occlusion" on) beside the plain loop with brute-force occlusion: a
// visible box is hidden when the angular spans of the occluder circles
// nearer than it together cover its own. With shadows ("shadows" 1): one
// directional light, the boxes casting in 4 groups, a floor of ground
// polygons on every lot receiving, the world mesh answered by the world's
// owner. Printed too: ms and draw calls with occlusion off and on, boxes
// hidden on each side, ours / peer with occlusion, and what shadows add.
#include "bench/bench_frames.h"
#include "host/d3d8/d3d8_record_log.h"
#include "host/win32/win32_window.h"
#include "platform/sys_memory.h"
#include "platform/sys_token.h"
#include "render/CameraView.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/ObjectEntry.h"
#include "render/RenderSystem.h"
#include "render/RenderViewport.h"
#include "render/ShadowEntry.h"
#include "render/d3d8/RenderDriver.h"
#include "render/d3d8/RenderDriverHost.h"
#include "render/rnd_settings.h"
#include "resources/CameraTypeResource.h"
#include "resources/GameInstanceResource.h"
#include "resources/LightTypeResource.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "resources/world_frame_counter.h"
#include "tests/fixtures/instance_data_writer.h"
#include "tests/support/DescribedRecord.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <utility>
#include <vector>

namespace {

// Measures the engine's frame against a hand-written culling and drawing loop on the same boxes
// and camera. main() builds one global Block, which starts the engine, fills the scene and keeps a
// plain copy of each box for the loop. Each benchmark goes through run(), which sets the block's
// mode, warms it up with engine frames, times frame() or plainFrame() and stores the means in its
// slot of figures, from which main() prints the comparisons. Both sides draw into the same
// CountingDriver, whose static counter run() resets. The shadow benchmark must run last, since it
// changes the scene for good.
constexpr int kLotsPerSide = 16;
constexpr int kPerLot = 16;
constexpr int kTypes = 8;
// Bounds and positions are in metres, while matrices and vertices are in render units, 10 to the
// metre. The factors 10 and 0.1 in this code convert between the two.
constexpr float kLotSize = 20.0f; // metres
constexpr float kFar = 200.0f;    // metres: 2000 render units

// Drawing slots count; nothing reaches the device.
class CountingDriver : public RenderDriver {
public:
    // Static, so run() can reset and read the count without reaching the driver object that the
    // render system made. Shadow casters add to it as well as ordinary subsets.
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
    void drawShadowCaster(DrawBatch*, float, float, float, int) override { ++draws; }
    void beginShadowRender() override {}
    void endShadowRender() override {}
};
long CountingDriver::draws = 0;

// The plain loop's own copy of a box, filled by place() from the same matrix as the engine's
// instance. The boxes don't turn, so centre and half describe them exactly.
struct PlainBox {
    int type;
    glm::vec3 centre; // render units
    glm::vec3 half;
    Matrix4 matrix;
};

// Points into Block::boxes, which must not grow while items are held; it is filled while the lots
// are made, before the first frame.
struct PlainItem {
    int type;
    int section;
    const Matrix4* matrix;
    const PlainBox* box;
};

// The world's render instance, answered for getInfo 23.
Resource* world_mesh_instance = nullptr;
// Returns 1 after binding the world mesh to the handle that the token in argument stands for.
// Returns 0 for another code, before enableShadows() has made the instance, or when the token
// gives no handle. The asking object is ignored, so the answer is the same for each.
int world_info(ResourceRef& /*object*/, int code, int argument) {
    auto* handle = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE));
    if (code != 23 || world_mesh_instance == nullptr || handle == nullptr) {
        return 0;
    }
    handle->bind(world_mesh_instance);
    return 1;
}

// The signed angle of (x, z) from the forward direction f about v, as the
// occlusion buffer measures it.
float angle_about(const glm::vec2& v, const glm::vec2& f, float x, float z) {
    // The second component of these vectors is the world's z, not its y.
    glm::vec2 u(x - v.x, z - v.y);
    const float length = glm::length(u);
    // A point on top of v has no direction; the zero vector avoids a division by zero and ends as
    // a = pi / 2.
    u = length > 0.00001f ? u / length : glm::vec2(0.0f);
    const float dot = glm::dot(u, f);
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos gives
    // NaN.
    float a = dot > 1.0f ? 0.0f : (dot < -1.0f ? 3.14159265f : std::acos(dot));
    // The cross product picks the side. With f = (0, -1), a point straight along +x has dot 0 and
    // cross -1, so its angle is -pi / 2.
    return u.x * f.y - u.y * f.x > 0.0f ? a : -a;
}

// Whether the spans cover [a, b] together.
bool covered(std::vector<std::pair<float, float>>& spans, float a, float b) {
    // Sorted by start, so the first gap met is final: no later span can begin early enough to
    // close it. For [0, 0.4], the spans [-0.1, 0.2] and [0.15, 0.5] move reach from 0 to 0.2 to
    // 0.5 and cover it; were the second to start at 0.3, the loop would stop at 0.2. Sorting
    // reorders the caller's vector.
    std::sort(spans.begin(), spans.end());
    float reach = a;
    for (const auto& span : spans) {
        if (span.first > reach) {
            break;
        }
        reach = std::max(reach, span.second);
        if (reach >= b) {
            return true;
        }
    }
    return false;
}

// A closed box of 8 corners and 12 triangles with half extents h (render units).
void box_subset(MeshSection* section, float h) {
    MeshSubset* subset = CMS_Addsubset(section, 8, 36, 0);
    if (subset == nullptr) {
        return;
    }
    int n = 0;
    if (CMS_Firstvertex(subset) != 0) {
        do {
            // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 is (h,
            // -h, h). The index table below depends on this numbering.
            section->current.position[0] = (n & 1) != 0 ? h : -h;
            section->current.position[1] = (n & 2) != 0 ? h : -h;
            section->current.position[2] = (n & 4) != 0 ? h : -h;
            section->current.diffuse = 0xFFC08040u;
            ++n;
        } while (CMS_Nextvertex(subset) != 0);
    }
    // Two triangles a face, in the order z = -h, z = +h, x = -h, x = +h, y = -h, y = +h. The fill
    // loop has no bound of its own, so the table's length must match the index count given to
    // CMS_Addsubset().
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
    // The order matters: the environment variable and the driver factory must be set before
    // startup() makes the driver, and makeTypes() must come before makeLots(), which places its
    // types and lights and reads their half extents.
    Block() {
        setenv("VARNOK_D3D", "record", 1);
        res_engine.init();
        rnd_driver_factory = [] { return static_cast<RenderDriver*>(new CountingDriver()); };
        rnd_shadows = 1; // the shadow textures are made at start-up
        rnd_system.startup(320, 240, 32, 1);
        // Off again after start-up, so the benchmarks before enableShadows() draw no shadows.
        rnd_shadows = 0;
        rnd_system.setListCapacities(512, 16, 512, 512, 16, 512, 512, 16, 512);
        root.bind(res_engine.root());
        world = node(res_engine.root(), RIF_WORLDTREEROOT, Bound{BOUND_INF, {}, {}});
        makeTypes();
        makeLots();
        makeCamera();
        d3d_record_log_clear();
    }
    ~Block() {
        // The owner's stand-in native instance is no object to destroy.
        if (owner != nullptr) {
            owner->data.nativeInstance = nullptr;
        }
        // The window is reached through the driver, so it goes before shutdown(). The root handle
        // is released before the engine that owns the record is taken down.
        if (rnd_system.driver() != nullptr) {
            win32_destroy_window(rnd_system.driver()->window());
        }
        rnd_system.shutdown();
        root.release();
        res_engine.deinit();
    }

    // Moves the camera inside the frame, as plainFrame() does, so the cost of step() falls on both
    // sides alike.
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
                // Matrix4 keeps the translation in row 3 and glm keeps it in column 3. As
                // camera[r] is a column in glm, copying row r into it gives the transpose that glm
                // needs.
                camera[r][k] = c.m[r][k];
            }
        }
        // Near 1 and far 2000 render units, with depth running from 0 to 1.
        glm::mat4 clip = glm::perspectiveRH_ZO(glm::radians(45.0f), 1.0f, 1.0f, kFar * 10.0f) *
                         glm::inverse(camera);
        // glm indexes by column first, so each row of the clip matrix has to be gathered across
        // its four columns.
        glm::vec4 rows[4] = {glm::vec4(clip[0][0], clip[1][0], clip[2][0], clip[3][0]),
                             glm::vec4(clip[0][1], clip[1][1], clip[2][1], clip[3][1]),
                             glm::vec4(clip[0][2], clip[1][2], clip[2][2], clip[3][2]),
                             glm::vec4(clip[0][3], clip[1][3], clip[2][3], clip[3][3])};
        // A point is inside when its dot product with each plane is not negative: rows[3] +
        // rows[0] stands for x >= -w, rows[3] - rows[0] for x <= w. Depth starts at 0, so the near
        // plane is rows[2] alone.
        const glm::vec4 planes[6] = {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
                                     rows[3] - rows[1], rows[2],           rows[3] - rows[2]};
        visible.clear();
        for (const PlainBox& box : boxes) {
            bool inside = true;
            for (const glm::vec4& p : planes) {
                // The box's half size measured along the plane's normal. The box is dropped only
                // when it lies wholly behind one plane: for the plane (1, 0, 0, 0) and half extent
                // 5, a centre at x = -6 is out and one at x = -4 stays. The planes need no
                // normalising, since both sides of the test scale alike.
                float reach = std::abs(p.x) * box.half.x + std::abs(p.y) * box.half.y +
                              std::abs(p.z) * box.half.z;
                if (p.x * box.centre.x + p.y * box.centre.y + p.z * box.centre.z + p.w < -reach) {
                    inside = false;
                    break;
                }
            }
            if (inside) {
                visible.push_back({box.type, 0, &box.matrix, &box});
            }
        }
        // Runs before the sort, so hidden boxes are neither sorted nor drawn.
        if (occluding) {
            occlude(c);
        }
        std::sort(visible.begin(), visible.end(), [](const PlainItem& a, const PlainItem& b) {
            return a.type != b.type ? a.type < b.type : a.section < b.section;
        });
        RenderDriver* driver = rnd_system.driver();
        for (const PlainItem& item : visible) {
            driver->setWorldMatrix(*item.matrix);
            // item.type indexes meshes as it did types when the box was placed. Section 0 exists
            // in each mesh because makeTypes() gives it exactly one.
            driver->drawSubset(&meshes[item.type]->data.mesh->sections[item.section]->drawLink);
        }
    }

    // The camera back at its start.
    void resetCamera() {
        cameraBone->world = start;
        cameraBone->local = start;
    }
    // The camera type's "occlusion".
    void setOcclusion(int on) { cameraType->data.occlusion = on; }
    // Shadows on: the boxes cast, every lot gets a floor of ground
    // polygons (made once) and the world's owner answers its world mesh.
    void enableShadows() {
        rnd_shadows = 1;
        for (ObjectTypeResource* type : types) {
            type->data.flags |= RES_OBJECT_CASTS_SHADOWS;
        }
        // The world mesh doubles as the mark that the shadow scene is made. A further call
        // switches shadows and the casting flags on, but adds no second set of floors.
        if (world_mesh_instance != nullptr) {
            return;
        }
        auto* mesh = static_cast<MeshResource*>(res_create_mesh(root, nullptr));
        mesh->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f);
        Mesh* geometry = CM_Init(RND_SECTION_FLAGS, RND_VF_MESH, RND_INDEX_16);
        MeshMaterial material = {};
        material.setDefaults();
        material.headerSize = RND_MESH_MATERIAL_BYTES;
        material.diffuse[0] = material.diffuse[1] = material.diffuse[2] = material.diffuse[3] = 1;
        material.baseTexture = material.keptIndex = material.glossTexture = -1;
        material.reflectionTexture = material.secondTexture = -1;
        // The section gets a material but no subset, so the world mesh has no triangles of its
        // own.
        CM_Addsection(geometry, RND_SECTION_FLAGS, material, RND_VF_MESH, RND_INDEX_16, 0, 0);
        mesh->data.mesh = geometry;
        mesh->data.bound = Bound{BOUND_SPHERE, {}, {500.0f, 0.0f, 0.0f}};
        mesh->detail = 1.0f;
        auto* type = static_cast<ObjectTypeResource*>(typeRecord(UC_TROBJECT));
        type->data.mesh.bind(mesh);
        // A box type of -1 keeps the instance out of boxes, so the plain loop doesn't see it.
        world_mesh_instance = place(world, type, 0.0f, 0.0f, 0.0f, 500.0f, -1);
        owner = node(world, 0, Bound{BOUND_SPHERE, {0, 0, 0}, {1, 0, 0}});
        owner->data.nativeInstance = reinterpret_cast<NativeInstance*>(&world_mesh_instance);
        res_services.gameInfo = world_info;
        for (const Lot& lot : lots) {
            // The floor is a 20 m square, whose corners lie 14.1 m from its centre; the 15 m
            // sphere encloses it.
            GameInstanceResource* floor = node(
                lot.node, 0, Bound{BOUND_SPHERE, {lot.x, 0.0f, lot.z}, {kLotSize * 0.75f, 0, 0}});
            InstanceDataWriter w;
            w.floorRecord(0, lot.x, lot.z, kLotSize * 0.5f, 0xFF808080u);
            GameInstanceData& data = floor->data;
            // The writer and its bytes end with this pass of the loop, so the polygon record is
            // copied into a block that the floor's data can keep.
            data.polygons = static_cast<std::uint8_t*>(sys_alloc(static_cast<int>(w.bytes.size())));
            std::memcpy(data.polygons, w.bytes.data(), w.bytes.size());
            data.polygonBytes = static_cast<std::uint32_t>(w.bytes.size());
            data.polygonCount = 1;
            data.owner.bind(owner);
        }
    }
    // The object entries hidden by occlusion in the last frame.
    int hiddenEntries() const {
        int hidden = 0;
        for (T_ListNode* n = view->objectEntries.first(); n != nullptr; n = n->next()) {
            hidden += (static_cast<ObjectEntry*>(n)->flags & RND_ENTRY_HIDDEN) != 0 ? 1 : 0;
        }
        return hidden;
    }

    // Read by frame() and plainFrame() alike; run() leaves it off during the warm-up.
    bool moving = false;
    bool occluding = false; // the plain loop's brute-force occlusion
    // Written by occlude() alone, so it holds the count of the last frame that called it.
    int plainHidden = 0;
    // The result of the last plainFrame(), less the boxes found hidden. run() reads its size after
    // timing.
    std::vector<PlainItem> visible;
    CameraView* view = nullptr;

private:
    static GameInstanceResource* node(Resource* parent, std::uint32_t flags, const Bound& bound) {
        return res_test_game_node(parent, flags, bound);
    }

    static Resource* typeRecord(std::uint32_t type) { return res_test_loaded_type(type); }

    // Brute force: each visible box against the occluder circles (radius
    // the smaller half extent) whose far side is nearer than its near side.
    void occlude(const Matrix4& c) {
        // Works in metres on the ground plane, ignoring height. The camera looks along its own -z
        // axis, and row 2 of its matrix is that z axis.
        const glm::vec2 eye(c.m[3][0] * 0.1f, c.m[3][2] * 0.1f);
        const glm::vec2 forward = glm::normalize(glm::vec2(-c.m[2][0], -c.m[2][2]));
        // One box in its two roles. As the box to be hidden it uses near and the span a to b,
        // taken from the circle around its diagonal; as an occluder it uses far, taken from the
        // smaller circle of its half extent. A far of -1 marks a box too close to the eye to hide
        // anything.
        struct Circle {
            float near;
            float far;
            float a;
            float b;
        };
        std::vector<Circle> circles;
        circles.reserve(visible.size());
        for (const PlainItem& item : visible) {
            const float x = item.box->centre.x * 0.1f;
            const float z = item.box->centre.z * 0.1f;
            const float r = item.box->half.x * 0.1f;
            const float d = glm::length(glm::vec2(x, z) - eye);
            const float angle = angle_about(eye, forward, x, z);
            // The query object's circle is the box's diagonal.
            const float diagonal = r * 1.7320508f;
            // With the eye inside the circle the box can lie in any direction, so its half span is
            // pi. Otherwise a box of half extent 0.5 m at 20 m has a diagonal of 0.866 m and spans
            // 0.0433 to each side.
            const float qs = d > diagonal ? std::asin(diagonal / d) : 3.14159265f;
            circles.push_back({std::max(0.0f, d - diagonal), d - r > 0.1f ? d + r : -1.0f,
                               angle - qs, angle + qs});
        }
        std::vector<PlainItem> kept;
        std::vector<std::pair<float, float>> spans;
        plainHidden = 0;
        // circles and visible share their indices, so visible stays untouched until the swap at
        // the end. Hidden boxes still count as occluders for the others.
        for (std::size_t i = 0; i < visible.size(); ++i) {
            spans.clear();
            const Circle& q = circles[i];
            // A box at or within 0.1 m of the eye gets no spans and is kept.
            if (q.near > 0.1f) {
                for (std::size_t k = 0; k < visible.size(); ++k) {
                    const Circle& o = circles[k];
                    if (k == i || o.far < 0.0f || o.far >= q.near) {
                        continue;
                    }
                    const PlainBox& box = *visible[k].box;
                    const float x = box.centre.x * 0.1f;
                    const float z = box.centre.z * 0.1f;
                    const float r = box.half.x * 0.1f;
                    const float d = glm::length(glm::vec2(x, z) - eye);
                    const float angle = angle_about(eye, forward, x, z);
                    // Recomputed with the half extent, because a and b in Circle belong to the
                    // wider diagonal. r / d stays below 1, as far is not negative only when d
                    // exceeds r by more than 0.1 m. A 0.5 m box at 10 m spans 0.0500 to each side
                    // and ends at 10.5 m, so it alone hides an equal box in line with it at 20 m.
                    const float spread = std::asin(r / d);
                    spans.emplace_back(angle - spread, angle + spread);
                }
            }
            if (!spans.empty() && covered(spans, q.a, q.b)) {
                ++plainHidden;
            } else {
                kept.push_back(visible[i]);
            }
        }
        visible.swap(kept);
    }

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
            // Half extents run from 5 to 12 render units, 0.5 to 1.2 m, so the eight meshes differ
            // in size.
            const float half = 5.0f + static_cast<float>(t);
            halves[t] = half;
            box_subset(section, half);
            CMS_Build(section, 1);
            mesh->data.mesh = geometry;
            // 0.1732 is the square root of 3 times the 0.1 that turns render units into metres:
            // the radius to a corner. A half extent of 5 gives 0.866 m.
            mesh->data.bound = Bound{BOUND_SPHERE, {}, {half * 0.1732f, 0.0f, 0.0f}};
            // Every box an occluder; only a view with occlusion on asks.
            mesh->data.box = Bound{BOUND_AABB, {}, {half * 0.1f, half * 0.1f, half * 0.1f}};
            mesh->data.occluder = mesh->data.box;
            mesh->data.flags |= RES_MESH_OCCLUDER;
            mesh->detail = 1.0f;
            meshes[t] = mesh;
            auto* type = static_cast<ObjectTypeResource*>(typeRecord(UC_TROBJECT));
            type->data.mesh.bind(mesh);
            types[t] = type;
        }
        for (int l = 0; l < 2; ++l) {
            auto* light = static_cast<LightTypeResource*>(typeRecord(UC_TRLIGHT));
            // The first light is directional and the second a point light.
            light->data.light.type = l == 0 ? D3DLIGHT_DIRECTIONAL : D3DLIGHT_POINT;
            light->data.light.direction = {0.3f, -1.0f, 0.2f};
            lights[l] = light;
        }
    }

    // Builds world, district, lot and box as nested nodes, each with a sphere around what it
    // holds. The block is 320 m wide, so quarter is 80 m and the district centres lie at plus and
    // minus 80 m; a district's 120 m sphere reaches past its corners at 113 m.
    void makeLots() {
        const float side = kLotsPerSide * kLotSize;
        const float quarter = side * 0.25f;
        for (int d = 0; d < 4; ++d) {
            float dx = (d % 2 == 0 ? -1.0f : 1.0f) * quarter;
            float dz = (d / 2 == 0 ? -1.0f : 1.0f) * quarter;
            GameInstanceResource* district =
                node(world, 0, Bound{BOUND_SPHERE, {dx, 0.0f, dz}, {quarter * 1.5f, 0, 0}});
            for (int lot = 0; lot < kLotsPerSide * kLotsPerSide / 4; ++lot) {
                // Each district is 8 lots wide, half of kLotsPerSide, so the two 8s must change
                // with it. In district 0, lot 9 is in column 1 of row 1 and has its centre at
                // (-130, -130).
                float lx = dx - quarter + kLotSize * (static_cast<float>(lot % 8) + 0.5f);
                float lz = dz - quarter + kLotSize * (static_cast<float>(lot / 8) + 0.5f);
                GameInstanceResource* lotNode = node(
                    district, 0, Bound{BOUND_SPHERE, {lx, 0.0f, lz}, {kLotSize * 0.75f, 0, 0}});
                lots.push_back({lotNode, lx, lz});
                for (int n = 0; n < kPerLot; ++n) {
                    // Sixteen boxes over eight types puts each type twice in a lot, and adding lot
                    // shifts the pattern from one lot to the next.
                    int t = (lot + n) % kTypes;
                    // A 4 x 4 grid 5 m apart, from -7.5 to 7.5 m around the lot's centre: n = 6
                    // sits at +2.5 in x and -2.5 in z. The widest box is 2.4 m, so none overlap.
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
        // The bound stays in metres although the bone's matrix above is in render units.
        record->bound = Bound{BOUND_SPHERE, {x, y, z}, {radius, 0.0f, 0.0f}};
        if (boxType >= 0) {
            // Taken before the push, so it follows the box's own index: groups run 1, 2, 3, 4 and
            // then 1 again.
            record->data.shadowGroup = 1 + static_cast<std::uint32_t>(boxes.size() % 4);
            const float h = halves[boxType];
            boxes.push_back(
                {boxType, glm::vec3(at.m[3][0], at.m[3][1], at.m[3][2]), glm::vec3(h, h, h), at});
        }
        return record;
    }

    // The camera is a render instance like the others, placed with an identity rotation, so it
    // looks along -z from 60 m out and 20 m up. The viewport must be active before it can be
    // found, and the view is activated on the target found there.
    void makeCamera() {
        Resource* type = res_create_camera_type(root, 1.0f, 90.0f, 0.1f, kFar, 0.2f, 2.0f, 0);
        cameraType = static_cast<CameraTypeResource*>(type);
        RenderInstanceResource* camera = place(world, type, 0.0f, 20.0f, 60.0f, 1.0f, -1);
        cameraBone = camera->data.firstBone();
        start = cameraBone->world;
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
        // From 600 down to -400 takes 100 steps of 10 units; the next would give -410 and returns
        // to 600, the z that makeCamera() set.
        z = z - 10.0f < -400.0f ? 600.0f : z - 10.0f;
        cameraBone->local = cameraBone->world;
    }

    struct Lot {
        GameInstanceResource* node;
        float x;
        float z;
    };
    // Kept so that enableShadows() can put a floor on each lot later.
    std::vector<Lot> lots;
    CameraTypeResource* cameraType = nullptr;
    GameInstanceResource* owner = nullptr; // the world's, answering its world mesh
    ResourceRef root;
    GameInstanceResource* world = nullptr;
    MeshResource* meshes[kTypes] = {};
    ObjectTypeResource* types[kTypes] = {};
    float halves[kTypes] = {};
    LightTypeResource* lights[2] = {};
    std::vector<PlainBox> boxes;
    RenderViewport* target = nullptr;
    RenderBone* cameraBone = nullptr;
    Matrix4 start = {};
};

// The benchmarks are free functions that receive only their state, so they reach the scene through
// this pointer. main() sets it before they run and deletes it after printing.
Block* block = nullptr;

// A ms of 0 means that the benchmark did not run, for example because it was filtered out; main()
// then leaves out the lines that need it.
struct Figures {
    double ms = 0.0;
    double draws = 0.0;
    double visible = 0.0;
    double hidden = 0.0;
};
// ours still, plain still, ours moving, plain moving; ours and the peer
// with occlusion (still); ours with shadows (still).
Figures figures[7];

enum Mode { kPlain = 0, kOcclusion = 1, kShadows = 2 };

// Sets the whole mode anew, so little carries over from the benchmark before, apart from what
// enableShadows() adds. The warm-up uses engine frames with a still camera even when the plain
// loop is timed. Google Benchmark may call this several times with growing iteration counts; each
// call overwrites its slot, so the last one counts.
template <bool Plain, bool Moving, int Extra = kPlain>
void run(benchmark::State& state) {
    block->setOcclusion(Extra == kOcclusion ? 1 : 0);
    block->occluding = Extra == kOcclusion;
    if (Extra == kShadows) {
        block->enableShadows();
    }
    block->moving = false;
    block->resetCamera();
    for (int n = 0; n < 40; ++n) {
        block->frame();
    }
    block->moving = Moving;
    // Gives bench_time_frames() an object with a frame() method; the side is a template argument,
    // so the choice is fixed at compile time.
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
    // The draws are averaged over one frame more than the timed iterations, which holds only if
    // bench_time_frames() runs one frame besides them.
    frames = static_cast<int>(state.iterations()) + 1;
    // Slots 0 to 3 are ours and plain, still and then moving; 4 and 5 are the occlusion pair and 6
    // the shadows. main() reads them by these numbers: moving plain is 2 + 1 = 3.
    Figures& f = figures[Extra == kPlain       ? (Moving ? 2 : 0) + (Plain ? 1 : 0)
                         : Extra == kOcclusion ? 4 + (Plain ? 1 : 0)
                                               : 6];
    f.hidden = Plain ? block->plainHidden : block->hiddenEntries();
    state.counters["hidden"] = f.hidden;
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

void OursOcclusion(benchmark::State& state) {
    run<false, false, kOcclusion>(state);
}
void PeerOcclusion(benchmark::State& state) {
    run<true, false, kOcclusion>(state);
}
void OursShadows(benchmark::State& state) {
    run<false, false, kShadows>(state);
}

// Manual time takes each iteration's length from the benchmark code instead of the library's own
// clock. Benchmarks run in the order they are registered here.
BENCHMARK(OursStill)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PlainLoopStill)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(OursMoving)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PlainLoopMoving)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(OursOcclusion)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PeerOcclusion)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
// Last: it adds the floors and the casters' flag for good.
BENCHMARK(OursShadows)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a video driver already chosen in the environment. It has to be set
    // before Block opens its window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    block = new Block();
    bench_run_headless(&argc, argv);
    const char* names[2] = {"still", "moving"};
    for (int m = 0; m < 2; ++m) {
        const Figures& ours = figures[2 * m];
        const Figures& plain = figures[2 * m + 1];
        // Guards the division below and skips a pair of which only one side ran.
        if (ours.ms > 0.0 && plain.ms > 0.0) {
            std::printf("%s: ours %.3f ms, plain loop %.3f ms, ours / plain %.2f; draw calls a "
                        "frame %.0f / %.0f; visible %.0f / %.0f\n",
                        names[m], ours.ms, plain.ms, ours.ms / plain.ms, ours.draws, plain.draws,
                        ours.visible, plain.visible);
        }
    }
    const Figures& still = figures[0];
    const Figures& ours = figures[4];
    const Figures& peer = figures[5];
    if (still.ms > 0.0 && ours.ms > 0.0 && peer.ms > 0.0) {
        std::printf("occlusion: ours off %.3f ms %.0f draws, on %.3f ms %.0f draws, %.0f hidden; "
                    "peer %.3f ms %.0f draws, %.0f hidden; ours / peer %.2f\n",
                    still.ms, still.draws, ours.ms, ours.draws, ours.hidden, peer.ms, peer.draws,
                    peer.hidden, ours.ms / peer.ms);
    }
    const Figures& shadows = figures[6];
    // The cost of shadows is the difference from the still run without them, so both must have
    // run.
    if (still.ms > 0.0 && shadows.ms > 0.0) {
        std::printf("shadows: %.3f ms (+%.3f ms over %.3f), %.0f draw calls\n", shadows.ms,
                    shadows.ms - still.ms, still.ms, shadows.draws);
    }
    delete block;
    return 0;
}
