/*
 * Indexes contacts by their ordered body pair: a hash map holds the head of each pair's chain, and
 * the links live in the contacts themselves. Adding and removing therefore touch only the
 * neighbours and perhaps the map entry, and a lookup walks one pair's contacts.
 */
#include "physics/phys_contact_pairs.h"

#include "physics/ContactJoint.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace {

// Order matters: (a, b) and (b, a) are separate keys, so a search for either order needs two
// lookups.
struct PairKey {
    const void* a;
    const void* b;
    bool operator==(const PairKey& other) const { return a == other.a && b == other.b; }
};

struct PairHash {
    size_t operator()(const PairKey& k) const {
        auto x = reinterpret_cast<uintptr_t>(k.a);
        auto y = reinterpret_cast<uintptr_t>(k.b);
        return std::hash<uintptr_t>()(x * 0x9E3779B97F4A7C15ull ^ (y + (x << 6) + (x >> 2)));
    }
};

// The first contact of each pair; the others are chained from it.
std::unordered_map<PairKey, ContactJoint*, PairHash>& filed() {
    static std::unordered_map<PairKey, ContactJoint*, PairHash> map;
    return map;
}

} // namespace

void phys_contact_pairs_add(ContactJoint* contact) {
    contact->pairA = contact->firstBody();
    contact->pairB = contact->secondBody();
    // A new key starts with a null head, which makes this contact the end of its chain. Later
    // contacts go in front, so the newest is met first.
    ContactJoint*& head = filed()[PairKey{contact->pairA, contact->pairB}];
    contact->pairPrevious = nullptr;
    contact->pairNext = head;
    if (head != nullptr) {
        head->pairPrevious = contact;
    }
    head = contact;
    contact->pairFiled = true;
}

void phys_contact_pairs_remove(ContactJoint* contact) {
    if (!contact->pairFiled) {
        return;
    }
    contact->pairFiled = false;
    if (contact->pairNext != nullptr) {
        contact->pairNext->pairPrevious = contact->pairPrevious;
    }
    // Without a predecessor the contact is the head, so the map must change. It is found by the
    // stored pairA and pairB, since the contact's own links may have changed since filing. With c2
    // ahead of c1, removing c2 makes c1 the head; removing c1 next erases the entry.
    if (contact->pairPrevious != nullptr) {
        contact->pairPrevious->pairNext = contact->pairNext;
    } else {
        auto found = filed().find(PairKey{contact->pairA, contact->pairB});
        if (found != filed().end()) {
            if (contact->pairNext != nullptr) {
                found->second = contact->pairNext;
            } else {
                filed().erase(found);
            }
        }
    }
    contact->pairNext = nullptr;
    contact->pairPrevious = nullptr;
}

void phys_contact_pairs_clear() {
    filed().clear();
}

ContactJoint* phys_contact_pairs_first(const RigidBody* a, const RigidBody* b) {
    auto found = filed().find(PairKey{a, b});
    return found != filed().end() ? found->second : nullptr;
}

bool phys_contact_pairs_features(const RigidBody* a, const RigidBody* b,
                                 const TrackedTarget* triangle, PolyFeature*& featureA,
                                 PolyFeature*& featureB) {
    // The second turn searches (b, a) and swaps the features back to the caller's order.
    for (int turned = 0; turned < 2; ++turned) {
        const RigidBody* first = turned == 0 ? a : b;
        const RigidBody* second = turned == 0 ? b : a;
        for (const ContactJoint* c = phys_contact_pairs_first(first, second); c != nullptr;
             c = c->pairNext) {
            // Only a contact whose links still name both bodies holds
            // features of their live cores.
            if (c->firstBody() != first || c->secondBody() != second ||
                c->triangleEntry.target() != triangle) {
                continue;
            }
            featureA = turned == 0 ? c->featureA : c->featureB;
            featureB = turned == 0 ? c->featureB : c->featureA;
            // The first match ends the search, even if a missing feature makes the result false;
            // the outputs are written either way.
            return featureA != nullptr && featureB != nullptr;
        }
    }
    return false;
}
