#pragma once

// A small world built on the run-time creation operations, with the resource
// engine and the physics world joined by physics' upward entries: a world
// root, game instances carrying static triangle lists, and objects whose
// bodies have a physics-instance child.

#include "physics/BodyDefinition.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "physics/phys_resource_services.h"
#include "physics/phys_world_tree.h"
#include "platform/Bound.h"
#include "platform/T_List.h"
#include "platform/sys_memory.h"
#include "resources/GameInstanceResource.h"
#include "resources/PhysicsInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourceServices.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "resources/world_frame_counter.h"
#include "tests/fixtures/mesh_file_writer.h"
#include "tests/support/WorkFolder.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

inline Bound scene_box(Vector3 centre, Vector3 half) {
    return {BOUND_AABB, centre, half};
}

inline Bound scene_everything() {
    return {BOUND_INF, {}, {}};
}

class PhysicsScene : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        folder =
            std::make_unique<WorkFolder>(std::string(info->test_suite_name()) + "." + info->name());
        res_services = ResourceServices{};
        world_frame_counter = 1;
        res_engine.init();
        phys_world->init();
        phys_install_resource_services();
        Bound all = scene_everything();
        root = gameNode(res_engine.root(), RIF_WORLDTREEROOT, all);
        rootRef.bind(root);
    }
    void TearDown() override {
        // The active-collision list outlives a test: empty it for the next.
        T_List& listed = phys_active_collision_list();
        while (T_ListNode* node = listed.first()) {
            node->unlink();
            delete node;
        }
        rootRef.release();
        res_engine.deinit();
        phys_world->clear();
        res_services = ResourceServices{};
        folder.reset();
    }

    // A loaded game instance under parent with flags beside RIF_INSTANCE.
    static GameInstanceResource* gameNode(Resource* parent, uint32_t flags, const Bound& bound) {
        ResourceDescriptor d;
        d.type = UC_IGAME;
        d.id = res_engine.allocRuntimeId();
        d.flags = RIF_INSTANCE | flags;
        auto* record = static_cast<GameInstanceResource*>(
            res_engine.createChild(d.id, 0, d, &bound, 0, parent));
        record->markLoaded();
        return record;
    }

    // Gives a game instance a static triangle list over points; each
    // triangle's normal follows its counter-clockwise corners.
    static void setTriangles(GameInstanceResource* record, const std::vector<Vector3>& points,
                             const std::vector<std::array<uint32_t, 3>>& corners) {
        GameInstanceData& data = record->data;
        data.pointCount = static_cast<uint32_t>(points.size());
        data.points = static_cast<Vector3*>(sys_alloc(int(points.size() * sizeof(Vector3))));
        std::memcpy(data.points, points.data(), points.size() * sizeof(Vector3));
        data.triangleCount = static_cast<uint32_t>(corners.size());
        data.triangles = static_cast<InstanceTriangle*>(
            sys_alloc(int(corners.size() * sizeof(InstanceTriangle))));
        for (size_t i = 0; i < corners.size(); ++i) {
            InstanceTriangle& t = data.triangles[i];
            t.surface = static_cast<uint32_t>(i);
            for (int k = 0; k < 3; ++k) {
                t.corners[k] = corners[i][k];
            }
            const Vector3& a = points[corners[i][0]];
            const Vector3& b = points[corners[i][1]];
            const Vector3& c = points[corners[i][2]];
            Vector3 e1 = {b.x - a.x, b.y - a.y, b.z - a.z};
            Vector3 e2 = {c.x - a.x, c.y - a.y, c.z - a.z};
            t.normal.setCross(e1, e2);
            t.normal.normalize();
            t.cacheEntry = nullptr;
        }
    }

    // The two-triangle floor y = 0 from -50 to 50 m, facing up, in a thin box.
    GameInstanceResource* floor(Resource* parent) {
        Bound box = scene_box({0, 0, 0}, {50, 0.01f, 50});
        GameInstanceResource* record = gameNode(parent, 0, box);
        setTriangles(record, {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}},
                     {{{0, 3, 2}}, {{0, 2, 1}}});
        return record;
    }

    // An object (RIF_OBJECT) under parent holding body through a physics
    // instance; the body's owner is the object and its bounds node the
    // instance.
    GameInstanceResource* object(Resource* parent, RigidBody* body) {
        Bound box = scene_box(body->state().position, {1, 1, 1});
        GameInstanceResource* record = gameNode(parent, RIF_OBJECT, box);
        ResourceRef parentRef;
        parentRef.bind(record);
        Resource* instance = res_create_physics_instance(parentRef, 0, body, nullptr);
        body->owner.bind(record);
        body->boundsNode.bind(instance);
        return record;
    }

    // "Meshes/cube.msh": the cube from 0 to 2 m on every axis, faces outwards.
    static const char* cubeMesh() {
        std::filesystem::create_directories("Meshes");
        MeshFileWriter w(3);
        MeshSection s;
        s.positions = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                       {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
        s.indices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                     2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
        w.section(s);
        w.end();
        EXPECT_TRUE(w.save("Meshes/cube.msh"));
        return "Meshes/cube.msh";
    }

    std::unique_ptr<WorkFolder> folder;
    GameInstanceResource* root = nullptr;
    ResourceRef rootRef;
};
