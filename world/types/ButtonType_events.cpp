// What a button does with its events: the "status" and "render" commands
// and the cursor's GUI events, which press it in and let it out.
#include "physics/RigidBody.h"
#include "physics/phys_world_tree.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/Resource.h"
#include "resources/res_data_line.h"
#include "resources/res_types.h"
#include "world/types/ButtonType.h"

namespace {

// How far along world z a click presses the button in (kind 1) or lets it
// out (kind 2), and how far "status 2" holds it in.
constexpr float kClickTravel = 0.1f;
constexpr float kStatusTravel = 0.05f;
// The GUI kinds of a press, a release and a drop (which carries three more
// numbers).
constexpr int kPress = 1;
constexpr int kRelease = 2;
constexpr int kDrop = 11;
constexpr int kHeldIn = 2;

// Moves the button's body by dz along world z: both states hold the new
// position, the body's box follows and the button's bound is refitted.
void move_along_z(ButtonInstance* button, RigidBody* body, float dz) {
    body->state().position.z += dz;
    body->otherState().position = body->state().position;
    phys_update_body_bounds(body);
    button->self.updateBounds();
}

void set_status(ButtonInstance* button, RigidBody* body, const char* text) {
    int status = 0;
    if (sys_sscanf(text, "%*s %d", &status) != 2) {
        return;
    }
    if (button->status == kHeldIn) {
        move_along_z(button, body, kStatusTravel);
    }
    button->status = status;
    if (status == kHeldIn) {
        move_along_z(button, body, -kStatusTravel);
    }
}

// "render ID": the look becomes the render instance ID names; an id that
// names any other kind of record (or nothing) leaves the look as it is.
void set_look(ButtonType* type, ButtonInstance* button, const char* text) {
    int read = 0;
    if (type->look.kind != TYPEBODY_RENDER || sys_sscanf(text, "%*s %d", &read) != 2) {
        return;
    }
    auto id = static_cast<uint32_t>(read);
    ResourceRef named;
    Resource* record = named.set(id);
    if (record == nullptr || record->type != UC_IRENDER) {
        return;
    }
    if (button->render.id() != id) {
        button->render.destroy();
        button->render.bind(record);
    }
    type->poseLook(button->render, button->physics);
}

void command(ButtonType* type, ButtonInstance* button, RigidBody* body, int32_t argument) {
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    char word[RES_TEXT_WORD_SIZE];
    if (text == nullptr || !res_line_key(text, word)) {
        return;
    }
    if (sys_strcmp_case(word, "status", true) == 0) {
        set_status(button, body, text);
    } else if (sys_strcmp_case(word, "render", true) == 0) {
        set_look(type, button, text);
    }
}

void gui_event(ButtonInstance* button, RigidBody* body, int32_t argument) {
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    int kind = 0;
    int value = 0;
    if (text == nullptr || sys_sscanf(text, "%d %d", &kind, &value) < 1) {
        return;
    }
    if (kind == kPress) {
        move_along_z(button, body, -kClickTravel);
    } else if (kind == kRelease) {
        move_along_z(button, body, kClickTravel);
    } else if (kind == kDrop) {
        int drop[3] = {};
        sys_sscanf(text, "%*d %*d %d %d %d", &drop[0], &drop[1], &drop[2]);
    }
}

} // namespace

void ButtonType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                             int32_t argument) {
    (void)sender;
    auto* button = static_cast<ButtonInstance*>(record);
    RigidBody* body = world_button_body(button->physics);
    if (body == nullptr) {
        return;
    }
    if (code == 16) {
        command(this, button, body, argument);
    } else if (code == WORLD_GUI_EVENT) {
        gui_event(button, body, argument);
    }
}
