/*
 * Tests the life of a contact: its creation, the impact that follows, its upkeep and its removal.
 * Some tests run whole steps, while others call addContact, resolveImpacts or updateContacts
 * directly to look at one stage alone. A new contact marks the moving bodies it touches until
 * resolveImpacts applies it, turns it into a resting contact and reports the impact to the bodies'
 * owners. updateContacts then measures resting contacts again from the bodies' next state, which
 * the upkeep tests set by hand.
 */
#include "tests/physics/contact_scene.h"

namespace {

using PhysContactsTest = ContactTest;
using PhysContactsStep = ContactScene;

struct BounceRow {
    float ballRestitution;
    float floorRestitution;
    float expectedVelocity; // after the step of the impact
};

// A 1 kg ball of radius 0.5 falls from rest, its lowest point 2 m above a
// massless floor, and meets it in step 32, where free fall would end at
// vn = -6.268678 m/s: it leaves at -e (vn + 0.2) - 0.2.
TEST_F(PhysContactsStep, BallDroppedOnTheFloorBouncesByTheProductOfTheRestitutions) {
    static const BounceRow rows[] = {
        {1.0f, 1.0f, 5.868678f},
        {1.0f, 0.2f, 1.013736f},
        {0.2f, 0.2f, 0.042747f},
    };
    for (const BounceRow& row : rows) {
        SCOPED_TRACE(row.expectedVelocity);
        RigidBody* ground = floorBox();
        ground->bodyDefinition()->collisionShape()->restitution = row.floorRestitution;
        RigidBody* ball = body_at(sphere_definition(1.0f), 0.0f, 2.5f, 0.0f);
        ball->bodyDefinition()->collisionShape()->restitution = row.ballRestitution;
        GameInstanceResource* owner = place(ball);
        // The rows share one event list, so hits left from the previous row would upset the count
        // of one below.
        seen_events.clear();
        int impactStep = 0;
        float vn = 0.0f;
        // Ends at the first step that creates a contact, with vn read after that same step. If
        // none comes within 32 steps, impactStep stays 0 and the check below fails.
        for (int step = 1; step <= 32 && impactStep == 0; ++step) {
            int before = phys_world->contactsCreated;
            phys_world->step(0.02f);
            // Compared with the value before the step, as the counter need not be zero when a row
            // starts.
            if (phys_world->contactsCreated != before) {
                impactStep = step;
            }
            vn = ball->state().velocity.y;
        }
        EXPECT_EQ(impactStep, 32);
        EXPECT_NEAR(vn, row.expectedVelocity, 1e-4f);
        float e = row.ballRestitution * row.floorRestitution;
        // For a mass of 1 the impulse equals the change in velocity: with e = 1 it is 2 * 6.068678
        // = 12.137356, which takes -6.268678 to 5.868678.
        float impulse = (e + 1.0f) * (6.268678f - 0.2f);
        std::vector<SeenEvent> hits = events_of(1);
        // The ball alone was given an owner, so one impact yields one event.
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].target, owner->id);
        EXPECT_FALSE(hits[0].withSender);
        EXPECT_TRUE(hits[0].resolved);
        EXPECT_EQ(hits[0].bodyA, ball);
        EXPECT_NEAR(hits[0].impulse, impulse, 1e-3f);
        // Both bodies go, so the next row's ball cannot meet this row's floor.
        phys_world->destroyBody(ball);
        phys_world->destroyBody(ground);
    }
}

