/*
 * Checks what one collideBodies call does with a pair of bodies: which pairs it turns away, when
 * it makes a contact and what it leaves in the pair cache. Each test sets up bodies through the
 * fixture, sets their start and end states where motion matters, calls collideBodies directly,
 * then reads its result next to contactCount, the cache entry or the recorded events. All of it
 * goes through the shared phys_world, so contacts, body flags and cache entries from one call are
 * still there for the next unless a test removes them.
 */
#include "tests/physics/contact_harness.h"

namespace {

using CollideBodiesTest = ContactTest;

// Puts body's current state at y0 and its next state at y1 (x and z kept).
void place(RigidBody* body, float y0, float y1) {
    // state() is the start of the step and otherState() its end, so equal heights stand for a body
    // at rest during the step.
    body->state().position.y = y0;
    body->otherState().position.y = y1;
}

TEST_F(CollideBodiesTest, EffectsShapelessAndTouchOnlyPairsNeverMeet) {
    struct Row {
        const char* what;
        unsigned flagsA;
        unsigned flagsB;
        int typeB;
    };
    static const Row rows[] = {
        {"effect A", RB_EFFECT, 0, SHAPE_SPHERE},
        {"effect B", 0, RB_EFFECT, SHAPE_SPHERE},
        {"no shape type", 0, 0, SHAPE_NONE},
        {"two touch-only bodies", RB_TOUCHONLY, RB_TOUCHONLY, SHAPE_SPHERE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The spheres have radius 0.5 and centres 0.5 apart, so they overlap by 0.5. A result of 0
        // therefore comes from the flags or the shape type, not from the distance.
        RigidBody* a = body_at(sphere_definition(1.0f), 0.0f, 0.0f, 0.0f);
        RigidBody* b = body_at(sphere_definition(1.0f), 0.5f, 0.0f, 0.0f);
        b->bodyDefinition()->collisionShape()->type = row.typeB;
        a->flags |= row.flagsA;
        b->flags |= row.flagsB;
        own(a, 1);
        own(b, 2);
        EXPECT_EQ(phys_world->collideBodies(a, b), 0);
        EXPECT_EQ(phys_world->contactCount, 0);
        EXPECT_TRUE(seen_events.empty());
        // The type was overwritten in b's definition, so it is put back before the bodies are
        // destroyed and teardown sees the shape as it was created.
        b->bodyDefinition()->collisionShape()->type = SHAPE_SPHERE;
        phys_world->destroyBody(a);
        phys_world->destroyBody(b);
    }
}

TEST_F(CollideBodiesTest, BoundingSpheresJustMeetingStillReachTheCoreTest) {
    RigidBody* a = body_at(sphere_definition(1.0f), 0.0f, 0.0f, 0.0f);
    float bound = a->bodyDefinition()->collisionShape()->boundingRadius;
    // The 0.05 is the margin at which the bounding spheres still count as meeting. The move of
    // 0.001 further on takes the pair just past it.
    float reach = bound + bound + 0.05f;
    RigidBody* b = body_at(sphere_definition(1.0f), reach, 0.0f, 0.0f);
    EXPECT_EQ(phys_world->collideBodies(a, b), 0);
    PairCacheEntry* entry = PairCache::find(a, b);
    ASSERT_NE(entry, nullptr); // tested, apart, features cached
    EXPECT_NE(entry->featureA, nullptr);
    EXPECT_NE(entry->featureB, nullptr);
    // Only the end state moves, which is enough for the pair to be turned away. The entry cached
    // by the first call must then be gone, not merely unused.
    b->otherState().position.x = reach + 0.001f;
    EXPECT_EQ(phys_world->collideBodies(a, b), 0);
    EXPECT_EQ(PairCache::find(a, b), nullptr);
}

TEST_F(CollideBodiesTest, ABodyGetsOneNewContactPerPass) {
    RigidBody* ball = body_at(sphere_definition(1.0f), 0.0f, 0.51f, 0.0f);
    RigidBody* ground = floor_box();
    RigidBody* other = floor_box(0.0f, 4.0f);
    EXPECT_EQ(phys_world->collideBodies(ball, ground), 1);
    EXPECT_NE(ball->flags & RB_INCONTACT, 0u);
    // The ball is the first argument in the call before and the second here, so the limit has to
    // hold in either position.
    EXPECT_EQ(phys_world->collideBodies(other, ball), 0);
    EXPECT_EQ(phys_world->contactCount, 1);
}

TEST_F(CollideBodiesTest, TimeOfImpactSearch) {
    struct Row {
        const char* what;
        float y0; // ball centre at the start and the end of the step
        float y1;
        int contacts;
        float timeOfImpact;
        float distance; // surface gap of the contact
    };
    // The floor's top is at y = 0 and the ball's radius is 0.5, so the gap is the centre height
    // less 0.5. The first row ends at 0.51 - 0.5 = 0.01; the last stays at 0.3 - 0.5 = -0.2 all
    // step, and its time 1/1024 is what ten halvings of the whole step leave.
    static const Row rows[] = {
        {"within tolerance at the end", 2.0f, 0.51f, 1, 1.0f, 0.01f},
        {"clearly apart", 2.0f, 1.0f, 0, 0.0f, 0.0f},
        {"crossing the surface", 0.7f, 0.3f, 1, 0.5f, 0.0f},
        {"never back within tolerance", 0.3f, 0.3f, 1, 1.0f / 1024.0f, -0.2f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RigidBody* ball = body_at(sphere_definition(1.0f), 0.0f, 0.0f, 0.0f);
        RigidBody* ground = floor_box();
        place(ball, row.y0, row.y1);
        EXPECT_EQ(phys_world->collideBodies(ball, ground), row.contacts);
        // Even the pair that ends 0.5 apart is cached, because it was tested.
        ASSERT_NE(PairCache::find(ball, ground), nullptr);
        ContactJoint* c = first_contact();
        if (row.contacts == 1) {
            ASSERT_NE(c, nullptr);
            // In the table 0.5 marks the crossing row rather than an expected time. There the gap
            // is 0.2 - 0.4t, so a gap between 0 and 0.02 means a time between 0.45 and 0.5.
            if (row.timeOfImpact != 0.5f) {
                EXPECT_FLOAT_EQ(c->timeOfImpact, row.timeOfImpact);
                EXPECT_NEAR(c->distance, row.distance, 1e-5f);
            } else {
                // Found between the two states, within the tolerance.
                EXPECT_GT(c->timeOfImpact, 0.0f);
                EXPECT_LT(c->timeOfImpact, 1.0f);
                EXPECT_GT(c->distance, 0.0f);
                EXPECT_LT(c->distance, 0.02f);
            }
            // Moved onto the ball's surface, below its centre.
            expect_point_near(c->pointA, 0.0f, -0.5f, 0.0f);
            // The normal points from the second body towards the first, here from the floor up to
            // the ball.
            EXPECT_NEAR(c->normal.y, 1.0f, 1e-6f);
            phys_world->removeContact(c);
        } else {
            EXPECT_EQ(c, nullptr);
        }
        phys_world->destroyBody(ball);
    }
}

TEST_F(CollideBodiesTest, BoxesWhoseCoresOverlapAreMarkedDeepAndMakeNoContact) {
    RigidBody* a = box_body(1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    RigidBody* b = box_body(1.0f, 0.5f, 0.9f, 0.0f, 0.0f);
    EXPECT_EQ(phys_world->collideBodies(a, b), 0);
    PairCacheEntry* entry = PairCache::find(a, b);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags & PAIR_DEEP, PAIR_DEEP);
    EXPECT_EQ(phys_world->collideBodies(b, a), 0);
    EXPECT_EQ(phys_world->contactCount, 0);
    // Within tolerance at the end of the step: the first evaluation makes
    // the contact without meeting the overlap.
    place(b, 0.0f, 0.0f);
    // place writes only y, so x is set by hand: an overlap of 0.1 at the start and a gap of 0.01
    // at the end.
    b->state().position.x = 0.9f;
    b->otherState().position.x = 1.01f;
    EXPECT_EQ(phys_world->collideBodies(a, b), 1);
}

TEST_F(CollideBodiesTest, TheFullCacheStillLetsPairsMakeContacts) {
    RigidBody* hub = body_at(sphere_definition(1.0f), 50.0f, 0.0f, 0.0f);
    // Fills the cache with 256 distinct pairs. They are added directly and never collided.
    for (int i = 0; i < 256; ++i) {
        RigidBody* o = body_at(sphere_definition(1.0f), 60.0f, 0.0f, 0.0f);
        ASSERT_NE(PairCache::add(hub, o), nullptr);
    }
    RigidBody* ball = body_at(sphere_definition(1.0f), 0.0f, 0.51f, 0.0f);
    RigidBody* ground = floor_box();
    // The counter is compared with its earlier value, so tests counted before this point do not
    // matter.
    int uncached = phys_world->statistics[PHYS_STAT_UNCACHED_TESTS];
    EXPECT_EQ(phys_world->collideBodies(ball, ground), 1);
    EXPECT_EQ(PairCache::find(ball, ground), nullptr);
    EXPECT_EQ(phys_world->pairCacheCount, 256);
    EXPECT_EQ(phys_world->statistics[PHYS_STAT_UNCACHED_TESTS], uncached + 1);
}

TEST_F(CollideBodiesTest, ACompoundMakesContactsOnlyThroughItsParts) {
    // The root's own shape bounds its parts: a sphere of radius 1.
    BodyDefinition* body = sphere_definition(1.0f, 0, 1.0f);
    RigidBody* root = body_at(body, 0.0f, 0.95f, 0.0f);
    // The part's centre is given in world space: 0.31 less its radius of 0.3 leaves a gap of 0.01,
    // within tolerance. The other part, at 1.2, is 0.9 above the floor.
    RigidBody* low = phys_world->createAttachedBody(root, sphere_definition(1.0f, 0, 0.3f),
                                                    Vector3{0.5f, 0.31f, 0.0f}, nullptr);
    RigidBody* high = phys_world->createAttachedBody(root, sphere_definition(1.0f, 0, 0.3f),
                                                     Vector3{-0.5f, 1.2f, 0.0f}, nullptr);
    RigidBody* ground = floor_box();
    EXPECT_EQ(phys_world->collideBodies(root, ground), 1);
    ContactJoint* c = first_contact();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->firstBody(), low);
    EXPECT_EQ(phys_world->contactCount, 1);
    EXPECT_EQ(PairCache::find(high, ground) != nullptr, true); // tested, apart
    EXPECT_EQ(PairCache::find(root, ground), nullptr);         // the root's core only gates
    // The contact belongs to the part, yet the root carries the flag.
    EXPECT_NE(root->flags & RB_INCONTACT, 0u);

    // Lifted so that the root's core is out of reach: the parts are not asked.
    phys_world->removeContact(c);
    root->otherState().position.y = 2.5f;
    low->otherState().position.y = 0.31f; // as if it still reached down
    EXPECT_EQ(phys_world->collideBodies(ground, root), 0);
    EXPECT_EQ(phys_world->contactCount, 0);
}

TEST_F(CollideBodiesTest, AWholeBodyTriggerTouchesACompoundOnce) {
    RigidBody* root = body_at(sphere_definition(1.0f, 0, 1.0f), 0.0f, 0.0f, 0.0f);
    phys_world->createAttachedBody(root, sphere_definition(1.0f, 0, 0.3f),
                                   Vector3{0.5f, 0.0f, 0.0f}, nullptr);
    phys_world->createAttachedBody(root, sphere_definition(1.0f, 0, 0.3f),
                                   Vector3{-0.5f, 0.0f, 0.0f}, nullptr);
    // The trigger overlaps the root's own sphere by 0.5, but each part is about 1.58 away against
    // radii adding up to 1.3. The single touch must therefore come from the root's shape.
    RigidBody* trigger = body_at(sphere_definition(1.0f, 0, 1.0f), 0.0f, 1.5f, 0.0f);
    trigger->flags |= RB_TOUCHONLY | RB_WHOLEBODY;
    own(trigger, 9);
    EXPECT_EQ(phys_world->collideBodies(root, trigger), 0);
    std::vector<SeenEvent> touches = events_of(0x20);
    ASSERT_EQ(touches.size(), 1u);
    // The trigger is reported as bodyA although it was passed second.
    EXPECT_EQ(touches[0].bodyA, trigger);
    EXPECT_EQ(touches[0].bodyB, root);
}

TEST_F(CollideBodiesTest, ASweptBodyIsTestedAlongItsPathOfTheRunningStep) {
    BodyDefinition* d = phys_world->createDefinition(0.0f, SHAPE_BOX, 5.0f, 1.0f, 5.0f, nullptr);
    RigidBody* ceiling = body_at(d, 0.0f, 1.51f, 0.0f);
    RigidBody* ball = body_at(sphere_definition(1.0f), 0.0f, 0.0f, 0.0f);
    ball->flags |= RB_SWEPTPOINT;
    // Travelling down from just below the ceiling: its path reaches it.
    place(ball, 0.0f, -4.0f);
    EXPECT_EQ(phys_world->collideBodies(ball, ceiling), 1);
    phys_world->removeContact(first_contact());
    // Later it rests far below: its path of this step is where it is.
    place(ball, -4.0f, -4.0f);
    EXPECT_EQ(phys_world->collideBodies(ball, ceiling), 0);
    EXPECT_EQ(phys_world->contactCount, 0);
    phys_world->destroyBody(ceiling);
}

} // namespace
