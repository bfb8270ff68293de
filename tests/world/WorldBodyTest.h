#pragma once

// A world test with a physics world: rigid bodies placed through physics
// instances under a game object, as listener slots and object types reach
// them.

#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "resources/SoundResource.h"
#include "resources/res_create.h"
#include "tests/world/WorldTest.h"

class WorldBodyTest : public WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        phys_world->init();
        owner = record(UC_IGAME);
        owner->setLoaded(1);
        definition = phys_world->createDefinition(1.0f, 1, 0.5f, 0.0f, 0.0f, nullptr);
    }
    void TearDown() override {
        clearWorld();
        phys_world->clear();
        WorldTest::TearDown();
    }

    // A body at position with rotation and the physics instance that places
    // it under the owner.
    Resource* placedBody(const Vector3& position, const Matrix3& rotation,
                         RigidBody** made = nullptr) {
        RigidBody* body = phys_world->createBody(definition, position, &rotation);
        ResourceRef parent;
        parent.bind(owner);
        Resource* instance = res_create_physics_instance(parent, 0, body, nullptr);
        if (made != nullptr) {
            *made = body;
        }
        return instance;
    }

    static Matrix3 rotationOf(const float rows[3][3]) {
        Matrix3 m;
        m.setZero();
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                m.m[r][c] = rows[r][c];
            }
        }
        return m;
    }

    // A loaded sound record whose sample slot is slot.
    static Resource* sound(int slot) {
        Resource* made = record(UC_SOUND);
        static_cast<SoundResource*>(made)->data.slot = slot;
        made->setLoaded(1);
        made->detail = 1.0f;
        return made;
    }

    Resource* owner = nullptr;
    BodyDefinition* definition = nullptr;
};
