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
#include <vector>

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
    // A recording object under parent (the root when null) whose hit events
    // (code 4) append their texts to texts.
    Resource* hitRecorder(std::vector<std::string>& texts, Resource* parent = nullptr) {
        Resource* recorderType = nullptr;
        RecordingType* recording = nativeType(&recorderType);
        std::vector<std::string>* into = &texts;
        recording->hook = [into](const SlotCall& call) {
            if (call.slot == 11 && call.code == 4) {
                const char* text =
                    static_cast<const char*>(sys_token_get(call.argument, TOKEN_TEXT));
                into->emplace_back(text != nullptr ? text : "");
            }
        };
        Resource* made =
            WorldTest::object(recorderType, false, parent != nullptr ? parent : res_engine.root());
        data(made).eventMask = 4;
        return made;
    }
};
