// The camera's text commands (event 16): showing and hiding its view,
// free flight, and the targets it follows and looks at.
#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "render/RenderSystem.h"
#include "world/GameWorld.h"
#include "world/RenderRef.h"
#include "world/types/CameraInstance.h"
#include "world/types/CameraType.h"
#include "world/world_config.h"
#include "world/world_events.h"

#include <cstdint>

namespace {

// "%s" of a command word takes up to this many characters.
constexpr int WORD_SIZE = 1024;

bool is(const char* word, const char* keyword) {
    return sys_strcmp_case(word, keyword, true) == 0;
}

// Ids travel through the text as signed "%d" numbers; the cast restores the same 32 bits, so an id
// above 0x7fffffff, written as a negative number, survives the trip.
void set_id(ResourceRef& handle, int id) {
    handle.setId(static_cast<uint32_t>(id));
}

void render_command(CameraInstance* camera, const char* text) {
    int viewport = 0;
    int unused1 = 0;
    int unused2 = 0;
    int order = -1;
    int unused3 = 0;
    sys_sscanf(text, "%*s %d %d %d %d %d", &viewport, &unused1, &unused2, &order, &unused3);
    // "render 5" leaves order at -1, which becomes 0, while "render 5 0 0 7" passes 7 on. Only
    // -65535 to -1 is replaced; -70000 goes through unchanged.
    if (order >= -65535 && order <= -1) {
        order = 0;
    }
    ResourceRef port;
    set_id(port, viewport);
    rnd_system.addCamera(port, camera->view);
    rnd_system.activateCamera(port, camera->view, reinterpret_cast<void*>(intptr_t{-1}), order);
    if (camera->listener != 0) {
        world_game.addListener(camera->body);
    }
    camera->farPlane = GetConfigDataFloat("camera_ext_viewrange");
    RenderRef::setCameraAspect(camera->view, 0.0f);
}

// Undoes render_command in reverse, deactivating before removing. The viewport must be named again
// because render_command does not store it in the camera.
void hide_command(CameraInstance* camera, const char* text) {
    int viewport = 0;
    sys_sscanf(text, "%*s %d", &viewport);
    ResourceRef port;
    set_id(port, viewport);
    rnd_system.deactivateCamera(port, camera->view);
    rnd_system.removeCamera(port, camera->view);
    if (camera->listener != 0) {
        world_game.removeListener(camera->body);
    }
}

void activate_command(CameraInstance* camera, const char* text) {
    int id = 0;
    sys_sscanf(text, "%*s %d", &id);
    set_id(camera->controller, id);
    camera->cameraFlags |= CAMERA_FREE_FLIGHT;
    // Both targets must go: animate() aims the view by itself as long as a look target resolves,
    // which would override the pose set below.
    camera->followTarget.release();
    camera->lookTarget.release();
    const Vector3 origin = {};
    const Ypr level = {};
    // Ties the view to the body again with no offset, since animate() leaves the bone at a world
    // pose on an empty handle.
    RenderRef::setBoneMatrixYpr(camera->view, RenderRef::getBoneId(camera->view, "bone00"),
                                &camera->body, &origin, &level);
}

void look_command(CameraInstance* camera, const CameraType* type, const char* text) {
    int id = 0;
    Vector3 offset = {};
    Vector3 anchor = {};
    // A text without a gain resets the camera to the type's gain, not to its previous one. To keep
    // the current gain, the text must give zero or a negative number.
    float gain = type->torqueGain;
    sys_sscanf(text, "%*s %d %f,%f,%f %f,%f,%f %f", &id, &offset.x, &offset.y, &offset.z, &anchor.x,
               &anchor.y, &anchor.z, &gain);
    set_id(camera->lookTarget, id);
    camera->lookOffset = offset;
    camera->lookAnchor = anchor;
    if (gain > 0.0f) {
        camera->torqueGain = gain;
    }
    camera->circleForce.setZero();
    camera->cameraFlags &= ~static_cast<uint32_t>(CAMERA_CIRCLING);
}

// With no distance in the text, followDistance becomes 0, so driveBody() brakes and follow() never
// pulls. With "move 12 0,0,0 4" and a body 6 away from the point, the pull is (6 - 4) * forceGain
// plus damping, capped at the type's maxForce.
void move_command(CameraInstance* camera, const char* text) {
    int id = 0;
    Vector3 offset = {};
    float distance = 0.0f;
    Vector3 anchor = {};
    sys_sscanf(text, "%*s %d %f,%f,%f %f %f,%f,%f", &id, &offset.x, &offset.y, &offset.z, &distance,
               &anchor.x, &anchor.y, &anchor.z);
    set_id(camera->followTarget, id);
    camera->followOffset = offset;
    camera->followDistance = distance;
    camera->followAnchor = anchor;
    camera->circleForce.setZero();
    camera->cameraFlags &= ~static_cast<uint32_t>(CAMERA_CIRCLING);
}

// Changes only the targets and offsets; the distance, anchors and gain from earlier "move" and
// "look" commands stay in force.
void follow_command(CameraInstance* camera, const char* text) {
    int id = 0;
    sys_sscanf(text, "%*s %d", &id);
    set_id(camera->lookTarget, id);
    set_id(camera->followTarget, id);
    camera->lookOffset.setZero();
    camera->followOffset.setZero();
    camera->circleForce.setZero();
}

} // namespace

void CameraType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                             int32_t argument) {
    (void)sender;
    if (code != WORLD_EVENT_COMMAND) {
        return;
    }
    auto* camera = static_cast<CameraInstance*>(record);
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    // The width in "%1024s" must match WORD_SIZE; the extra element holds the terminating zero.
    // Blank text yields no word and is ignored, as is a camera without a body.
    char word[WORD_SIZE + 1] = {};
    if (text == nullptr || bodyOf(camera) == nullptr || sys_sscanf(text, "%1024s", word) != 1) {
        return;
    }
    if (is(word, "render")) {
        render_command(camera, text);
    } else if (is(word, "hide")) {
        hide_command(camera, text);
    } else if (is(word, "activate")) {
        activate_command(camera, text);
    } else if (is(word, "deactivate")) {
        // Without a controller, control() zeroes the steering, so a "control" command has to come
        // after this one to steer again.
        camera->controller.release();
        camera->cameraFlags &= ~static_cast<uint32_t>(CAMERA_FREE_FLIGHT);
    } else if (is(word, "control")) {
        int id = 0;
        sys_sscanf(text, "%*s %d", &id);
        set_id(camera->controller, id);
    } else if (is(word, "look")) {
        look_command(camera, this, text);
    } else if (is(word, "move")) {
        move_command(camera, text);
    } else if (is(word, "zoom")) {
        // Scans straight into the camera, so omitted numbers keep their values. control() then
        // eases toward the target: from 60 to 40 at rate 2 with dt 0.1, the next angle is 60 + 0.1
        // * 2 * -20 = 56.
        sys_sscanf(text, "%*s %f %f", &camera->targetAngleOfView, &camera->angleOfViewRate);
    } else if (is(word, "circle")) {
        // Only the x part is set: driveBody() applies it sideways in the body's own frame, and the
        // flag makes follow() correct the pitch as well.
        sys_sscanf(text, "%*s %f", &camera->circleForce.x);
        camera->cameraFlags |= CAMERA_CIRCLING;
    } else if (is(word, "follow")) {
        follow_command(camera, text);
    }
}
