#pragma once

// A world with players (with physics and the renderer's object entries, for
// the overlay's texts): the test Config object (its player settings set per
// test), player objects made by the player type, and stand-in objects that
// record the text commands they are sent and answer getInfo from a table.

#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "script/runtime/vm_fields.h"
#include "tests/world/RenderTypeTest.h"
#include "world/GameWorld.h"
#include "world/types/PlayerInstance.h"
#include "world/types/PlayerType.h"
#include "world/world_events.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// One text command a stand-in was sent.
struct HeardCommand {
    uint32_t object = 0;
    std::string text;
};

inline std::vector<HeardCommand> heard_commands;

// What a player controls or looks through (a car, a camera, a display): it
// records its commands; getInfo 1 names its physics instance (binding the
// out handle), 2 and 3 write its position and velocity when it has them,
// other codes answer from the table.
class StandInType : public GameType {
public:
    std::map<int, int32_t> answers;
    bool hasPosition = false;
    Vector3 position = {0.0f, 0.0f, 0.0f};
    bool hasVelocity = false;
    Vector3 velocity = {0.0f, 0.0f, 0.0f};
    ResourceRef physics;
    // Runs in the object's control pass.
    std::function<void()> onControl;

    void control(NativeInstance* record, float dt) override {
        (void)record;
        (void)dt;
        if (onControl) {
            onControl();
        }
    }
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override {
        (void)sender;
        if (code != WORLD_EVENT_COMMAND) {
            return;
        }
        const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
        Resource* object = record->self.getResource();
        heard_commands.push_back({object != nullptr ? object->id : 0, text != nullptr ? text : ""});
    }
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        (void)record;
        if (code == 1 && physics.getResource() != nullptr) {
            if (auto* out = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE))) {
                out->assign(physics);
            }
            return static_cast<int32_t>(physics.id());
        }
        if ((code == 2 && hasPosition) || (code == 3 && hasVelocity)) {
            if (auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR))) {
                *out = code == 2 ? position : velocity;
            }
            return 1;
        }
        auto found = answers.find(code);
        return found != answers.end() ? found->second : 0;
    }
};

class PlayerTest : public RenderTypeTest {
public:
    void SetUp() override {
        RenderTypeTest::SetUp();
        heard_commands.clear();
        Resource* config = object(typeWith(nullptr));
        configObject = world_new_script_object(scripts(), "Config");
        data(config).scriptObject = configObject;
        world_game.config.bind(config);
        vm_set_float_field(configObject, "player_damage_multiplier", 0.75f);
        vm_set_float_field(configObject, "controller_deadzone", 0.15f);
    }
    void TearDown() override {
        world_game.config.release();
        RenderTypeTest::TearDown();
    }

    // A player object of a new player type, made with the parameter text.
    Resource* makePlayer(const char* params = "2 0 1") {
        playerType = new PlayerType;
        return object(typeWith(playerType), false, nullptr, params);
    }
    static PlayerInstance* player(Resource* object) {
        return static_cast<PlayerInstance*>(data(object).nativeInstance);
    }
    // A stand-in object; its type is given out for its answers.
    Resource* standIn(StandInType** type = nullptr) {
        auto* made = new StandInType;
        if (type != nullptr) {
            *type = made;
        }
        Resource* standing = object(typeWith(made));
        data(standing).eventMask = WORLD_EVENT_COMMAND;
        return standing;
    }
    // A car: getInfo 7 answers 5, 48 (its views) 2.
    Resource* car(StandInType** type = nullptr) {
        StandInType* made = nullptr;
        Resource* object = standIn(&made);
        made->answers = {{7, 5}, {48, 2}};
        if (type != nullptr) {
            *type = made;
        }
        return object;
    }

    void command(Resource* target, const char* text) {
        world_game.sendTextEvent(ref(target), nullptr, WORLD_EVENT_COMMAND, text, nullptr);
    }
    // "<word> 0x<id>" to the player.
    void command(Resource* target, const char* word, Resource* named) {
        char text[128];
        sys_snprintf(text, sizeof(text), "%s 0x%x", word, named != nullptr ? named->id : 0u);
        command(target, text);
    }
    int32_t info(Resource* target, int code, int32_t argument = 0) {
        return world_game.getInfo(ref(target), code, argument);
    }
    // The commands object heard, in order, and forgets every recorded one.
    static std::vector<std::string> heard(const Resource* object) {
        std::vector<std::string> texts;
        for (const HeardCommand& command : heard_commands) {
            if (command.object == object->id) {
                texts.push_back(command.text);
            }
        }
        return texts;
    }
    static std::string hex(const Resource* object) {
        char text[16];
        sys_snprintf(text, sizeof(text), "0x%x", object != nullptr ? object->id : 0u);
        return text;
    }

    Instance* configObject = nullptr;
    PlayerType* playerType = nullptr;
};
