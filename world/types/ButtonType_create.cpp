// Placing a button: its trigger body and its look.
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "world/GameRef.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/ButtonType.h"

#include <new>

// The body is placed only if the type has a body definition; without one the method returns with
// record->physics as it was.
void ButtonType::placeBody(ButtonInstance* record, ResourceRef& object, const Vector3& position,
                           const Matrix3& rotation) {
    BodyDefinition* definition = body.bodyDefinition();
    if (definition == nullptr) {
        return;
    }
    Matrix3 placed;
    // The type's own body orientation is combined with the rotation from the creation text, so the
    // product has to be ready before create() takes its address.
    placed.setProduct(rotation, body.orientation);
    PhysicsRef::create(record->physics, object, definition, position, &placed, nullptr);
}

// Hangs the look's "bone00" on the physics instance, with look.position and look.orientation as
// its pose. Both placeLook() and the "render" command end here, so a swapped look sits like the
// first one.
void ButtonType::poseLook(ResourceRef& render, ResourceRef& physics) {
    RenderRef::setBoneMatrix3x3(render, RenderRef::getBoneId(render, "bone00"), &physics,
                                &look.position, &look.orientation);
}

void ButtonType::placeLook(ButtonInstance* record, ResourceRef& object) {
    // The kind is tested first, so no render instance is asked for when the look is of another
    // kind.
    if (look.kind != TYPEBODY_RENDER ||
        RenderRef::create(record->render, object, look.resource, "r_object") == 0) {
        return;
    }
    poseLook(record->render, record->physics);
}

NativeInstance* ButtonType::createInstance(ResourceRef& object, const char* params) {
    if (loadCount == 0) {
        load();
    }
    auto* record = new (std::nothrow) ButtonInstance;
    if (record == nullptr) {
        return nullptr;
    }
    record->self.assign(object);
    // Status 1 is not the held-in state 2, so a first "status 2" lowers the button by 0.05.
    record->status = 1;
    Vector3 position;
    Matrix3 rotation;
    world_read_pose(params, position, rotation);
    // The body comes before the look, because poseLook() passes record->physics on to the bone.
    placeBody(record, object, position, rotation);
    placeLook(record, object);
    GameRef::setEventMask(record->self, WORLD_BUTTON_EVENT_MASK);
    return record;
}

int ButtonType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    auto* button = static_cast<ButtonInstance*>(record);
    // Both handles are members of the record, so they are destroyed before the delete.
    button->physics.destroy();
    button->render.destroy();
    GameType::unbindNetNode(button);
    delete button;
    return 1;
}
