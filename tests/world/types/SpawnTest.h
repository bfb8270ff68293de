#pragma once

// The bullet and effect types' tests: creation blocks handed over as the
// types receive them, and bodies of physics instances.

#include "physics/RigidBody.h"
#include "platform/sys_token.h"
#include "resources/PhysicsInstanceData.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/PhysicsRef.h"
#include "world/types/SpawnBlock.h"

#include <string>

// The creation text "@N" of a block, N its token. The test drops the token
// (sys_token_drop) once the creation call has returned.
inline std::string spawn_text(SpawnHeader& block) {
    return "@" + std::to_string(sys_token_of(&block, TOKEN_SPAWN));
}

class SpawnTest : public WorldTypesTest {
public:
    // A game object of typeRecord made from block, the block's token gone
    // again after the call.
    Resource* spawnFrom(Resource* typeRecord, SpawnHeader& block, Resource* parent = nullptr) {
        Resource* made = spawn(typeRecord, spawn_text(block), parent);
        sys_token_drop(&block);
        return made;
    }
    static RigidBody* bodyOf(ResourceRef& physics) {
        PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
        return data != nullptr ? data->body.get<RigidBody>() : nullptr;
    }
    // A handle kept until the test ends.
    ResourceRef& keep(Resource* target) { return ref(target); }
};
