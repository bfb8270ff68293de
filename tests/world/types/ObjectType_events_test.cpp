// What generic objects do with collisions, hits, pickups, the despawn check
// and the animation restart command.
#include "physics/ContactJoint.h"
#include "physics/RigidBody.h"
#include "platform/Matrix4.h"
#include "platform/SoundVoiceManager.h"
#include "platform/sys_text.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/RenderInstanceData.h"
#include "resources/SoundResource.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/SfxRef.h"
#include "world/types/ObjectType.h"
#include "world/world_timers.h"

#include <string>

namespace {

// Sends placed objects the events of the running world and checks how they answer: code 1 for a
// collision, 4 for a hit, 16 for a command text, 32 for a touch and 128 for the despawn check.
// Contacts are built by hand and travel as integer tokens, not as pointers. The answers are read
// back from the record's health and splashes, the requests in the voice manager, the world's
// timers and its delete queue. objectOf() replaces object and instance, so the helpers speak of
// the object placed last.
class ObjectEvents : public WorldTypesTest {
public:
    void SetUp() override {
        WorldTypesTest::SetUp();
        sys_voice_manager.init();
        // The sounds come before any object, because objectOf() writes their ids into the material
        // line.
        hitSound = sound(2);
        crashSound = sound(3);
    }
    void TearDown() override {
        // The contacts were set up on bodies of the world, so they are released and deleted before
        // the base class takes that world down.
        for (ContactJoint* contact : contacts) {
            contact->release();
            delete contact;
        }
        contacts.clear();
        // Sound requests are kept in a global manager, so it is reset to keep them from showing up
        // in the next test.
        sys_voice_manager.init();
        WorldTypesTest::TearDown();
    }

