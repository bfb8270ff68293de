#pragma once

// Scene tests: a world root with game instances, object, light and camera
// render instances, meshes of built sections and one active view, over the
// camera-view test's recording driver.

#include "render/DrawItem.h"
#include "render/LightEntry.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/ObjectEntry.h"
#include "resources/GameInstanceResource.h"
#include "resources/LightTypeResource.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/res_types.h"
#include "tests/render/CameraViewTest.h"
#include "tests/render/MeshTestSupport.h"
#include "tests/support/DescribedRecord.h"

#include <deque>
#include <initializer_list>
#include <vector>

// Sections of a test mesh: blended ones are translucent.
struct SceneSection {
    bool blended = false;
    std::int16_t bones[3] = {-1, -1, -1};
    std::int16_t baseTexture = -1;
    bool empty = false; // no geometry: no batch is built
};

class SceneTest : public CameraViewTest {
protected:
    void SetUp() override {
        CameraViewTest::SetUp();
        savedObjectDetail = rnd_object_detail;
        savedTextureDetail = rnd_texture_detail;
        rnd_system.setListCapacities(512, 16, 512, 512, 16, 512, 512, 16, 512);
        world = gameNode(res_engine.root(), RIF_WORLDTREEROOT, Bound{BOUND_INF, {}, {}});
        worldHandle.bind(world);
    }
    void TearDown() override {
        rnd_object_detail = savedObjectDetail;
        rnd_texture_detail = savedTextureDetail;
        // The instances (their emitters) and the meshes (their buffers) go
        // while the renderer's services and device are there.
        delete worldHandle.getResource();
        for (ResourceRef& mesh : meshes) {
            delete mesh.getResource();
        }
        meshes.clear();
        rnd_test_wait_for_jobs();
        CameraViewTest::TearDown();
    }

    static Bound sphere(float x, float y, float z, float radius) {
        return Bound{BOUND_SPHERE, {x, y, z}, {radius, 0.0f, 0.0f}};
    }

    // A loaded game instance under parent with flags beside RIF_INSTANCE.
    static GameInstanceResource* gameNode(Resource* parent, std::uint32_t flags,
                                          const Bound& bound) {
        return res_test_game_node(parent, flags, bound);
    }

    // A loaded mesh of built sections (a quad each) with a sphere bound.
    MeshResource* meshOf(std::initializer_list<SceneSection> sections, float radius = 1.0f) {
        auto* record = static_cast<MeshResource*>(res_create_mesh(root, nullptr));
        record->acquireData(ACQ_SELF, 1.0f, 0.0f, 0.0f);
        Mesh* mesh = CM_Init(RND_SECTION_FLAGS, RND_VF_MESH, RND_INDEX_16);
        for (const SceneSection& s : sections) {
            MeshMaterial material = rnd_test_material();
            if (s.blended) {
                material.flags = 0;
                material.diffuse[3] = 0.5f;
            }
            for (int b = 0; b < 3; ++b) {
                material.bones[b] = s.bones[b];
            }
            material.baseTexture = s.baseTexture;
            MeshSection* section =
                CM_Addsection(mesh, RND_SECTION_FLAGS, material, RND_VF_MESH, RND_INDEX_16, 0, 0);
            if (!s.empty) {
                rnd_test_subset(section, 4, 6);
                CMS_Build(section, 1);
            }
        }
        record->data.mesh = mesh;
        record->data.bound = sphere(0.0f, 0.0f, 0.0f, radius);
        meshes.emplace_back();
        meshes.back().bind(record);
        record->detail = 1.0f;
        return record;
    }

    // A loaded object render type of the mesh.
    ObjectTypeResource* objectType(Resource* mesh, std::int32_t flags = 0) {
        auto* record = static_cast<ObjectTypeResource*>(res_test_loaded_type(UC_TROBJECT));
        record->data.mesh.bind(mesh);
        record->data.flags = flags;
        return record;
    }

