// Collision, hit, touch and touch-ended events from a stepped physics world
// to run-time game objects under a world root: the owner's native type gets
// the record's token, a script owner the text naming the other party.
#include "platform/sys_file.h"
#include "platform/sys_text.h"
#include "script/runtime/JavaMachine.h"
#include "tests/physics/contact_harness.h"
#include "tests/physics/physics_scene_builder.h"
#include "tests/world/WorldTest.h"

#include <string>

namespace {

class ContactEvents : public WorldTest {
public:
    void SetUp() override {
        WorldTest::SetUp();
        phys_world->init();
        worldRoot = scene_world_root();
        // Texts become Strings of the test's machine.
        machine = scripts();
        script = typeWith(nullptr);
        native = nativeType(&nativeRecord);
    }
    void TearDown() override {
        scene_forget_active_collisions();
        phys_world->clear();
        WorldTest::TearDown();
    }

    // A game object under the world root owning body through its physics
    // instance: scripted, or of the recording native type.
    Resource* owner(RigidBody* body, bool scripted) {
        Resource* made =
            scripted ? object(script, true, worldRoot) : object(nativeRecord, false, worldRoot);
        data(made).eventMask = 0xFFFFFFFFu;
        scene_attach_body(made, body);
        return made;
    }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) {
            phys_world->step(0.02f);
        }
    }
    // The texts of the script calls with code, in order.
    std::vector<std::string> texts(int code) const {
        std::vector<std::string> out;
        for (const ScriptCall& call : script_calls.calls) {
            if (call.arguments.size() == 3 && call.arguments[1].integer == code) {
                const char* text = machine->stringText(call.arguments[2].object);
                out.push_back(text != nullptr ? text : "(null)");
            }
        }
        return out;
    }
    static std::string id_text(Resource* object) {
        char text[16];
        sys_snprintf(text, sizeof text, "%d", static_cast<int>(object->id));
        return text;
    }
    // The native type's deliveries of code.
    static std::vector<SlotCall> native_events(uint32_t code) {
        std::vector<SlotCall> out;
        for (const SlotCall& call : slot_log) {
            if (call.slot == 11 && call.code == code) {
                out.push_back(call);
            }
        }
        return out;
    }

    JavaMachine* machine = nullptr;
    Resource* script = nullptr;
    Resource* nativeRecord = nullptr;
    RecordingType* native = nullptr;
    Resource* worldRoot = nullptr;
};

// Two balls meet head on: both owners hear of the impact.
TEST_F(ContactEvents, AnImpactNamesTheOtherOwnerToTheScriptAndGivesTheNativeTheContact) {
    phys_world->gravityOn = 0;
    RigidBody* ball = body_at(sphere_definition(1.0f), -2.0f, 0.0f, 0.0f);
    RigidBody* ground = body_at(sphere_definition(1.0f), 2.0f, 0.0f, 0.0f);
    ball->state().velocity.set(3.0f, 0.0f, 0.0f);
    ground->state().velocity.set(-3.0f, 0.0f, 0.0f);
    Resource* ballOwner = owner(ball, true);
    Resource* groundOwner = owner(ground, false);
    // The native handler reads the record while it lives.
    RigidBody* seen[2] = {};
    int token = 0;
    native->hook = [&](const SlotCall& call) {
        if (call.slot == 11 && call.code == 1) {
            token = call.argument;
            auto* record = static_cast<ContactJoint*>(sys_token_get(token, TOKEN_CONTACT));
            if (record != nullptr) {
                seen[0] = record->firstBody();
                seen[1] = record->secondBody();
            }
        }
    };
    for (int step = 0; step < 60 && texts(1).empty(); ++step) {
        phys_world->step(0.02f);
    }
    std::vector<std::string> got = texts(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], id_text(groundOwner));
    const ScriptCall& call = script_calls.calls.back();
    EXPECT_EQ(call.method, "handleEvent");
    EXPECT_EQ(call.arguments[0].object, nullptr); // physics sends without a sender
    std::vector<SlotCall> hits = native_events(1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, groundOwner->id);
    EXPECT_EQ(hits[0].sender, 0u);
    // The pass met the pair from whichever ball it walked first.
    EXPECT_TRUE((seen[0] == ball && seen[1] == ground) || (seen[0] == ground && seen[1] == ball));
    // The balls parted within the step and the contact went with it: its
    // token names nothing, and sent again it delivers nothing.
    EXPECT_EQ(sys_token_get(token, TOKEN_CONTACT), nullptr);
    size_t before = script_calls.calls.size();
    world_game.sendEvent(ref(ballOwner), nullptr, 1, token, nullptr);
    EXPECT_EQ(script_calls.calls.size(), before);
}