TEST_F(PhysContactsStep, HeadOnSpheresKeepTheirMomentumAndPartFasterByTheRestTerm) {
    phys_world->gravityOn = 0;
    RigidBody* a = body_at(sphere_definition(1.0f), -2.0f, 0.0f, 0.0f);
    RigidBody* b = body_at(sphere_definition(1.0f), 2.0f, 0.0f, 0.0f);
    for (RigidBody* body : {a, b}) {
        body->bodyDefinition()->collisionShape()->restitution = 1.0f;
        BodyDefinition* d = body->bodyDefinition();
        // Damping would slow the spheres before they meet and shift the velocities expected below.
        d->linearDamping = 0.0f;
        place(body);
    }
    a->state().velocity.set(3.0f, 0.0f, 0.0f);
    b->state().velocity.set(-3.0f, 0.0f, 0.0f);
    // The gap of 4 - 2 * 0.5 = 3 m closes at 6 m/s, so the spheres meet after about 0.5 s, or 25
    // steps. The limit of 60 ends the loop if they miss.
    for (int step = 0; step < 60 && phys_world->contactsCreated == 0; ++step) {
        phys_world->step(0.02f);
    }
    ASSERT_EQ(phys_world->contactsCreated, 1);
    float va = a->state().velocity.x;
    float vb = b->state().velocity.x;
    // The masses are equal, so the sum of the velocities stands for the total momentum, which was
    // zero at the start.
    EXPECT_NEAR(va + vb, 0.0f, 1e-5f);
    // The rule used for the floor, with vn = -6 and e = 1, gives 5.8 - 0.2 = 5.6.
    EXPECT_NEAR(vb - va, 5.6f, 1e-3f);
}

// Direct calls of addContact between a ball and floors at the ball's foot.
class AddContactTest : public ContactTest {
protected:
    // Points, normal and distance are fixed, so contacts made here differ just in their bodies,
    // their time and the feature of a. A smaller toi means an earlier contact.
    ContactJoint* touch(RigidBody* a, RigidBody* b, float toi, PolyFeature* fa = nullptr) {
        Vector3 pa = {0.0f, -0.5f, 0.0f};
        Vector3 pb = {0.0f, 1.0f, 0.0f};
        Vector3 n = {0.0f, 1.0f, 0.0f};
        return phys_world->addContact(a, b, nullptr, fa, nullptr, pa, pb, n, 0.01f, toi);
    }
};

TEST_F(AddContactTest, OnlyTheEarliestNewContactOfARootSurvivesThePass) {
    RigidBody* ball = body_at(sphere_definition(1.0f), 0.0f, 0.5f, 0.0f);
    // Three separate floors, so that no refusal can come from an equal contact that is already
    // there.
    RigidBody* floor1 = floor_box();
    RigidBody* floor2 = floor_box();
    RigidBody* floor3 = floor_box();
    ContactJoint* late = touch(ball, floor1, 0.8f);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(ball->contact, late);
    // The tracked pointer loses its target when the contact is deleted, so the deletion can be
    // checked without touching freed memory.
    TrackedPtr watch;
    watch.moveTo(late);
    ContactJoint* early = touch(ball, floor2, 0.5f);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(watch.target(), nullptr); // deleted at once
    EXPECT_EQ(phys_world->contactCount, 1);
    EXPECT_EQ(phys_world->contactsRemoved, 1);
    EXPECT_EQ(touch(ball, floor3, 0.9f), nullptr);
    EXPECT_EQ(ball->contact, early);
    EXPECT_FLOAT_EQ(ball->contactTime, 0.5f);
    // The refused third contact does not count as created.
    EXPECT_EQ(phys_world->contactsCreated, 2);
}

TEST_F(AddContactTest, ARefusalByOneRootCostsTheOtherNothing) {
    RigidBody* a = body_at(sphere_definition(1.0f), 0.0f, 0.5f, 0.0f);
    RigidBody* b = body_at(sphere_definition(1.0f), 3.0f, 0.5f, 0.0f);
    ContactJoint* ofA = touch(a, floor_box(), 0.5f);
    ContactJoint* ofB = touch(b, floor_box(), 0.3f);
    ASSERT_NE(ofA, nullptr);
    ASSERT_NE(ofB, nullptr);
    // Earlier than A's, later than B's: B refuses, and A keeps its own.
    EXPECT_EQ(touch(a, b, 0.4f), nullptr);
    EXPECT_EQ(phys_world->contactCount, 2);
    EXPECT_EQ(a->contact, ofA);
    EXPECT_NE(a->flags & RB_INCONTACT, 0u);
    EXPECT_EQ(b->contact, ofB);
}