    // A loaded light render type of the kind (D3DLIGHT_*, 0 for none).
    LightTypeResource* lightType(std::uint32_t kind, const Vector3& direction = {0, -1, 0}) {
        auto* record = static_cast<LightTypeResource*>(res_test_loaded_type(UC_TRLIGHT));
        record->data.light.type = kind;
        record->data.light.direction = {direction.x, direction.y, direction.z};
        record->data.light.position = {1.0f, 2.0f, 3.0f};
        return record;
    }

    // A render instance of type under parent with bones bone00, ..., each
    // placed at (x, y, z) render units; its bound a sphere there (metres).
    RenderInstanceResource* instanceIn(Resource* parent, Resource* type, float x, float y, float z,
                                       int bones = 1, float radius = 1.0f) {
        ResourceRef parentHandle;
        parentHandle.bind(parent);
        ResourceRef typeHandle;
        typeHandle.bind(type);
        std::vector<std::uint32_t> ids(static_cast<std::size_t>(bones > 0 ? bones : 1), 0u);
        auto* record = static_cast<RenderInstanceResource*>(
            res_create_render_instance(parentHandle, typeHandle, nullptr, bones, ids.data()));
        Matrix4 at = placement(0.0f, 0.0f, x, y, z);
        for (RenderBone* bone = record->data.firstBone(); bone != nullptr;
             bone = RenderInstanceData::nextBone(bone)) {
            bone->local = at;
            bone->world = at;
        }
        record->bound = sphere(x * 0.1f, y * 0.1f, z * 0.1f, radius);
        return record;
    }

    // The camera at the origin looking along -z (aov 90, far 1000 render
    // units: its distance sphere reaches 150 m), in a full-screen viewport.
    CameraView* cameraView() {
        Resource* type = cameraType(90.0f, 1.0f, 1.0f, 1000.0f);
        typeData(type).fogEnable = 0.0f;
        Resource* camera = instanceIn(world, type, 0.0f, 0.0f, 0.0f);
        target = viewport(0.0f, 0.0f, 1.0f, 1.0f);
        view = activeView(target, camera);
        return view;
    }

    // One frame of the viewport, the frame counter moved on first.
    void frame() {
        ++world_frame_counter;
        driver()->draws.clear();
        driver()->lights.clear();
        target->render();
    }

    // A record whose data does not come: not loaded, and its load fails.
    static void unload(Resource* record) {
        record->setLoaded(0);
        record->state |= RES_STATE_LOAD_FAILED;
        record->dataLength = 1;
    }
    // Moves an instance's bones to (x, y, z) render units, as its world-tree
    // update does after a move.
    static void move(RenderInstanceResource* instance, float x, float y, float z) {
        Matrix4 at = placement(0.0f, 0.0f, x, y, z);
        for (RenderBone* bone = instance->data.firstBone(); bone != nullptr;
             bone = RenderInstanceData::nextBone(bone)) {
            bone->local = at;
            bone->world = at;
        }
        instance->updateWorldTreeNode();
    }

    static int count(const T_List& list) {
        int n = 0;
        for (T_ListNode* node = list.first(); node != nullptr; node = node->next()) {
            ++n;
        }
        return n;
    }
    static int count(const DualList& list, int slot = 0) {
        int n = 0;
        for (DualListNode* node = list.first(slot); node != nullptr; node = node->next(slot)) {
            ++n;
        }
        return n;
    }
    // The view's entry of an instance, or null.
    ObjectEntry* entryOf(Resource* instance) const {
        for (T_ListNode* node = view->objectEntries.first(); node != nullptr; node = node->next()) {
            auto* entry = static_cast<ObjectEntry*>(node);
            if (entry->instance.getResource() == instance) {
                return entry;
            }
        }
        return nullptr;
    }

    GameInstanceResource* world = nullptr;
    ResourceRef worldHandle;
    std::deque<ResourceRef> meshes;
    RenderViewport* target = nullptr;
    CameraView* view = nullptr;

private:
    float savedObjectDetail = 0.0f;
    float savedTextureDetail = 0.0f;
};
