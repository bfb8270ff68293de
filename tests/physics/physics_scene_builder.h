#pragma once

// Builds world trees on the run-time creation operations, for the physics
// tests and benchmarks: game instances (a world root, static triangle lists)
// and objects whose bodies have a physics-instance child. Needs an initialised
// resource engine; the physics entries of its table make the instances' first
// bounds and let them destroy their bodies.

#include "physics/RigidBody.h"
#include "physics/phys_world_tree.h"
#include "platform/Bound.h"
#include "platform/T_List.h"
#include "platform/sys_memory.h"
#include "resources/GameInstanceResource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_create.h"
#include "resources/res_types.h"

#include <array>
#include <cstring>
#include <vector>

inline Bound scene_box(Vector3 centre, Vector3 half) {
    return {BOUND_AABB, centre, half};
}

inline Bound scene_everything() {
    return {BOUND_INF, {}, {}};
}

// A loaded game instance under parent with flags beside RIF_INSTANCE.
inline GameInstanceResource* scene_game_node(Resource* parent, uint32_t flags, const Bound& bound) {
    ResourceDescriptor d;
    d.type = UC_IGAME;
    d.id = res_engine.allocRuntimeId();
    d.flags = RIF_INSTANCE | flags;
    auto* record =
        static_cast<GameInstanceResource*>(res_engine.createChild(d.id, 0, d, &bound, 0, parent));
    record->markLoaded();
    return record;
}

// A world root (RIF_WORLDTREEROOT) below the engine's root, holding everything.
inline GameInstanceResource* scene_world_root() {
    return scene_game_node(res_engine.root(), RIF_WORLDTREEROOT, scene_everything());
}

// Gives a game instance a static triangle list over points; each triangle's
// normal follows its counter-clockwise corners.
inline void scene_set_triangles(GameInstanceResource* record, const std::vector<Vector3>& points,
                                const std::vector<std::array<uint32_t, 3>>& corners) {
    GameInstanceData& data = record->data;
    data.pointCount = static_cast<uint32_t>(points.size());
    data.points = static_cast<Vector3*>(sys_alloc(int(points.size() * sizeof(Vector3))));
    std::memcpy(data.points, points.data(), points.size() * sizeof(Vector3));
    data.triangleCount = static_cast<uint32_t>(corners.size());
    data.triangles =
        static_cast<InstanceTriangle*>(sys_alloc(int(corners.size() * sizeof(InstanceTriangle))));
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
inline GameInstanceResource* scene_floor(Resource* parent) {
    GameInstanceResource* record =
        scene_game_node(parent, 0, scene_box({0, 0, 0}, {50, 0.01f, 50}));
    scene_set_triangles(record, {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}},
                        {{{0, 3, 2}}, {{0, 2, 1}}});
    return record;
}

// Gives the object body through a new physics-instance child: the body's
// owner is the object and its bounds node the instance.
inline Resource* scene_attach_body(Resource* object, RigidBody* body) {
    ResourceRef parentRef;
    parentRef.bind(object);
    Resource* instance = res_create_physics_instance(parentRef, 0, body, nullptr);
    body->owner.bind(object);
    body->boundsNode.bind(instance);
    return instance;
}

// An object (RIF_OBJECT) under parent holding body, in a 2 m box around it.
inline GameInstanceResource* scene_object(Resource* parent, RigidBody* body) {
    GameInstanceResource* record =
        scene_game_node(parent, RIF_OBJECT, scene_box(body->state().position, {1, 1, 1}));
    scene_attach_body(record, body);
    return record;
}

// Empties the active-collision list, which outlives a test or a scene.
inline void scene_forget_active_collisions() {
    T_List& listed = phys_active_collision_list();
    while (T_ListNode* node = listed.first()) {
        node->unlink();
        delete node;
    }
}
