#pragma once

#include "platform/Vector3.h"

class RigidBody;

// Follows body's parents while it is attached, carrying point (body axes)
// through each Attachment into the root's axes. Result: the root, or null for
// a null body (rootPoint is then point).
RigidBody* phys_attachment_root(RigidBody* body, const Vector3& point, Vector3& rootPoint);
