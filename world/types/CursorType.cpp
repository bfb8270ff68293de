/*
 * Runs an on-screen pointer as a game object. Text commands set its controller, camera, colour,
 * mode and position, while control() and animate() update the pointer and then call keepText(),
 * which creates the text instance when it is absent. Commands that change the letter or the text
 * type destroy that instance and leave its renewal to the next pass. getInfo() reports the
 * pointer, the mode and what lies under the pointer. The look gain and pointer speeds are globals,
 * shared by all cursors.
 */
#include "world/types/CursorType.h"

#include "platform/Matrix3.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/ResourceEngine.h"
#include "resources/res_pick.h"
#include "world/GameRef.h"
#include "world/RenderRef.h"
#include "world/types/CursorInstance.h"
#include "world/world_config.h"
#include "world/world_events.h"

#include <new>

float cursor_look_gain = 0.0f;
float cursor_pointer_speed[2] = {100.0f, 100.0f};

namespace {

// The text types: entry 35 of "frontend.rpk".
constexpr uint32_t TEXT_TYPE_ENTRY = 35;
// The text instance's style value.
constexpr uint32_t TEXT_STYLE = 2;
// "%s" of a command word takes up to this many characters.
constexpr int WORD_SIZE = 1024;

bool is(const char* word, const char* keyword) {
    return sys_strcmp_case(word, keyword, true) == 0;
}

float limited(float value) {
    // Holds a coordinate in the screen range -1 to 1: 1.3 becomes 1 and -0.4 stays.
    return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

void set_id(ResourceRef& handle, int id) {
    handle.setId(static_cast<uint32_t>(id));
}

// "move" and "relmove": the pointer at (x, y), or moved by it.
void move_pointer(CursorInstance* cursor, const char* text, bool relative) {
    float x = 0.0f;
    float y = 0.0f;
    sys_sscanf(text, "%*s %f,%f", &x, &y);
    // The limit is applied to the sum: a pointer at 0.9 moved by 0.3 stops at 1, and the excess
    // 0.2 is not remembered.
    if (relative) {
        x += cursor->pointer.x;
        y += cursor->pointer.y;
    }
    cursor->pointer.x = limited(x);
    cursor->pointer.y = limited(y);
    // The text does not read the pointer by itself, so it has to be placed again after the move.
    CursorType::placeText(cursor);
}

void mode_command(CursorInstance* cursor, const char* text) {
    // Starts from the current mode, so a command without a number leaves the mode as it is.
    int mode = cursor->mode;
    // Two bytes: the one character "%1s" may read and its terminator.
    char letter[2] = {};
    int type = 0;
    if (sys_sscanf(text, "%*s %d %1s %d", &mode, letter, &type) >= 2) {
        cursor->text[0] = letter[0];
        cursor->text[1] = '\0';
    }
    cursor->mode = mode;
    // A type of 0, also the result of leaving it out, keeps the current text type.
    if (type != 0) {
        set_id(cursor->textType, type);
    }
    // createText() takes the letter and the type at creation, so the old instance must go for a
    // change to show; keepText() makes the new one once the handle is empty.
    cursor->textInstance.destroy();
}

} // namespace

void CursorType::load() {
    // The look gain is three times the Config's camera torque, so 0.5 there gives 1.5.
    cursor_look_gain = GetConfigDataFloat("camera_torque") * 3.0f;
    ++loadCount;
}

NativeInstance* CursorType::createInstance(ResourceRef& object, const char* params) {
    (void)params;
    if (loadCount == 0) {
        load();
    }
    auto* cursor = new (std::nothrow) CursorInstance;
    if (cursor == nullptr) {
        return nullptr;
    }
    cursor->self.assign(object);
    const uint32_t textType = res_engine.idInPackage("frontend.rpk", TEXT_TYPE_ENTRY);
    cursor->textType.setId(textType);
    cursor->secondTextType.setId(textType);
    // A sensitivity of 0.5 gives 100, the value the globals start with. Creating a cursor reads
    // the Config again and sets the speed for the cursors already there too.
    const float speed = GetConfigDataFloat("mouseSensitivity") * 200.0f;
    cursor_pointer_speed[0] = speed;
    cursor_pointer_speed[1] = speed;
    // The mask matches handleEvent(), which drops any other code.
    GameRef::setEventMask(cursor->self, WORLD_EVENT_COMMAND);
    return cursor;
}

int CursorType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    auto* cursor = static_cast<CursorInstance*>(record);
    unbindNetNode(cursor);
    delete cursor;
    return 1;
}

void CursorType::keepText(CursorInstance* cursor) {
    // Needs a parent, which the "cursor" command sets, and an empty instance handle; otherwise it
    // does nothing, so it can be called on each pass.
    if (cursor->textParent.getResource() != nullptr &&
        cursor->textInstance.getResource() == nullptr) {
        RenderRef::createText(cursor->textInstance, cursor->textParent, cursor->text,
                              cursor->pointer, cursor->textType, cursor->colour, TEXT_STYLE);
    }
}