    static std::string idText(Resource* target) {
        // The id is written as a signed number, so one with its top bit set appears with a minus
        // sign.
        return std::to_string(static_cast<int32_t>(target->id));
    }
    // An object of a type whose descriptor is text followed by a material
    // line with the look of "types.rpk" as splash and the two sounds.
    Resource* objectOf(const std::string& text, const std::string& params = "") {
        // This line is joined directly to text, so text has to end with a newline.
        std::string material = "material " + std::to_string(packageId(30)) + " " +
                               idText(hitSound) + " " + idText(crashSound) + "\n";
        type = madeType<ObjectType>(world_make_object_type, textArguments(text + material));
        object = spawn(holderOf(type), params);
        instance = recordOf<ObjectInstance>(object);
        return object;
    }
    static RigidBody* bodyOf(ResourceRef& physics) {
        PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
        return data != nullptr ? data->body.get<RigidBody>() : nullptr;
    }
    // A contact between the object's body (first or second) and other, at
    // point (the object's axes) with normal (from the second towards the
    // first) and impulse.
    ContactJoint* contactWith(RigidBody* other, bool objectFirst, const Vector3& point,
                              const Vector3& normal, float impulse = 0.0f) {
        auto* contact = new ContactJoint;
        RigidBody* own = bodyOf(instance->physics);
        Vector3 none = {};
        if (objectFirst) {
            // The point goes into the slot of the object's own body, and the other body gets the
            // zero point. In the other branch bodies and points both change places.
            contact->setup(own, other, nullptr, nullptr, nullptr, point, none, normal, 0.0f);
        } else {
            contact->setup(other, own, nullptr, nullptr, nullptr, none, point, normal, 0.0f);
        }
        contact->impulse = impulse;
        contacts.push_back(contact);
        return contact;
    }
    void send(uint32_t code, int32_t argument) {
        ResourceRef target;
        target.bind(object);
        world_game.sendEvent(target, nullptr, code, argument, nullptr);
    }
    void sendText(uint32_t code, const std::string& text) {
        ResourceRef target;
        target.bind(object);
        world_game.sendTextEvent(target, nullptr, code, text.c_str(), nullptr);
    }
    void hitWith(ContactJoint* contact, float damage) {
        char text[64];
        // A hit is a text of damage, token and a last number, so 10 damage reads "10.00,0x...,1".
        // Damage is rounded to two decimals on the way.
        sys_snprintf(text, 64, "%.2f,0x%x,%d", static_cast<double>(damage),
                     sys_token_of(contact, TOKEN_CONTACT), 1);
        sendText(4, text);
    }
    // A resting ball of the world that hits the object.
    RigidBody* stranger() {
        Matrix3 identity;
        identity.setIdentity();
        RigidBody* made = nullptr;
        // Held through pointers so that each handle keeps its address when the vector grows.
        strangers.push_back(std::make_unique<ResourceRef>());
        strangers.back()->bind(placedBody({0, 10, 0}, identity, &made));
        return made;
    }
    static const SoundRequest* request(Resource* sound) {
        // Finds the first record in use whose owner is the one derived from the sound's id. Null
        // means that nobody asked for this sound.
        for (int i = 0; i < SoundVoiceManager::REQUESTS; ++i) {
            const SoundRequest& r = sys_voice_manager.record(i);
            if (r.state != 0 && r.owner == SfxRef::owner(sound->id)) {
                return &r;
            }
        }
        return nullptr;
    }
    bool queuedForDestruction() const {
        // Nothing is flushed in these tests, so an object that has been destroyed still exists and
        // can be found here.
        for (T_ListNode* node = world_game.deleteQueue.first(); node != nullptr;
             node = node->next()) {
            if (static_cast<RefNode*>(node)->ref.getResource() == object) {
                return true;
            }
        }
        return false;
    }
    int despawnTimers() const {
        int count = 0;
        for (T_ListNode* node = world_game.timerList.first(); node != nullptr;
             node = node->next()) {
            auto* timer = static_cast<TimerNode*>(node);
            // The low byte 0x80 is 128, the code that the despawn test sends by hand, and 3 is the
            // argument it sends with it.
            if (timer->ref.getResource() == object && timer->code == 0x80000080u &&
                timer->argument == 3) {
                // This is checked for each timer found, against the present time. A test must
                // therefore not change the world's time between arming a timer and counting.
                EXPECT_FLOAT_EQ(timer->due, phys_world->time + 10.0f);
                ++count;
            }
        }
        return count;
    }