TEST_F(AddContactTest, AnEqualContactIsRefusedAndANewOneMarksBodyAndRoot) {
    RigidBody* root = body_at(sphere_definition(1.0f), 0.0f, 0.5f, 0.0f);
    RigidBody* part = phys_world->createAttachedBody(root, sphere_definition(1.0f),
                                                     Vector3{0.0f, 0.0f, 0.0f}, nullptr);
    RigidBody* ground = floor_box();
    // Set by hand, so that the check below shows addContact clearing it on the root.
    root->otherState().stateFlags |= BS_VALID;
    ContactJoint* c = touch(part, ground, 0.25f);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, JOINT_NEW_CONTACT);
    // The contact was made with part, yet the root carries the same marks, because the earliest
    // contact is kept per root.
    for (RigidBody* b : {part, root}) {
        EXPECT_NE(b->flags & RB_INCONTACT, 0u);
        EXPECT_EQ(b->contact, c);
        EXPECT_FLOAT_EQ(b->contactTime, 0.25f);
    }
    EXPECT_EQ(root->otherState().stateFlags & BS_VALID, 0u);
    EXPECT_EQ(ground->flags & RB_INCONTACT, 0u); // massless: nothing to mark
    EXPECT_FLOAT_EQ(c->friction, 0.6f);
    EXPECT_FLOAT_EQ(c->restitution, 0.04f);

    // Clears the marks and turns the contact into a resting one. The refusal that follows cannot
    // come from the earliest-contact rule, as no new contact is pending; it comes from the equal
    // contact that still exists.
    phys_world->resolveImpacts();
    EXPECT_EQ(part->flags & RB_INCONTACT, 0u);
    EXPECT_EQ(root->contact, nullptr);
    EXPECT_EQ(c->type, JOINT_RESTING_CONTACT);
    EXPECT_EQ(touch(part, ground, 0.1f), nullptr);
    PolyFeature other = {};
    EXPECT_NE(touch(part, ground, 0.1f, &other), nullptr); // other features: not equal
}

TEST_F(PhysContactsTest, ImpactEventsReachTheBodysOwnerAndItsRootsOwner) {
    RigidBody* root = body_at(sphere_definition(1.0f), 0.0f, 0.5f, 0.0f);
    RigidBody* part = phys_world->createAttachedBody(root, sphere_definition(1.0f),
                                                     Vector3{0.0f, 0.0f, 0.0f}, nullptr);
    RigidBody* other = body_at(sphere_definition(1.0f), 0.0f, -0.5f, 0.0f);
    uint32_t rootOwner = own(root, 1)->id;
    uint32_t partOwner = own(part, 2)->id;
    uint32_t otherOwner = own(other, 3)->id;
    // Approaching fast enough to pass the thresholds.
    root->otherState().velocity.set(0.0f, -3.0f, 0.0f);
    Vector3 pa = {0.0f, -0.5f, 0.0f};
    Vector3 pb = {0.0f, 0.5f, 0.0f};
    Vector3 n = {0.0f, 1.0f, 0.0f};
    ContactJoint* c =
        phys_world->addContact(part, other, nullptr, nullptr, nullptr, pa, pb, n, 0.0f, 1.0f);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(phys_world->resolveImpacts(), 0);
    std::vector<SeenEvent> hits = events_of(1);
    // The owner of the touched part comes first, then the owner of its root, then the other
    // body's. The other body hangs on no root, so it adds one event and not two.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].target, partOwner);
    EXPECT_EQ(hits[1].target, rootOwner);
    EXPECT_EQ(hits[2].target, otherOwner);
    EXPECT_EQ(hits[0].token, sys_token_of(c, TOKEN_CONTACT));
    // Copied before the removal, because c must not be used afterwards while the token can still
    // be looked up.
    int token = hits[0].token;
    phys_world->removeContact(c);
    EXPECT_EQ(sys_token_get(token, TOKEN_CONTACT), nullptr); // gone with the contact
}

