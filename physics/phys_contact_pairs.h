#pragma once

class ContactJoint;
class RigidBody;
class TrackedTarget;
struct PolyFeature;

// The world's contacts by the two bodies they join, in the contact's own
// order (A, B): what addContact asks to refuse a contact equal to one that
// exists, and what the contact tests ask for the features a pair already
// holds in a contact when the pair cache has no entry for it (it holds 256),
// without walking the whole contact list. Each contact is filed under its
// bodies as they were when it was added and leaves with removeContact (or
// the world's clear); a contact whose body died stays filed until then, so
// a caller checks the contact's own body links. Game thread only.
void phys_contact_pairs_add(ContactJoint* contact);
void phys_contact_pairs_remove(ContactJoint* contact);
void phys_contact_pairs_clear();
// The first contact filed under (a, b) in that order, null when none; the
// next ones follow through ContactJoint::pairNext.
ContactJoint* phys_contact_pairs_first(const RigidBody* a, const RigidBody* b);

// The features a contact joining a and b already holds, turned to the order
// (a, b): for a contact test that has no pair-cache entry to start from.
// triangle names the static triangle's cache entry for a pair of a body and
// the world body, null for two bodies. False when no such contact lives.
bool phys_contact_pairs_features(const RigidBody* a, const RigidBody* b,
                                 const TrackedTarget* triangle, PolyFeature*& featureA,
                                 PolyFeature*& featureB);
