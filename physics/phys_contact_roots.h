#pragma once

#include "platform/Vector3.h"

class RigidBody;

// The body the contact code moves for body: its parents followed while it is
// attached, stopping at a body with RB_SEPARATE (which is its own root). Null
// gives null.
RigidBody* phys_contact_root(RigidBody* body);

// The same walk carrying point (body axes) into the root's axes through the
// attachments on the way. Result: the root.
RigidBody* phys_contact_root(RigidBody* body, const Vector3& point, Vector3& rootPoint);

// A root the contact code can move: present and not massless.
bool phys_contact_usable(const RigidBody* root);

// Clears RB_INCONTACT and the recorded new contact on body and on its root.
void phys_clear_incontact(RigidBody* body);

// A pair that could not make its contact in the running pass (a root already
// holds an earlier new contact of this pass) must be met again in a later
// pass of the step: the next states of both usable roots become invalid, so
// the integration of the pass integrates them again, which queues their
// owners for the detection pass, lets each be walked as a partner, and the
// world runs that detection in the next pass (PhysicsWorld::retestPending).
void phys_retest_pair(RigidBody* bodyA, RigidBody* bodyB);