// A part attached to a car-like root collides: the text names the root's
// owner, not the part's.
TEST_F(ContactEvents, ACollisionNamesTheOtherPartysRootOwner) {
    phys_world->gravityOn = 0;
    RigidBody* car = body_at(sphere_definition(1.0f), 0.0f, 0.0f, 0.0f);
    RigidBody* part = phys_world->createAttachedBody(car, sphere_definition(1.0f),
                                                     Vector3{0.0f, 1.0f, 0.0f}, nullptr);
    ASSERT_NE(part, nullptr);
    RigidBody* ball = body_at(sphere_definition(1.0f), 0.0f, 2.0f, 0.0f);
    Resource* carOwner = owner(car, false);
    owner(part, false);
    Resource* ballOwner = owner(ball, true);
    Vector3 pa = {0.0f, -0.5f, 0.0f};
    Vector3 pb = {0.0f, 0.5f, 0.0f};
    Vector3 n = {0.0f, 1.0f, 0.0f};
    ContactJoint* contact =
        phys_world->addContact(ball, part, nullptr, nullptr, nullptr, pa, pb, n, 0.0f, 1.0f);
    ASSERT_NE(contact, nullptr);
    int token = sys_token_of(contact, TOKEN_CONTACT);
    world_game.sendEvent(ref(ballOwner), nullptr, 1, token, nullptr);
    // A sender decides which party is named.
    world_game.sendEvent(ref(ballOwner), &ref(carOwner), 1, token, nullptr);
    std::vector<std::string> got = texts(1);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], id_text(carOwner));
    EXPECT_EQ(got[1], id_text(ballOwner));
    phys_world->removeContact(contact);
}

TEST_F(ContactEvents, AHitCreditsWhomTheOtherPartyNamesWithTheDamage) {
    phys_world->gravityOn = 0;
    RigidBody* bullet = body_at(sphere_definition(1.0f), 0.0f, 1.0f, 0.0f);
    RigidBody* target = body_at(sphere_definition(1.0f), 0.0f, 0.0f, 0.0f);
    Resource* bulletOwner = owner(bullet, false);
    Resource* targetOwner = owner(target, true);
    Resource* shooter = object(script);
    // The bullet's type sets the out handle of getInfo 24 to its shooter.
    native->hook = [&](const SlotCall& call) {
        if (call.slot == 12 && call.code == 24) {
            auto* out = static_cast<ResourceRef*>(sys_token_get(call.argument, TOKEN_RESOURCE));
            if (out != nullptr) {
                out->bind(shooter);
            }
        }
    };
    Vector3 pa = {0.0f, -0.5f, 0.0f};
    Vector3 pb = {0.0f, 0.5f, 0.0f};
    Vector3 n = {0.0f, 1.0f, 0.0f};
    ContactJoint* contact =
        phys_world->addContact(bullet, target, nullptr, nullptr, nullptr, pa, pb, n, 0.0f, 1.0f);
    ASSERT_NE(contact, nullptr);
    int token = sys_token_of(contact, TOKEN_CONTACT);
    char hit[64];
    sys_snprintf(hit, sizeof hit, "%.2f,0x%x,%d", 12.5, static_cast<unsigned>(token), 3);
    // The bullet hits without a sender: the party that is not the target
    // is asked whom to credit.
    world_game.sendTextEvent(ref(targetOwner), nullptr, 4, hit, nullptr);
    // Forged, stale or malformed hit texts, and a hit without a text, reach
    // no script.
    char forged[64];
    sys_snprintf(forged, sizeof forged, "%.2f,0x%x,%d", 12.5, static_cast<unsigned>(token + 1), 3);
    world_game.sendTextEvent(ref(targetOwner), &ref(bulletOwner), 4, forged, nullptr);
    world_game.sendTextEvent(ref(targetOwner), &ref(bulletOwner), 4, "12.5", nullptr);
    world_game.sendEvent(ref(targetOwner), &ref(bulletOwner), 4, token, nullptr);
    std::vector<std::string> got = texts(4);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], id_text(shooter) + " 12.5");
    phys_world->removeContact(contact);
    world_game.sendTextEvent(ref(targetOwner), nullptr, 4, hit, nullptr);
    EXPECT_EQ(texts(4).size(), 1u);
}

