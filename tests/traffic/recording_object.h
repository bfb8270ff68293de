#pragma once

// A game object of a recording native type, for the bound objects of network
// elements: every event it gets is logged with its code, whether it had a
// sender and its text. The resource engine is initialised, and the world's
// entries of its upward table installed, for the object's lifetime.

#include "platform/sys_token.h"
#include "resources/GameInstanceResource.h"
#include "resources/GameTypeResource.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"
#include "world/GameType.h"
#include "world/NativeInstance.h"
#include "world/world_services.h"

#include <functional>
#include <string>
#include <vector>

struct ObjectEvent {
    std::uint32_t code;
    bool sender;
    std::string text;
};

class EventRecordingType : public GameType {
public:
    void handleEvent(NativeInstance*, ResourceRef* sender, std::uint32_t code,
                     std::int32_t argument) override {
        const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
        events.push_back({code, sender != nullptr, text != nullptr ? text : ""});
        if (hook) {
            hook(events.back());
        }
    }

    std::vector<ObjectEvent> events;
    std::function<void(const ObjectEvent&)> hook;
};

class RecordingObject {
public:
    RecordingObject() {
        res_engine.init();
        world_install_services();
        type = record(UC_TGAME);
        native = new EventRecordingType;
        static_cast<GameTypeResource*>(type)->data.nativeType = native;
        native->typeRef.bind(type);
        type->setLoaded(1);
        Resource* made = record(UC_IGAME);
        auto* game = static_cast<GameInstanceResource*>(made);
        game->markLoaded();
        game->data.gameType.bind(type);
        game->data.eventMask = 0xFFFFFFFFu;
        ResourceRef self;
        self.bind(made);
        game->data.nativeInstance = native->createInstance(self, "");
        handle.bind(made);
    }
    ~RecordingObject() {
        if (Resource* made = handle.getResource()) {
            made->unload(1);
        }
        handle.release();
        res_engine.deinit();
        world_remove_services();
    }
    RecordingObject(const RecordingObject&) = delete;
    RecordingObject& operator=(const RecordingObject&) = delete;

    std::vector<ObjectEvent>& events() { return native->events; }

    ResourceRef handle;
    EventRecordingType* native = nullptr;

private:
    static Resource* record(std::uint32_t kind) {
        ResourceDescriptor descriptor;
        descriptor.type = kind;
        descriptor.id = res_engine.allocRuntimeId();
        descriptor.flags = kind == UC_IGAME ? RIF_INSTANCE | RIF_OBJECT : 0;
        return res_engine.createChild(descriptor.id, 0, descriptor, nullptr, 0, nullptr);
    }

    Resource* type = nullptr;
};
