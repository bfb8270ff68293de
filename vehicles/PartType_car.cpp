// What a part tells its car when it joins it and when it leaves it.
#include "physics/RigidBody.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/RenderInstanceData.h"
#include "resources/res_types.h"
#include "vehicles/PartInstance.h"
#include "vehicles/PartType.h"
#include "vehicles/part_body.h"
#include "world/GameWorld.h"
#include "world/RenderRef.h"
#include "world/types/world_body_of.h"

#include <cstdarg>

namespace {

// A text command to the car, at once and without a sender.
void tell(ResourceRef& car, const char* format, ...) {
    char text[128];
    va_list arguments;
    va_start(arguments, format);
    sys_vsnprintf(text, static_cast<int>(sizeof(text)), format, arguments);
    va_end(arguments);
    // The text lives in this function's stack buffer, which suits an event that is handled before
    // the call returns.
    world_game.sendTextEvent(car, nullptr, 16, text, nullptr);
}

void set_owner(ResourceRef& render, uint32_t owner) {
    if (RenderInstanceData* data =
            render.getResource() != nullptr ? RenderRef::acquireData(render) : nullptr) {
        data->ownerId = owner;
    }
}

// The lights among the render instances: render instance k belongs to the
// k-th render record the part draws itself. add is "add" or "rem"; joining
// shows them.
void tell_lights(PartType* type, PartInstance* record, const char* add, bool show) {
    // Counts render instances, while i counts body records; the two drift apart at every physics
    // body and every record drawn on a wheel.
    int32_t k = 0;
    for (int i = 0; i < type->bodyCount && k < record->renderInstanceCount; ++i) {
        const TypeBody& element = type->bodies[i];
        if (element.kind != TYPEBODY_RENDER || (element.flags & PART_BODY_ON_WHEEL) != 0) {
            continue;
        }
        // k must advance for each record the part draws, light or not, before any test that skips
        // it. With a plain record, an on-wheel record and a brake light in that order, the light
        // is renders[1].
        ResourceRef& render = record->renders[k++];
        // A record with both light bits is reported as a brake light only.
        const char* light = (element.flags & PART_BODY_BRAKE_LIGHT) != 0     ? "brakelight"
                            : (element.flags & PART_BODY_REVERSE_LIGHT) != 0 ? "revlight"
                                                                             : nullptr;
        if (light == nullptr || render.getResource() == nullptr) {
            continue;
        }
        // Leaving the car does not hide the light again; its visibility stays as it was.
        if (show) {
            render.clearFlags(RIF_INVISIBLE);
        }
        tell(record->car, "%s_%s %d", add, light, static_cast<int32_t>(render.id()));
    }
}

void tell_wing_and_rollbars(PartType* type, PartInstance* record, const char* add) {
    RigidBody* body = world_body_of(record->mainPhysics);
    // A wing is reported together with the body it acts on, so without a body it is skipped.
    // Rollbars name wheels only and are sent regardless.
    if (type->wing.kind != 0 && body != nullptr) {
        // The command is plain text, so the wing and the body travel as integer tokens instead of
        // pointers. The type's destructor drops the wing's token.
        tell(record->car, "%s_wing %d %d", add, sys_token_of(&type->wing, TOKEN_WING),
             sys_token_of(body, TOKEN_BODY));
    }
    for (int32_t i = 0; i < type->rollbarCount && i < CAR_PART_ROLLBAR_COUNT; ++i) {
        const RollbarDef& bar = type->rollbars[i];
        tell(record->car, "%s_rollbar %d %d %f %f", add, bar.wheelA, bar.wheelB, bar.stiffness,
             bar.damping);
    }
}

} // namespace

// Reports the part and then, depth first, everything mounted below it. The caller must have set
// the record's car, since each command goes to that handle.
void PartType::announceToCar(PartInstance* record) {
    tell(record->car, "add_part %d", record->objectId);
    tell_lights(this, record, "add", true);
    tell_wing_and_rollbars(this, record, "add");
    // The car's answer to query 63 becomes the owner id of all the part's render instances;
    // withdrawFromCar undoes this.
    auto owner = static_cast<uint32_t>(world_game.getInfo(record->car, 63, 0));
    for (int32_t i = 0; i < record->renderInstanceCount; ++i) {
        set_owner(record->renders[i], owner);
    }
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        PartType* childType = nullptr;
        PartInstance* child = car_slot_child(record->slotInstances[i], &childType);
        if (child != nullptr) {
            // The child's handle has to be set before the recursive call, which sends its commands
            // through it.
            child->car.assign(record->car);
            childType->announceToCar(child);
        }
    }
}

// Mirrors announceToCar with "rem" commands and the same walk through the children. Each level
// clears its own car handle, so afterwards no part of the subtree refers to the car.
void PartType::withdrawFromCar(PartInstance* record) {
    tell(record->car, "rem_part %d", record->objectId);
    tell_lights(this, record, "rem", false);
    tell_wing_and_rollbars(this, record, "rem");
    for (int32_t i = 0; i < record->renderInstanceCount; ++i) {
        // Each render instance becomes its own owner again.
        set_owner(record->renders[i], record->renders[i].id());
    }
    for (int32_t i = 0; i < record->slotInstanceCount; ++i) {
        PartType* childType = nullptr;
        PartInstance* child = car_slot_child(record->slotInstances[i], &childType);
        if (child != nullptr) {
            childType->withdrawFromCar(child);
        }
    }
    // Comes last because the commands above are sent through this handle.
    record->car.release();
}