// Every placement turns the text upright: a rotation of zeros would fold it
// to a point until the next pointer update, which a cursor without a
// controller never gets.
void CursorType::placeText(CursorInstance* cursor) {
    Matrix3 rotation;
    rotation.setIdentity();
    // An empty reference goes where a body would, so the pose is the pointer itself and not an
    // offset from some object.
    ResourceRef none;
    RenderRef::setBoneMatrix3x3(cursor->textInstance,
                                RenderRef::getBoneId(cursor->textInstance, "bone00"), &none,
                                &cursor->pointer, &rotation);
}

void CursorType::control(NativeInstance* record, float dt) {
    auto* cursor = static_cast<CursorInstance*>(record);
    // This pass moves the pointer only while a controller is activated, whereas animate() updates
    // it regardless of the flag.
    if ((cursor->flags & CURSOR_ACTIVE) != 0) {
        updatePointer(cursor, dt);
    }
    keepText(cursor);
}

void CursorType::animate(NativeInstance* record, float dt) {
    auto* cursor = static_cast<CursorInstance*>(record);
    updatePointer(cursor, dt);
    keepText(cursor);
}

void CursorType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                             int32_t argument) {
    (void)sender;
    if (code != WORLD_EVENT_COMMAND) {
        return;
    }
    auto* cursor = static_cast<CursorInstance*>(record);
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    // Room for the 1024 characters "%1024s" may store plus the terminator; the two sizes must
    // change together.
    char word[WORD_SIZE + 1] = {};
    if (text == nullptr || sys_sscanf(text, "%1024s", word) != 1) {
        return;
    }
    if (is(word, "cursor")) {
        int first = 0;
        int second = 0;
        int parent = 0;
        sys_sscanf(text, "%*s %d %d %d", &first, &second, &parent);
        // The order is crossed: the first id goes to spare[1], the second to spare[0]. An id left
        // out is set as 0.
        set_id(cursor->spare[1], first);
        set_id(cursor->spare[0], second);
        set_id(cursor->textParent, parent);
    } else if (is(word, "mode")) {
        mode_command(cursor, text);
    } else if (is(word, "color")) {
        // Read as a signed number, so -1 stands for 0xFFFFFFFF; without a number the present
        // colour stays.
        int colour = static_cast<int>(cursor->colour);
        sys_sscanf(text, "%*s %d", &colour);
        cursor->colour = static_cast<uint32_t>(colour);
        // Recolours the existing text at once; the stored value serves the next createText().
        RenderRef::setColor(cursor->textInstance, cursor->colour);
    } else if (is(word, "activate")) {
        int controller = 0;
        int camera = 0;
        sys_sscanf(text, "%*s %d %d", &controller, &camera);
        set_id(cursor->controller, controller);
        set_id(cursor->camera, camera);
        cursor->flags |= CURSOR_ACTIVE;
    } else if (is(word, "deactivate")) {
        // The controller is let go, but the camera bound by "activate" stays bound.
        cursor->controller.release();
        cursor->flags &= ~CURSOR_ACTIVE;
    } else if (is(word, "enable")) {
        // Changes just the picking bit: options starts at 3, "disable" makes it 2 and "enable" 3
        // again.
        cursor->options |= CURSOR_PICKING;
    } else if (is(word, "disable")) {
        cursor->options &= ~CURSOR_PICKING;
    } else if (is(word, "move")) {
        move_pointer(cursor, text, false);
    } else if (is(word, "relmove")) {
        move_pointer(cursor, text, true);
    }
}

int32_t CursorType::getInfo(NativeInstance* record, int code, int32_t argument) {
    auto* cursor = static_cast<CursorInstance*>(record);
    // Codes 44 and 59 answer with this id, so 0 tells the caller that nothing is under the
    // pointer.
    const int32_t hoverId = cursor->hoverObject.getResource() != nullptr
                                ? static_cast<int32_t>(cursor->hoverObject.id())
                                : 0;
    switch (code) {
    case 2:
        if (auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR))) {
            *out = cursor->pointer;
        }
        return 1;
    case 28:
        return 1;
    case 42:
        return cursor->mode;
    case 44:
        if (auto* out = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE))) {
            out->assign(cursor->hoverObject);
        }
        return hoverId;
    case 45:
        // The coordinates are worked out on request from the hovered body, triangle and point.
        // Without an out vector or a hovered object nothing is written, yet the answer is still 1,
        // so it does not show whether there was a hit.
        if (auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR));
            out != nullptr && cursor->hoverObject.getResource() != nullptr) {
            res_triangle_uv(cursor->hoverBody.target(), cursor->hoverTriangle, cursor->hoverPoint,
                            &cursor->texCoords[0], &cursor->texCoords[1]);
            cursor->texCoords[2] = 0.0f;
            out->set(cursor->texCoords[0], cursor->texCoords[1], cursor->texCoords[2]);
        }
        return 1;
    case 59:
        // The point is copied even when nothing is hovered; the returned id tells whether it
        // belongs to an object.
        if (auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR))) {
            *out = cursor->hoverPoint;
        }
        return hoverId;
    default:
        return 0;
    }
}

GameType* world_make_cursor_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    (void)gameType;
    // A failed allocation gives null instead of throwing, so the caller has to check the result.
    return new (std::nothrow) CursorType;
}
