/*
 * Tests pointers that register with the object they point to. Each target heads a singly linked
 * list of its referrers, threaded through the pointers' own next links. moveTo, release and both
 * destructors keep that list and the targets in step, so a pointer reads null once its target is
 * gone.
 */
#include "platform/TrackedPtr.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct Body : TrackedTarget {
    int mass = 7;
};

} // namespace

TEST(TrackedPtr, MoveToRegistersAtTheFrontAndMovesBetweenTargets) {
    Body one;
    Body two;
    TrackedPtr a;
    TrackedPtr b;
    EXPECT_EQ(a.moveTo(&one), &one);
    b.moveTo(&one);
    // New referrers go in at the front, so the later b comes before a.
    EXPECT_EQ(one.firstReferrer(), &b);
    EXPECT_EQ(b.next(), &a);
    EXPECT_EQ(one.referrerCount(), 2);
    EXPECT_EQ(b.get<Body>()->mass, 7);

    // Moving has to leave the old list first; a was the last entry of one, so b's next becomes
    // null.
    a.moveTo(&two);
    EXPECT_EQ(one.referrerCount(), 1);
    EXPECT_EQ(b.next(), nullptr);
    EXPECT_EQ(two.firstReferrer(), &a);
    EXPECT_EQ(a.target(), &two);

    EXPECT_EQ(a.moveTo(nullptr), nullptr);
    EXPECT_EQ(a.target(), nullptr);
    EXPECT_EQ(two.referrerCount(), 0);
    EXPECT_EQ(two.firstReferrer(), nullptr);
}

TEST(TrackedPtr, ReleasingTheSecondOfThreeJoinsFirstAndThird) {
    Body body;
    TrackedPtr p1;
    TrackedPtr p2;
    TrackedPtr p3;
    p1.moveTo(&body);
    p2.moveTo(&body);
    p3.moveTo(&body); // list order: p3, p2, p1
    // p2 sits in the middle, so release has to find its predecessor p3 and link it on to p1.
    p2.release();
    EXPECT_EQ(body.firstReferrer(), &p3);
    EXPECT_EQ(p3.next(), &p1);
    EXPECT_EQ(body.referrerCount(), 2);
    EXPECT_EQ(p2.target(), nullptr);
    EXPECT_EQ(p2.next(), nullptr);
}

TEST(TrackedPtr, ClearPointersStayUnchanged) {
    Body body;
    TrackedPtr registered;
    registered.moveTo(&body);
    TrackedPtr clear;
    // Releasing a pointer without a target must not disturb the list of another one.
    clear.release();
    EXPECT_EQ(clear.moveTo(nullptr), nullptr);
    EXPECT_EQ(clear.target(), nullptr);
    EXPECT_EQ(clear.next(), nullptr);
    EXPECT_EQ(body.referrerCount(), 1);
    EXPECT_EQ(body.firstReferrer(), &registered);
}

TEST(TrackedPtr, ClearAllAndTheTargetsDeathClearEveryPointer) {
    Body body;
    TrackedPtr p[3];
    for (TrackedPtr& pointer : p) {
        pointer.moveTo(&body);
    }
    TrackedPtr::clearAll(body);
    EXPECT_EQ(body.referrerCount(), 0);
    EXPECT_EQ(body.firstReferrer(), nullptr);
    for (TrackedPtr& pointer : p) {
        EXPECT_EQ(pointer.target(), nullptr);
        EXPECT_EQ(pointer.next(), nullptr);
    }

    auto dying = std::make_unique<Body>();
    TrackedPtr survivor;
    TrackedPtr other;
    survivor.moveTo(dying.get());
    other.moveTo(dying.get());
    // The target's destructor clears both pointers while they are still alive, so nothing refers
    // to the freed memory.
    dying.reset();
    EXPECT_EQ(survivor.target(), nullptr);
    EXPECT_EQ(other.next(), nullptr);
    survivor.release(); // nothing left to touch
}

TEST(TrackedPtr, DestroyingAPointerReleasesIt) {
    Body body;
    TrackedPtr kept;
    kept.moveTo(&body);
    {
        TrackedPtr brief;
        // brief becomes the first referrer, so its destructor must put kept back at the head of
        // the list.
        brief.moveTo(&body);
        EXPECT_EQ(body.referrerCount(), 2);
    }
    EXPECT_EQ(body.referrerCount(), 1);
    EXPECT_EQ(body.firstReferrer(), &kept);
    EXPECT_EQ(kept.next(), nullptr);
}