    Resource* hitSound = nullptr;
    Resource* crashSound = nullptr;
    ObjectType* type = nullptr;
    Resource* object = nullptr;
    ObjectInstance* instance = nullptr;
    // Owned by the fixture; a contact made outside contactWith() has to be added here as well.
    std::vector<ContactJoint*> contacts;
    std::vector<std::unique_ptr<ResourceRef>> strangers;
};

TEST_F(ObjectEvents, ACollisionSoundsAtTheContactArmsTheDespawnAndDamages) {
    objectOf("body 0 0 0 0 0 0 1 ball 1\ndamage 10 0\n", "5,0,0,0,0,0");
    // A time other than zero, so that the due time of 12 shows that the present time was added.
    phys_world->time = 2.0f;
    ContactJoint* contact = contactWith(stranger(), false, {0, 1, 0}, {0, -1, 0}, 20000.0f);
    send(1, sys_token_of(contact, TOKEN_CONTACT));
    const SoundRequest* crash = request(crashSound);
    ASSERT_NE(crash, nullptr);
    // The object stands at x = 5 and the contact point lies at (0, 1, 0) in its axes, which gives
    // (5, 1, 0).
    EXPECT_EQ(crash->params.position[0], 5.0f); // the contact point in the world
    EXPECT_EQ(crash->params.position[1], 1.0f);
    EXPECT_EQ(crash->params.volume, 1.0f);
    EXPECT_EQ(despawnTimers(), 1);
    EXPECT_FLOAT_EQ(instance->health, 8.0f); // 20000 x 0.0001
    EXPECT_FALSE(queuedForDestruction());

    send(1, sys_token_of(contact, TOKEN_CONTACT));
    // The second collision arms a timer of its own beside the first. It also takes 2 more health,
    // leaving 6.
    EXPECT_EQ(despawnTimers(), 2);
    // 70000 x 0.0001 = 7 is more than the 6 left, so this one destroys the object.
    contact->impulse = 70000.0f;
    send(1, sys_token_of(contact, TOKEN_CONTACT));
    EXPECT_TRUE(queuedForDestruction());
}

// Without "damage" (health -1) collisions do no damage; a massless object
// arms no despawn timer; a stale token does nothing.
TEST_F(ObjectEvents, UndamagedOrMasslessObjectsAndStaleTokens) {
    objectOf("body 0 0 0 0 0 0 1 ball 1\n");
    // At 0.0001 per unit this impulse would be 100000 damage, far beyond any health used here.
    ContactJoint* contact = contactWith(stranger(), true, {0, 1, 0}, {0, 1, 0}, 1e9f);
    int token = sys_token_of(contact, TOKEN_CONTACT);
    send(1, token);
    EXPECT_EQ(instance->health, -1.0f);
    EXPECT_FALSE(queuedForDestruction());
    // The contact itself lives on; only its token is withdrawn. The count stays at the one timer
    // from the first collision.
    sys_token_drop(contact);
    send(1, token);
    EXPECT_EQ(despawnTimers(), 1);

    // A new object, so the count below leaves out the timer armed by the first one.
    objectOf("body 0 0 0 0 0 0 0 ball 1\ninit 0\n");
    send(1, sys_token_of(contactWith(stranger(), true, {}, {0, 1, 0}), TOKEN_CONTACT));
    EXPECT_EQ(despawnTimers(), 0);
    EXPECT_NE(request(crashSound), nullptr);
}

TEST_F(ObjectEvents, HitsSplashFourTimesThenOnlyDamageAndPush) {
    objectOf("body 0 0 0 0 0 0 1 ball 1\ndamage 100 0\ninit 0\n");
    RigidBody* body = bodyOf(instance->physics);
    // The normal points from the stranger (second) to the object (first):
    // the object's side is 0, its direction d = -normal = (0, 0, -1).
    ContactJoint* contact = contactWith(stranger(), true, {0, 0, -1}, {0, 0, 1});
    for (int hit = 1; hit <= 5; ++hit) {
        SCOPED_TRACE(hit);
        // The pushes add up on the body, so the velocity is cleared to measure each hit alone.
        body->state().velocity.setZero();
        hitWith(contact, 10.0f);
        // The fifth hit still takes health and pushes, but adds no splash.
        EXPECT_EQ(instance->splashCount, std::min(hit, 4));
        EXPECT_EQ(children_named(object, "r_splash"), std::min(hit, 4));
        EXPECT_FLOAT_EQ(instance->health, 100.0f - 10.0f * static_cast<float>(hit));
        // -20 x d on a 1 kg body.
        EXPECT_NEAR(body->state().velocity.z, 20.0f, 1e-4f);
    }
    const SoundRequest* sound = request(hitSound);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->params.position[2], -1.0f);
    ResourceRef attached;
    Matrix4 bone = {};
    RenderRef::getBoneMatrix(instance->splashes[0],
                             RenderRef::getBoneId(instance->splashes[0], "bone00"), &attached,
                             &bone);
    // The splash is attached to the body, so it moves along with it.
    EXPECT_EQ(attached.getResource(), instance->physics.getResource());
    // Along z this is (-1 + 0.05 x -1) x 10 = -10.5, a little outside the contact point.
    EXPECT_NEAR(bone.m[3][2], -10.5f, 1e-4f); // (p + 0.05 d) x 10
    EXPECT_FALSE(queuedForDestruction());

