/*
 * Keeps each target's singly linked list of the pointers aimed at it in step with its count.
 * Either side may die first: a dying pointer takes itself off the list, a dying target clears the
 * pointers left on it.
 */
#include "platform/TrackedPtr.h"

TrackedTarget::~TrackedTarget() {
    TrackedPtr::clearAll(*this);
}

TrackedPtr::~TrackedPtr() {
    release();
}

TrackedTarget* TrackedPtr::moveTo(TrackedTarget* target) {
    release();
    if (target != nullptr) {
        aim = target;
        following = target->first;
        target->first = this;
        ++target->count;
    }
    return target;
}

void TrackedPtr::release() {
    if (aim == nullptr) {
        return;
    }
    // Walks the links rather than the nodes, so removing the first entry updates aim->first
    // without a special case. The cost grows with the number of referrers.
    for (TrackedPtr** link = &aim->first; *link != nullptr; link = &(*link)->following) {
        if (*link == this) {
            *link = following;
            --aim->count;
            break;
        }
    }
    aim = nullptr;
    following = nullptr;
}

void TrackedPtr::clearAll(TrackedTarget& target) {
    TrackedPtr* pointer = target.first;
    while (pointer != nullptr) {
        // Saved first, because clearing the pointer cuts the chain.
        TrackedPtr* following = pointer->following;
        pointer->aim = nullptr;
        pointer->following = nullptr;
        pointer = following;
    }
    target.first = nullptr;
    target.count = 0;
}
