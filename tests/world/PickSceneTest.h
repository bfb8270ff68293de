#pragma once

// A world test with a physics world and a render system on the record
// backend, joined through the physics, renderer and world entries of the
// upward tables, in a folder holding "box.msh": a box of edge 1 m about the
// origin whose front side (z = 0.5) is a grid of 5 x 5 vertices 0.25 m apart
// and whose other sides are one quad each, every vertex with its side's
// normal. The same file gives the box's mesh shape and its render mesh.

#include "host/win32/win32_window.h"
#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_resource_services.h"
#include "render/Mesh.h"
#include "render/MeshSection.h"
#include "render/MeshSubset.h"
#include "render/RenderSystem.h"
#include "render/rnd_settings.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/PhysicsBodyTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceServices.h"
#include "resources/res_create.h"
#include "tests/fixtures/convex_meshes.h"
#include "tests/fixtures/mesh_file_writer.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/DescribedRecord.h"
#include "tests/world/WorldTest.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The box's front side: grid vertex (column c, row r) of 5 x 5.
inline Vector3 pick_scene_grid_point(int c, int r) {
    return Vector3{-0.5f + 0.25f * static_cast<float>(c), -0.5f + 0.25f * static_cast<float>(r),
                   0.5f};
}

inline void write_pick_scene_box(const char* path) {
    MeshFileSection s;
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            s.positions.push_back(pick_scene_grid_point(c, r));
            s.normals.push_back({0, 0, 1});
        }
    }
    for (uint32_t r = 0; r < 4; ++r) {
        for (uint32_t c = 0; c < 4; ++c) {
            uint32_t a = r * 5 + c;
            s.indices.insert(s.indices.end(), {a, a + 1, a + 6, a, a + 6, a + 5});
        }
    }
    // The other sides of the box; side 1 of the seam box is the front one.
    TriangleMesh box = seam_box_mesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    for (std::size_t side = 0; side < 6; ++side) {
        if (side == 1) {
            continue;
        }
        const uint32_t base = static_cast<uint32_t>(s.positions.size());
        const uint32_t first = static_cast<uint32_t>(side * 4);
        Vector3 e1 = box.vertices[first + 1];
        Vector3 e2 = box.vertices[first + 2];
        e1.addScaled(box.vertices[first], -1.0f);
        e2.addScaled(box.vertices[first], -1.0f);
        Vector3 normal;
        normal.setCross(e1, e2);
        normal.normalize();
        for (uint32_t k = 0; k < 4; ++k) {
            s.positions.push_back(box.vertices[first + k]);
            s.normals.push_back(normal);
        }
        s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    MeshFileWriter writer(3);
    writer.section(s);
    writer.end();
    writer.save(path);
}

class PickSceneTest : public WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        phys_world->init();
        phys_install_resource_services();
        rnd_shadows = 0;
        rnd_test_use_record();
        ASSERT_TRUE(rnd_system.startup(640, 480, 16, 1));
        write_pick_scene_box("box.msh");
        ResourceRef none;
        mesh.bind(res_create_mesh(none, "box.msh"));
        ASSERT_NE(boxMesh(), nullptr);
        // The frame's updates build the loaded mesh.
        res_engine.processUpdates();
        ASSERT_EQ(CM_Countdirty(boxMesh()), 0);
    }
    void TearDown() override {
        // Meshes go back to the renderer while it still takes them.
        for (Resource* made : renderRecords) {
            made->unload(1);
        }
        mesh.getResource()->unload(1);
        mesh.release();
        if (rnd_system.driver() != nullptr) {
            win32_destroy_window(rnd_system.driver()->window());
        }
        rnd_system.shutdown();
        WorldTest::TearDown();
        phys_world->clear();
        res_services = ResourceServices{};
    }

    // The box mesh, loaded now.
    Mesh* boxMesh() {
        auto* data = static_cast<MeshData*>(mesh.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
        return data != nullptr ? data->mesh : nullptr;
    }

    // A loaded run-time record of type with text as its description,
    // unloaded after the test.
    Resource* described(uint32_t type, const std::string& text) {
        Resource* record = rnd_test_loaded_record(type, text);
        renderRecords.push_back(record);
        return record;
    }

    // An object render type drawing the box mesh.
    Resource* boxRenderType() {
        Resource* type = described(UC_TROBJECT, "\r\n");
        static_cast<ObjectTypeResource*>(type)->data.mesh.assign(mesh);
        return type;
    }

    // The massless body type of the box's mesh shape (a triangle mesh).
    BodyDefinition* boxDefinition() {
        Resource* type = described(UC_TPHYSICSBODY, "shape box.msh\r\nmass 0\r\ntype 7\r\n");
        return static_cast<PhysicsBodyTypeResource*>(type)->data.definition;
    }

    // Every vertex position of the mesh in order (render units).
    static std::vector<Vector3> positions(Mesh* of) {
        std::vector<Vector3> out;
        for (std::uint32_t i = 0; i < of->sectionCount; ++i) {
            MeshSection* section = of->sections[i];
            int batch = 0;
            for (MeshSubset* subset = CMS_Nextsubset(section, &batch, nullptr); subset != nullptr;
                 subset = CMS_Nextsubset(section, &batch, subset)) {
                for (int n = 0; n < subset->vertexCount; ++n) {
                    CMS_Seekvertex(subset, 0, n);
                    const float* p = section->current.position;
                    out.push_back(Vector3{p[0], p[1], p[2]});
                }
            }
        }
        return out;
    }

    // A camera view under world at distance in front of the origin (its
    // forward axis is its local -z), angle of view 90 and ratio 1, shown
    // alone in a full-screen viewport; both handles are bound.
    void viewFrom(Resource* world, float distance, ResourceRef& camera, ResourceRef& viewport) {
        ResourceRef worldHandle;
        worldHandle.bind(world);
        ResourceRef cameraType;
        cameraType.bind(
            res_create_camera_type(worldHandle, 1.0f, 90.0f, 0.1f, 100.0f, 0.2f, 2.0f, 0));
        std::uint32_t bones[1] = {0};
        camera.bind(res_create_render_instance(worldHandle, cameraType, nullptr, 1, bones));
        ASSERT_NE(camera.getResource(), nullptr);
        renderRecords.insert(renderRecords.begin(), camera.getResource());
        Matrix4& placement =
            static_cast<RenderInstanceResource*>(camera.getResource())->data.firstBone()->world;
        placement.setIdentity();
        placement.m[3][2] = distance * 10.0f;
        viewport.bind(res_create_viewport(0, 0, 0.0f, 0.0f, 1.0f, 1.0f));
        rnd_system.activateViewport(viewport, -1);
        rnd_system.addCamera(viewport, camera);
        rnd_system.activateCamera(viewport, camera, nullptr, 0);
    }

    ResourceRef mesh;
    std::vector<Resource*> renderRecords;
};