    // The killing hit pushes twice as hard.
    body->state().velocity.setZero();
    // Five hits have left 100 - 50 = 50 health, so 60 kills.
    hitWith(contact, 60.0f);
    EXPECT_TRUE(queuedForDestruction());
    EXPECT_NEAR(body->state().velocity.z, 40.0f, 1e-4f);
}

// Without "damage" any hit destroys; a massless body started by init takes
// one of damage 1.
TEST_F(ObjectEvents, AnyHitDestroysAnUndamagedObject) {
    objectOf("body 0 0 0 0 0 0 0 ball 1\n");
    EXPECT_EQ(instance->health, 1.0f);
    ContactJoint* contact = contactWith(stranger(), false, {}, {0, 1, 0});
    // Health goes from 1.0 to 0.5 here, and the second hit brings it to 0, which is enough to
    // destroy.
    hitWith(contact, 0.5f);
    EXPECT_FALSE(queuedForDestruction());
    hitWith(contact, 0.5f);
    EXPECT_TRUE(queuedForDestruction());
}

// A token that names no live contact or touch record, and a text of another
// form, change nothing.
TEST_F(ObjectEvents, AStaleOrForgedHitTokenChangesNothing) {
    objectOf("body 0 0 0 0 0 0 1 ball 1\ndamage 10 0\n");
    ContactJoint* contact = contactWith(stranger(), true, {}, {0, 1, 0});
    int token = sys_token_of(contact, TOKEN_CONTACT);
    sys_token_drop(contact);
    for (const std::string& text :
         {"5.00,0x" + std::to_string(token) + ",1", std::string("5.00,0x7fffff01,1"),
          std::string("5.00"), std::string("garbage")}) {
        // None of these may cost health, add a splash or ask for a sound; the checks at the end
        // cover them together with the last hit.
        sendText(4, text);
    }
    // The other party of a contact of two strangers is no side of the object.
    auto* alien = new ContactJoint;
    // This token is good. The hit is refused because neither body belongs to the object.
    alien->setup(stranger(), stranger(), nullptr, nullptr, nullptr, {}, {}, {0, 1, 0}, 0.0f);
    contacts.push_back(alien);
    hitWith(alien, 5.0f);
    EXPECT_EQ(instance->health, 10.0f);
    EXPECT_EQ(instance->splashCount, 0);
    EXPECT_EQ(request(hitSound), nullptr);
}

// Adds the other party of a touch. The pickup finds the toucher through the owner of the touching
// body and puts query 24 to it; only if the answer is not 0 does it send the command "pickup",
// name and amount. The toucher's type records such commands, and the tests compare what arrived.
class ObjectPickup : public ObjectEvents {
public:
    // A toucher object answering getInfo 24 with answer, its body owned by it.
    RigidBody* toucher(int32_t answer) {
        Resource* typeRecord = nullptr;
        RecordingType* recording = nativeType(&typeRecord);
        recording->answers[24] = answer;
        recording->hook = [this](const SlotCall& call) {
            if (call.slot == 11 && call.code == 16) {
                const char* text =
                    static_cast<const char*>(sys_token_get(call.argument, TOKEN_TEXT));
                // The text is copied during the call, so the list does not depend on the sender's
                // buffer.
                received.push_back(text != nullptr ? text : "?");
                senders.push_back(call.sender);
            }
        };
        // The base class must be named, because the member object of ObjectEvents hides the
        // function of the same name.
        Resource* other = WorldTest::object(typeRecord);
        // 0x10 is 16, the code of the command recorded above, so the command gets through the
        // toucher's mask.
        data(other).eventMask = 0x10;
        RigidBody* body = stranger();
        body->owner.bind(other);
        return body;
    }
    void touch(RigidBody* other) {
        ContactJoint* contact = contactWith(other, false, {}, {0, 1, 0});
        // A touch carries a token of another kind than a collision or a hit, though the record
        // behind it is the same sort of contact.
        send(32, sys_token_of(contact, TOKEN_TOUCH));
    }