TEST_F(PhysContactsTest, ASleepingBodyHearsOfEvenAGentleImpact) {
    RigidBody* ball = body_at(sphere_definition(1.0f), 0.0f, 0.5f, 0.0f);
    RigidBody* ground = floor_box();
    uint32_t ballOwner = own(ball, 1)->id;
    // The floor has an owner too, so a single event below shows that the floor was passed over,
    // not that nobody was listening.
    own(ground, 2);
    // The ball does not move, so the impulse is 0; being asleep is what earns it the event.
    ball->sleep();
    Vector3 pa = {0.0f, -0.5f, 0.0f};
    Vector3 pb = {0.0f, 1.0f, 0.0f};
    Vector3 n = {0.0f, 1.0f, 0.0f};
    ASSERT_NE(
        phys_world->addContact(ball, ground, nullptr, nullptr, nullptr, pa, pb, n, 0.03f, 1.0f),
        nullptr);
    phys_world->resolveImpacts();
    std::vector<SeenEvent> hits = events_of(1);
    ASSERT_EQ(hits.size(), 1u); // the massless floor never slept and felt no impulse
    EXPECT_EQ(hits[0].target, ballOwner);
    EXPECT_FLOAT_EQ(hits[0].impulse, 0.0f);
}

// Contact upkeep on a ball resting on the floor after one step, its next
// state moved by hand.
class UpkeepTest : public ContactScene {
protected:
    // The base SetUp comes first, as the world is used right after it. The ball's lowest point
    // starts 0.01 above the floor's top at y = 0, near enough for one step to create the contact,
    // and gravity is off so that nothing pulls it down. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override {
        ContactScene::SetUp();
        phys_world->gravityOn = 0;
        ball = body_at(sphere_definition(1.0f), 0.0f, 0.51f, 0.0f);
        ground = floorBox();
        place(ball);
        phys_world->step(0.02f);
        ASSERT_EQ(phys_world->contactCount, 1);
        ASSERT_EQ(first_contact()->type, JOINT_RESTING_CONTACT);
    }
    // Sets the height of the centre in the next state, so the gap to the floor is y - 0.5. The
    // valid flag is set on each call because updateContacts can clear it.
    void place_next(float y) {
        ball->otherState().position.y = y;
        ball->otherState().stateFlags |= BS_VALID;
    }
    RigidBody* ball = nullptr;
    RigidBody* ground = nullptr;
};

TEST_F(UpkeepTest, ASeparatedContactGoesAndAClosePairKeepsThePassesGoing) {
    place_next(0.5f + 0.04f);
    phys_world->settled = 1;
    phys_world->updateContacts();
    ASSERT_EQ(phys_world->contactCount, 1);
    EXPECT_EQ(phys_world->settled, 1); // within reach, not touching
    EXPECT_NEAR(first_contact()->distance, 0.04f, 1e-5f);

    place_next(0.5f + 0.01f);
    phys_world->updateContacts();
    EXPECT_EQ(phys_world->settled, 0);
    EXPECT_EQ(ball->otherState().stateFlags & BS_VALID, 0u);
    EXPECT_NEAR(first_contact()->distance, 0.01f, 1e-5f);
    expect_point_near(first_contact()->pointA, 0.0f, -0.5f, 0.0f);

    place_next(0.5f + 0.051f);
    phys_world->updateContacts();
    EXPECT_EQ(phys_world->contactCount, 0);
}

TEST_F(UpkeepTest, AnInterpenetratingContactSearchesBackToTheSurface) {
    // The current state is 0.1 above the floor and the next one 0.1 inside it, so the surface lies
    // between them and the search has a separated end to go back to.
    ball->state().position.y = 0.6f;
    place_next(0.4f);
    phys_world->updateContacts();
    ASSERT_EQ(phys_world->contactCount, 1);
    // A small positive distance means the contact ends just outside the surface, not at the depth
    // of 0.1 where the ball was put.
    float d = first_contact()->distance;
    EXPECT_GT(d, 0.0f);
    EXPECT_LT(d, 0.02f);
}

TEST_F(UpkeepTest, ContactsOfADestroyedBodyAreRemoved) {
    phys_world->destroyBody(ball);
    // This pass meets a contact whose ball is gone and has to drop it, not measure it again.
    phys_world->updateContacts();
    EXPECT_EQ(phys_world->contactCount, 0);
}

} // namespace
