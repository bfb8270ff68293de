#pragma once

#include "platform/Matrix3.h"
#include "platform/Quaternion.h"
#include "platform/Vector3.h"

class RigidBody;

// The pose of an attached body relative to its parent. Owned by the attached
// body: made when it is first attached below a body that is not a root
// container, freed when it is detached or destroyed. A body with one has
// RB_ATTACHED and rides on its parent instead of being integrated.
struct Attachment {
    RigidBody* body;
    // The body's origin in the parent's axes, relative to the parent's origin.
    Vector3 position;
    // The body's orientation relative to the parent.
    Quaternion orientation;
    // The same as a matrix (parent axes from body axes).
    Matrix3 rotation;
};

// Links body as the first child of parent (detaching it from a former parent
// first); unless parent's definition is a root container, makes the body's
// Attachment from the current poses. Null arguments do nothing.
void phys_attach_body(RigidBody* body, RigidBody* parent);

// Takes body out of its parent's chain of children and clears its parent and
// sibling links; the Attachment and flags stay. A body without a parent is left alone.
void phys_unlink_child(RigidBody* body);

// Parent gets RB_HASATTACHED; a body without an Attachment gets RB_ATTACHED and
// a new one; its pose is set from the current states of body and parent.
// Result: 1, or 0 when the body has no parent or no Attachment could be made.
int phys_make_attachment(RigidBody* body);