// A touch-only bullet's hit names its touch record, live during the touch
// call: the script hears it alike; once the record's token is gone, nothing.
TEST_F(ContactEvents, AHitNamingALiveTouchRecordReachesTheScript) {
    phys_world->gravityOn = 0;
    RigidBody* bullet = body_at(sphere_definition(1.0f), 0.0f, 1.0f, 0.0f);
    RigidBody* target = body_at(sphere_definition(1.0f), 0.0f, 0.0f, 0.0f);
    owner(bullet, false);
    Resource* targetOwner = owner(target, true);
    Resource* shooter = object(script);
    native->hook = [&](const SlotCall& call) {
        if (call.slot == 12 && call.code == 24) {
            auto* out = static_cast<ResourceRef*>(sys_token_get(call.argument, TOKEN_RESOURCE));
            if (out != nullptr) {
                out->bind(shooter);
            }
        }
    };
    ContactJoint touch;
    touch.setup(bullet, target, nullptr, nullptr, nullptr, Vector3{0.0f, -0.5f, 0.0f},
                Vector3{0.0f, 0.5f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f}, 0.0f);
    int token = sys_token_of(&touch, TOKEN_TOUCH);
    char hit[64];
    sys_snprintf(hit, sizeof hit, "%.2f,0x%x,%d", 12.5, static_cast<unsigned>(token), 3);
    world_game.sendTextEvent(ref(targetOwner), nullptr, 4, hit, nullptr);
    sys_token_drop(&touch);
    world_game.sendTextEvent(ref(targetOwner), nullptr, 4, hit, nullptr);
    touch.release();
    std::vector<std::string> got = texts(4);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], id_text(shooter) + " 12.5");
}

// A touch-only probe resting on another body, then a sensor's overlap that
// begins and ends: the script hears the touched owner's id; a touch token
// kept past its call names nothing.
TEST_F(ContactEvents, TouchesNameTheTouchedOwnerAndTheirTokensEndWithTheCall) {
    phys_world->gravityOn = 0;
    RigidBody* sensor = body_at(sphere_definition(1.0f, 0, 1.0f), 0.0f, 0.0f, 0.0f);
    sensor->flags |= RB_TOUCHONLY | RB_SENSOR;
    RigidBody* ball = body_at(sphere_definition(1.0f), 1.2f, 0.0f, 0.0f);
    RigidBody* watcher = body_at(sphere_definition(1.0f), 0.0f, 5.0f, 0.0f);
    watcher->flags |= RB_TOUCHONLY;
    Resource* sensorOwner = owner(sensor, true);
    Resource* ballOwner = owner(ball, false);
    Resource* watcherOwner = owner(watcher, false);
    int kept = 0;
    native->hook = [&](const SlotCall& call) {
        if (call.slot == 11 && call.code == 32) {
            kept = call.argument;
        }
    };
    for (RigidBody* body : {sensor, ball, watcher}) {
        keep_awake(body);
    }
    steps(5);
    ball->state().position.x = 10.0f;
    ball->otherState().position.x = 10.0f;
    steps(5);
    std::vector<std::string> touched = texts(32);
    std::vector<std::string> ended = texts(64);
    ASSERT_EQ(touched.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(touched[0], id_text(ballOwner));
    EXPECT_EQ(ended[0], id_text(ballOwner));
    // A native owner gets the token itself; kept, it later names nothing.
    ball->state().position.set(0.0f, 5.9f, 0.0f);
    ball->otherState().position.set(0.0f, 5.9f, 0.0f);
    steps(1);
    ASSERT_EQ(native_events(32).size(), 1u);
    EXPECT_EQ(native_events(32)[0].object, watcherOwner->id);
    EXPECT_NE(kept, 0);
    EXPECT_EQ(sys_token_get(kept, TOKEN_TOUCH), nullptr);
    size_t before = script_calls.calls.size();
    world_game.sendEvent(ref(sensorOwner), nullptr, 32, kept, nullptr);
    world_game.sendEvent(ref(sensorOwner), nullptr, 64, kept, nullptr);
    EXPECT_EQ(script_calls.calls.size(), before);
}

// A touch record that lacks a body reaches no script, while the touch of a
// complete record names the party that is not the target.
TEST_F(ContactEvents, ATouchRecordWithoutItsSecondBodyDeliversNothing) {
    RigidBody* probe = body_at(sphere_definition(1.0f), 0.0f, 0.0f, 0.0f);
    Resource* probeOwner = owner(probe, true);
    struct Row {
        bool second;
        size_t calls;
    };
    static const Row rows[] = {{false, 0u}, {true, 1u}};
    RigidBody* other = body_at(sphere_definition(1.0f), 3.0f, 0.0f, 0.0f);
    Resource* otherOwner = owner(other, false);
    for (const Row& row : rows) {
        script_calls = ScriptCallRecorder();
        ContactJoint record;
        Vector3 zero = {0.0f, 0.0f, 0.0f};
        record.setup(probe, row.second ? other : nullptr, nullptr, nullptr, nullptr, zero, zero,
                     zero, 0.0f);
        int token = sys_token_of(&record, TOKEN_TOUCH);
        world_game.sendEvent(ref(probeOwner), nullptr, 32, token, nullptr);
        record.release();
        EXPECT_EQ(script_calls.calls.size(), row.calls) << row.second;
        if (row.calls == 1u) {
            EXPECT_EQ(texts(32)[0], id_text(otherOwner));
        }
    }
}

} // namespace
