// The cursor's pointer update: the controller's axes move the pointer, the
// pick under it gives hover, click, drag and drop events (0x10000, a line of
// numbers each), and button 2 steers the cursor's camera.
#include "physics/RigidBody.h"
#include "platform/TrackedPtr.h"
#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/res_pick.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/types/CursorInstance.h"
#include "world/types/CursorType.h"
#include "world/world_events.h"

#include <cmath>

namespace {

// getInfo of a controller: a token of the float of axis k (67), and the
// axis as a number -127..127 (25).
constexpr int INFO_AXIS_VALUE = 67;
constexpr int INFO_AXIS_STEP = 25;
// getInfo of a picked object: its kind (7; 5 a car, 9 a part) and a car's
// view distance value (11).
constexpr int INFO_KIND = 7;
constexpr int INFO_VIEW_VALUE = 11;
constexpr int KIND_CAR = 5;
constexpr int KIND_PART = 9;
// Axes: the pointer (42, 43), looking around (7, 8 while 41 is held) and
// the two buttons (45, 46).
constexpr int AXIS_POINTER_X = 42;
constexpr int AXIS_POINTER_Y = 43;
constexpr int AXIS_LOOK_X = 7;
constexpr int AXIS_LOOK_Y = 8;
constexpr int AXIS_LOOK_HOLD = 41;
constexpr int AXIS_BUTTON_1 = 45;
constexpr int AXIS_BUTTON_2 = 46;
constexpr float BUTTON_DOWN = 0.2f;
constexpr int TEXT_SIZE = 96;

// GUI event codes of the first number.
enum GuiEvent : int {
    GUI_PRESS_1 = 1,
    GUI_RELEASE_1 = 2,
    GUI_PRESS_2 = 3,
    GUI_RELEASE_2 = 4,
    GUI_CLICK_1 = 5,
    GUI_CLICK_2 = 6,
    GUI_DRAG = 9,
    GUI_DRAG_END = 10,
    GUI_DROP = 11,
    GUI_HOVER = 15,
    GUI_HOVER_END = 16,
};

// What the pick under the pointer found this frame.
struct PickResult {
    int hit = 0;
    ResourceRef object;
    TrackedPtr body;
    Vector3 point = {};
    Vector3 normal = {};
    int triangle = -1;
};

float axis_value(ResourceRef& controller, int k) {
    int32_t token = world_game.getInfo(controller, INFO_AXIS_VALUE, k);
    const auto* value = static_cast<const float*>(sys_token_get(token, TOKEN_AXIS_VALUE));
    return value != nullptr ? *value : 0.0f;
}

float axis_step(ResourceRef& controller, int k) {
    return static_cast<float>(world_game.getInfo(controller, INFO_AXIS_STEP, k)) / 127.0f;
}

float limited(float value) {
    return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

float distance(const Vector3& a, const Vector3& b) {
    Vector3 d = a;
    d.addScaled(b, -1.0f);
    return d.length();
}

bool is_set(ResourceRef& handle) {
    return handle.id() != 0;
}

int id_of(ResourceRef& handle) {
    return static_cast<int>(handle.id());
}

// A body in an event text: its token while it exists, 0 for none.
int body_number(const TrackedPtr& body) {
    return body.target() != nullptr ? sys_token_of(body.target(), TOKEN_BODY) : 0;
}

void send(ResourceRef& target, ResourceRef* sender, const char* text) {
    world_game.sendTextEvent(target, sender, WORLD_EVENT_GUI, text, nullptr);
}

// Sent to the object when it is set, then to the cursor (no sender).
void tell(CursorInstance* cursor, ResourceRef& object, const char* text) {
    if (is_set(object)) {
        send(object, nullptr, text);
    }
    send(cursor->self, nullptr, text);
}

// "<code> <cursor> <object> <body>" of a press or release of button which
// (0 or 1), to its pressed object when set and then to the cursor.
void report(CursorInstance* cursor, int code, int which) {
    char text[TEXT_SIZE];
    ResourceRef& object = cursor->pressedObject[which];
    sys_snprintf(text, TEXT_SIZE, "%d %d %d %d", code, id_of(cursor->self), id_of(object),
                 body_number(cursor->pressedBody[which]));
    tell(cursor, object, text);
}

void command(CursorInstance* cursor, const char* text) {
    world_game.sendTextEvent(cursor->camera, nullptr, WORLD_EVENT_COMMAND, text, nullptr);
}

// "deactivate" and "control" with the cursor's controller: the camera
// leaves free flight and follows what button 2 pressed.
void take_camera(CursorInstance* cursor) {
    char text[TEXT_SIZE];
    command(cursor, "deactivate");
    sys_snprintf(text, TEXT_SIZE, "control %d", id_of(cursor->controller));
    command(cursor, text);
}

// The camera is sent to look at and follow the camera point: on the owner of
// the first owned body up the camera body's attachment chain, else at the
// point in world axes (through the body where the walk ended, when any).
void command_camera(CursorInstance* cursor) {
    ResourceRef none;
    auto* body = cursor->cameraBody.get<RigidBody>();
    while (body != nullptr && body->owner.getResource() == nullptr &&
           (body->flags & RB_ATTACHED) != 0 && body->parent != nullptr) {
        body = body->parent;
    }
    if (body != nullptr && body->owner.getResource() != nullptr) {
        GameRef::commandCamera(cursor->camera, body->owner, &cursor->cameraPoint,
                               &cursor->cameraPoint, cursor->cameraDistance, nullptr, -1.0f,
                               cursor_look_gain);
        return;
    }
    Vector3 point = cursor->cameraPoint;
    if (body != nullptr) {
        body->localToWorld(&cursor->cameraPoint, point);
    }
    GameRef::commandCamera(cursor->camera, none, &point, &point, cursor->cameraDistance, nullptr,
                           -1.0f, cursor_look_gain);
}

bool follows(int kind) {
    return kind == KIND_CAR || kind == KIND_PART;
}

void hover(CursorInstance* cursor, PickResult& pick) {
    char text[TEXT_SIZE];
    const int self = id_of(cursor->self);
    if (pick.object.id() != cursor->hoverObject.id()) {
        if (is_set(cursor->hoverObject)) {
            sys_snprintf(text, TEXT_SIZE, "%d %d %d %d", GUI_HOVER_END, self,
                         id_of(cursor->hoverObject), body_number(cursor->hoverBody));
            tell(cursor, cursor->hoverObject, text);
        }
        cursor->hoverObject.assign(pick.object);
        cursor->hoverBody.moveTo(pick.body.target());
        if (is_set(cursor->hoverObject)) {
            sys_snprintf(text, TEXT_SIZE, "%d %d %d %d", GUI_HOVER, self,
                         id_of(cursor->hoverObject), body_number(cursor->hoverBody));
            tell(cursor, cursor->hoverObject, text);
        }
    }
    cursor->hoverTriangle = pick.triangle;
    cursor->hoverPoint = pick.point;
}

// The object, body and point of the pick, or none without a hit.
void press(PickResult& pick, ResourceRef& object, TrackedPtr& body, Vector3& point) {
    if (pick.hit != 0) {
        object.assign(pick.object);
        body.moveTo(pick.body.target());
        point = pick.point;
    } else {
        object.release();
        body.release();
    }
}

void button1(CursorInstance* cursor, PickResult& pick, bool down) {
    char text[TEXT_SIZE];
    const int self = id_of(cursor->self);
    ResourceRef& object = cursor->pressedObject[0];
    TrackedPtr& body = cursor->pressedBody[0];
    if (down && cursor->button1Held == 0) {
        cursor->pressPoint[0] = cursor->pointer;
        cursor->button1Held = 1;
        cursor->dragging = 0;
        press(pick, object, body, cursor->pressedPoint[0]);
        report(cursor, GUI_PRESS_1, 0);
    } else if (down) {
        if (cursor->dragging == 0 &&
            distance(cursor->pressPoint[0], cursor->pointer) >= CursorType::DRAG_DISTANCE) {
            cursor->dragging = 1;
            if (is_set(object)) {
                sys_snprintf(text, TEXT_SIZE, "%d %d %d", GUI_DRAG, self, body_number(body));
                tell(cursor, object, text);
            }
        }
    } else if (cursor->button1Held != 0) {
        cursor->button1Held = 0;
        report(cursor, GUI_RELEASE_1, 0);
        if (is_set(object) && cursor->dragging == 0) {
            sys_snprintf(text, TEXT_SIZE, "%d %d %d", GUI_CLICK_1, self, body_number(body));
            send(object, nullptr, text);
            sys_snprintf(text, TEXT_SIZE, "%d %d %d", GUI_CLICK_1, self, id_of(object));
            send(cursor->self, &object, text);
        } else if (is_set(object)) {
            sys_snprintf(text, TEXT_SIZE, "%d %d %d", GUI_DRAG_END, self, body_number(body));
            tell(cursor, object, text);
            if (pick.hit != 0) {
                sys_snprintf(text, TEXT_SIZE, "%d %d %d %d %d", GUI_DROP, self,
                             body_number(pick.body), id_of(object), body_number(body));
                send(pick.object, nullptr, text);
                sys_snprintf(text, TEXT_SIZE, "%d %d %d %d", GUI_DROP, self, id_of(pick.object),
                             id_of(object));
                send(cursor->self, &pick.object, text);
            }
        }
        object.release();
        body.release();
    }
}

void button2(CursorInstance* cursor, PickResult& pick, bool down) {
    char text[TEXT_SIZE];
    const int self = id_of(cursor->self);
    ResourceRef& object = cursor->pressedObject[1];
    TrackedPtr& body = cursor->pressedBody[1];
    if (down && cursor->button2Held == 0) {
        cursor->pressPoint[1] = cursor->pointer;
        cursor->button2Held = 1;
        cursor->moved = 0;
        press(pick, object, body, cursor->pressedPoint[1]);
        if (pick.hit != 0) {
            cursor->pressedKind = world_game.getInfo(object, INFO_KIND, 0);
        }
        report(cursor, GUI_PRESS_2, 1);
        if (is_set(object) && follows(cursor->pressedKind)) {
            cursor->cameraPoint = cursor->hoverPoint;
            cursor->cameraBody.moveTo(body.target());
            take_camera(cursor);
            // A pick on static geometry has no body: its point is a world point.
            Vector3 pressed = cursor->hoverPoint;
            if (auto* hit = body.get<RigidBody>()) {
                hit->localToWorld(&cursor->hoverPoint, pressed);
            }
            Vector3 position = {};
            GameRef::getPos(cursor->camera, position);
            cursor->cameraDistance = distance(position, pressed);
            command_camera(cursor);
        } else {
            command(cursor, "look 0");
            command(cursor, "move 0");
            cursor->cameraDistance = -1.0f;
            sys_snprintf(text, TEXT_SIZE, "activate %d", id_of(cursor->controller));
            command(cursor, text);
        }
    } else if (down) {
        if (cursor->moved == 0 &&
            distance(cursor->pressPoint[1], cursor->pointer) >= CursorType::DRAG_DISTANCE) {
            cursor->moved = 1;
        }
    } else if (cursor->button2Held != 0) {
        cursor->button2Held = 0;
        report(cursor, GUI_RELEASE_2, 1);
        bool steer = false;
        if (cursor->moved == 0) {
            if (is_set(object)) {
                sys_snprintf(text, TEXT_SIZE, "%d %d %d", GUI_CLICK_2, self, body_number(body));
                tell(cursor, object, text);
            }
            if (pick.hit != 0 && is_set(object) &&
                follows(world_game.getInfo(object, INFO_KIND, 0))) {
                cursor->cameraPoint = cursor->pressedPoint[1];
                cursor->cameraBody.moveTo(body.target());
                take_camera(cursor);
                const int32_t v = world_game.getInfo(object, INFO_VIEW_VALUE, 0);
                if (v != 0) {
                    cursor->cameraDistance = static_cast<float>(v - 1) * 0.01f * 1.1f;
                }
                if (cursor->cameraDistance < 0.3f) {
                    cursor->cameraDistance = 0.3f;
                }
                steer = true;
            }
        }
        object.release();
        body.release();
        if (steer) {
            command_camera(cursor);
        }
    }
}

} // namespace

void CursorType::updatePointer(CursorInstance* cursor, float dt) {
    ResourceRef& controller = cursor->controller;
    if (controller.getResource() == nullptr) {
        return;
    }
    cursor->pointer.x = limited(
        cursor->pointer.x + cursor_pointer_speed[0] * axis_value(controller, AXIS_POINTER_X) * dt);
    cursor->pointer.y = limited(
        cursor->pointer.y + cursor_pointer_speed[1] * axis_value(controller, AXIS_POINTER_Y) * dt);
    placeText(cursor);
    if ((cursor->options & CURSOR_PICKING) == 0) {
        return;
    }
    PickResult pick;
    pick.hit = res_pick_screen(cursor->pointer, &pick.object, &pick.body, &pick.point, &pick.normal,
                               &pick.triangle, nullptr, nullptr, nullptr);
    hover(cursor, pick);
    if (axis_step(controller, AXIS_LOOK_HOLD) > 0.1f &&
        std::fabs(axis_step(controller, AXIS_LOOK_X)) +
                std::fabs(axis_step(controller, AXIS_LOOK_Y)) >
            LOOK_THRESHOLD) {
        cursor->moved = 1;
    }
    button1(cursor, pick, axis_step(controller, AXIS_BUTTON_1) > BUTTON_DOWN);
    button2(cursor, pick, axis_step(controller, AXIS_BUTTON_2) > BUTTON_DOWN);
}
