#pragma once

// A native test with game objects the test makes itself: records of game
// types whose native half the test gives (or none: the type is the script
// instance's class), under the parent the world's fixture lets go, and
// script objects of the handle classes whose "ptr" names a handle they own.

#include "bindings/bind_conventions.h"
#include "resources/GameInstanceResource.h"
#include "resources/res_types.h"
#include "script/runtime/Instance.h"
#include "tests/bindings/WorldBindingsTest.h"

#include <memory>
#include <vector>

class GameObjectsTest : public WorldBindingsTest {
public:
    // A loaded record of the type under parent (null: the engine's root).
    static Resource* record(uint32_t type, Resource* parent = nullptr) {
        ResourceDescriptor descriptor;
        descriptor.type = type;
        descriptor.id = res_engine.allocRuntimeId();
        descriptor.flags = type == UC_IGAME ? RIF_INSTANCE | RIF_OBJECT : 0;
        Resource* made = res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, parent);
        made->setLoaded(1);
        return made;
    }
    // A game object of a new game type with native as its native half (the
    // test keeps it; null for none: the type is script's class), script as
    // its script instance (pinned), receiving the events of mask.
    Resource* gameObject(GameType* native, Instance* script = nullptr, uint32_t mask = 0) {
        Resource* type = record(UC_TGAME);
        GameTypeData& typeData = static_cast<VmrunGameType*>(type)->data;
        typeData.nativeType = native;
        if (native != nullptr) {
            nativeTypes.emplace_back(native);
            native->typeRef.bind(type);
        } else if (script != nullptr) {
            typeData.scriptClass = script->getClass();
        }
        Resource* made = record(UC_IGAME, res_engine.getById(parentId, 0));
        auto* game = static_cast<GameInstanceResource*>(made);
        game->markLoaded();
        game->data.gameType.bind(type);
        game->data.eventMask = mask;
        if (native != nullptr) {
            ResourceRef self;
            self.bind(made);
            game->data.nativeInstance = native->createInstance(self, "");
        }
        if (script != nullptr) {
            script->flags |= VM_INSTANCE_PINNED;
            game->data.scriptObject = script;
        }
        return made;
    }
    // A new object of the class (pinned), no constructor run.
    Instance* scriptObject(const char* className) {
        Instance* made = machine->lookupClass(nullptr, className)->newInstance();
        made->flags |= VM_INSTANCE_PINNED;
        return made;
    }
    // A pinned object of a handle class whose "ptr" names a new handle bound
    // to target (null: an empty handle), which the object owns as
    // ResourceRef.newNative makes it own one.
    Instance* handleObject(const char* className, Resource* target) {
        Instance* made = scriptObject(className);
        ResourceRef* handle = bind_new_handle(nullptr);
        handle->bind(target);
        vm_set_int_field_at(made, 0, sys_token_of(handle, TOKEN_RESOURCE));
        return made;
    }

private:
    // Outlive the objects, which the fixture lets go in its tear-down.
    std::vector<std::unique_ptr<GameType>> nativeTypes;
};
