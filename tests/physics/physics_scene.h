/*
 * Gives each physics test a fresh world and a root node to build trees under. The service table,
 * frame counter, resource engine and physics world are global, so setup brings them up in order
 * and teardown takes them down again before the next test. Tree building is forwarded to the
 * builder's free functions, so tests and other users of the builder get the same nodes.
 */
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
#include "tests/physics/physics_scene_builder.h"
#include "tests/support/WorkFolder.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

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
        // Must come before the world root is created, since these entries make an instance's first
        // bounds.
        phys_install_resource_services();
        root = scene_world_root();
        rootRef.bind(root);
    }
    void TearDown() override {
        // The order matters: the collision list is global and would carry over into the next test,
        // the reference is dropped while the engine is still up, and the engine goes down before
        // the service entries are cleared because instances destroy their bodies through them.
        scene_forget_active_collisions();
        rootRef.release();
        res_engine.deinit();
        phys_world->clear();
        res_services = ResourceServices{};
        folder.reset();
    }

    // The builder's operations (physics_scene_builder.h) under their short names.
    static GameInstanceResource* gameNode(Resource* parent, uint32_t flags, const Bound& bound) {
        return scene_game_node(parent, flags, bound);
    }
    // Every corner must index into points; nothing checks it.
    static void setTriangles(GameInstanceResource* record, const std::vector<Vector3>& points,
                             const std::vector<std::array<uint32_t, 3>>& corners) {
        scene_set_triangles(record, points, corners);
    }
    GameInstanceResource* floor(Resource* parent) { return scene_floor(parent); }
    // Set the body's position first: the object's box is centred on it at creation.
    GameInstanceResource* object(Resource* parent, RigidBody* body) {
        return scene_object(parent, body);
    }

    // "Meshes/cube.msh": the cube from 0 to 2 m on every axis, faces outwards.
    static const char* cubeMesh() {
        std::filesystem::create_directories("Meshes");
        MeshFileWriter w(3);
        MeshFileSection s;
        s.positions = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                       {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
        // Two triangles per face. The first, 0, 2, 1, has edges (2, 2, 0) and (2, 0, 0), whose
        // cross product (0, 0, -4) points out of the z = 0 face.
        s.indices = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                     2, 3, 7, 2, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
        w.section(s);
        w.end();
        // ASSERT_TRUE needs a void function, so a failed save is only recorded and the path is
        // still returned.
        EXPECT_TRUE(w.save("Meshes/cube.msh"));
        return "Meshes/cube.msh";
    }

    std::unique_ptr<WorkFolder> folder;
    GameInstanceResource* root = nullptr;
    ResourceRef rootRef;
};