    std::vector<std::string> received;
    std::vector<uint32_t> senders;
};

TEST_F(ObjectPickup, ATakerGetsThePickupOnceAndItsSoundPlaysWithoutPosition) {
    Resource* pickupSound = sound(5);
    objectOf("body 0 0 0 0 0 0 1 ball 1\npowerup coin 5 " + idText(pickupSound) + "\n",
             "3,3,3,0,0,0");
    RigidBody* taker = toucher(1);
    touch(taker);
    // The pickup still exists, since its destruction is only queued. The second touch gives
    // nothing because the event mask has been cleared.
    touch(taker);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "pickup coin 5");
    EXPECT_EQ(senders[0], 0u);
    EXPECT_TRUE(queuedForDestruction());
    // Only the low 28 bits, which the first touch sets to zero, are compared.
    EXPECT_EQ(data(object).eventMask & 0x0FFFFFFFu, 0u);
    const SoundRequest* played = request(pickupSound);
    ASSERT_NE(played, nullptr);
    // The object is at (3, 3, 3), so a zero here shows that the sound was not placed at it.
    EXPECT_EQ(played->params.position[0], 0.0f);
}

TEST_F(ObjectPickup, AToucherThatTakesNothingLeavesThePickup) {
    objectOf("body 0 0 0 0 0 0 1 ball 1\npowerup coin 5\n");
    touch(toucher(0));
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(queuedForDestruction());
    // The mask is whole, so a later toucher can still take it.
    EXPECT_EQ(data(object).eventMask, WORLD_OBJECT_EVENT_MASK);

    // Touches of an object that is no pickup are ignored.
    objectOf("body 0 0 0 0 0 0 1 ball 1\n");
    // This toucher would take a pickup, so the empty list is due to the missing "powerup" line.
    touch(toucher(1));
    EXPECT_TRUE(received.empty());
}

TEST_F(ObjectEvents, TheDespawnCheckGoesUnseenAndRearmsSeen) {
    objectOf("body 0 0 0 0 0 0 1 ball 1\n");
    phys_world->time = 1.0f;
    // Half detail counts as seen, so the check arms a new timer, due at 1 + 10 = 11. The value
    // 0.005 further down counts as unseen.
    object->requestedDetail = 0.5f;
    send(128, 3);
    EXPECT_FALSE(queuedForDestruction());
    EXPECT_EQ(despawnTimers(), 1);
    // With an argument other than 3 nothing is armed, and the count stays at 1.
    send(128, 4);
    EXPECT_EQ(despawnTimers(), 1);
    object->requestedDetail = 0.005f;
    send(128, 3);
    EXPECT_TRUE(queuedForDestruction());
}

TEST_F(ObjectEvents, AnimtimeRestartsOnlyAnEntryOfTheObjectsLook) {
    objectOf("render 0x1e 0 0 0 0 0 0\n");
    auto* look =
        static_cast<RenderInstanceData*>(instance->render.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    ASSERT_NE(look, nullptr);
    ResourceRef animation;
    RenderAnimation* entry = look->addAnimation(animation);
    ASSERT_NE(entry, nullptr);
    entry->time = 2.5f;
    // A live token of the right kind that names something else. The object has to look for the
    // entry in its own look, not trust the token's kind.
    int other = 0;
    char text[64];
    sys_snprintf(text, 64, "ANIMTIME 0x%x", sys_token_of(&other, TOKEN_OTHER));
    sendText(16, text);
    EXPECT_EQ(entry->time, 2.5f);
    // Dropped while the local variable it names still exists.
    sys_token_drop(&other);
    sys_snprintf(text, 64, "animtime 0x%x", sys_token_of(entry, TOKEN_OTHER));
    sendText(16, text);
    EXPECT_EQ(entry->time, 0.0f);
    // A first word of any length is read into its own room.
    sendText(16, std::string(2000, 'a'));
}

} // namespace
