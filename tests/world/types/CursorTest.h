#pragma once

// A world for the cursor: the pick scene's camera view 5 m in front of two
// boxes (A at x = -0.75, B at x = 0.75) that log the GUI events they get, a
// listener that logs those sent to the cursor, a camera stand-in that logs
// its text commands, a stand-in controller and a cursor of the cursor type,
// activated with both, under the world object.

#include "physics/RigidBody.h"
#include "platform/sys_token.h"
#include "resources/PhysicsInstanceData.h"
#include "script/runtime/vm_fields.h"
#include "tests/world/PickSceneTest.h"
#include "tests/world/types/AxisStandIn.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/CursorInstance.h"
#include "world/types/CursorType.h"
#include "world/world_events.h"

#include <string>
#include <vector>

// One event a logging object got: its id, the text and the sender's id.
struct LoggedEvent {
    uint32_t to = 0;
    std::string text;
    uint32_t sender = 0;
    bool operator==(const LoggedEvent& other) const {
        return to == other.to && text == other.text && sender == other.sender;
    }
};

inline std::ostream& operator<<(std::ostream& out, const LoggedEvent& e) {
    return out << "{" << e.to << " \"" << e.text << "\" from " << e.sender << "}";
}

class CursorTest : public PickSceneTest {
public:
    void SetUp() override {
        PickSceneTest::SetUp();
        Resource* config = object(typeWith(nullptr));
        configObject = world_new_script_object(scripts(), "Config");
        data(config).scriptObject = configObject;
        world_game.config.bind(config);

        Resource* worldType = nullptr;
        nativeType(&worldType);
        world = object(worldType);
        boxA = box(-0.75f, &typeA, physicsA);
        boxB = box(0.75f, &typeB, physicsB);
        bodyA = PhysicsRef::acquireBody(physicsA)->body.get<RigidBody>();
        bodyB = PhysicsRef::acquireBody(physicsB)->body.get<RigidBody>();
        listener = logger(WORLD_EVENT_GUI, gui, nullptr);
        camera = logger(WORLD_EVENT_COMMAND, commands, nullptr);
        pad = new AxisStandIn;
        controller = object(typeWith(pad));
        viewFrom(world, 5.0f, view, viewport);

        cursorType = new CursorType;
        cursor = object(typeWith(cursorType), false, world);
        GameRef::addNotification(ref(cursor), ref(listener), WORLD_EVENT_GUI, 0, 0, nullptr);
        command(cursor,
                "activate " + std::to_string(controller->id) + " " + std::to_string(camera->id));
        phys_world->step(0.02f);
        // The frame places the view and gives it its world.
        rnd_system.renderFrame();
    }
    void TearDown() override {
        for (ResourceRef* physics : {&physicsA, &physicsB}) {
            if (Resource* made = physics->getResource()) {
                made->unload(1);
            }
            physics->release();
        }
        view.release();
        viewport.release();
        world_game.config.release();
        PickSceneTest::TearDown();
    }

    // An object that logs the events of code it gets into log; its type
    // into *type when asked for.
    Resource* logger(uint32_t code, std::vector<LoggedEvent>& log, RecordingType** type,
                     Resource* parent = nullptr) {
        Resource* typeRecord = nullptr;
        RecordingType* made = nativeType(&typeRecord);
        made->hook = [code, &log](const SlotCall& call) {
            if (call.slot == 11 && call.code == code) {
                auto* text = static_cast<const char*>(sys_token_get(call.argument, TOKEN_TEXT));
                log.push_back({call.object, text != nullptr ? text : "?", call.sender});
            }
        };
        if (type != nullptr) {
            *type = made;
        }
        Resource* logging = object(typeRecord, false, parent);
        data(logging).eventMask = 0xFFFFFFFFu;
        return logging;
    }
    // A box object at (x, 0, 0) under the world with its body.
    Resource* box(float x, RecordingType** type, ResourceRef& physics) {
        Resource* made = logger(WORLD_EVENT_GUI, gui, type, world);
        ResourceRef owner;
        owner.bind(made);
        EXPECT_EQ(PhysicsRef::create(physics, owner, boxDefinition(), {x, 0, 0}, nullptr, nullptr),
                  1);
        return made;
    }

    void command(Resource* to, const std::string& text) {
        world_game.sendTextEvent(ref(to), nullptr, WORLD_EVENT_COMMAND, text.c_str(), nullptr);
    }
    CursorInstance* record() { return static_cast<CursorInstance*>(data(cursor).nativeInstance); }
    // The pointer at (x, y), then one frame of the animate pass.
    void frameAt(float x, float y = 0.0f) {
        command(cursor, "move " + std::to_string(x) + "," + std::to_string(y));
        frame();
    }
    void frame() { cursorType->animate(record(), 0.02f); }
    // Button 1 (axis 45) or button 2 (axis 46) down or up.
    void button(int which, bool down) { pad->steps[44 + which] = down ? 127 : 0; }

    static int token(RigidBody* body) { return sys_token_of(body, TOKEN_BODY); }
    // An id or token as "%d" writes it.
    static int32_t number(long long n) { return static_cast<int32_t>(static_cast<uint32_t>(n)); }
    // "<code> <cursor id> ..." with the numbers that follow.
    std::string line(int code, std::initializer_list<long long> rest) const {
        std::string text = std::to_string(code) + " " + std::to_string(number(cursor->id));
        for (long long n : rest) {
            text += " " + std::to_string(number(n));
        }
        return text;
    }
    // The GUI events whose code (first number) is one of codes.
    std::vector<LoggedEvent> guiOf(std::initializer_list<int> codes) const {
        std::vector<LoggedEvent> out;
        for (const LoggedEvent& e : gui) {
            for (int code : codes) {
                if (std::stoi(e.text) == code) {
                    out.push_back(e);
                }
            }
        }
        return out;
    }

    Instance* configObject = nullptr;
    Resource* world = nullptr;
    Resource* boxA = nullptr;
    Resource* boxB = nullptr;
    RecordingType* typeA = nullptr;
    RecordingType* typeB = nullptr;
    ResourceRef physicsA;
    ResourceRef physicsB;
    RigidBody* bodyA = nullptr;
    RigidBody* bodyB = nullptr;
    Resource* listener = nullptr;
    Resource* camera = nullptr;
    AxisStandIn* pad = nullptr;
    Resource* controller = nullptr;
    ResourceRef view;
    ResourceRef viewport;
    CursorType* cursorType = nullptr;
    Resource* cursor = nullptr;
    std::vector<LoggedEvent> gui;
    std::vector<LoggedEvent> commands;
};
