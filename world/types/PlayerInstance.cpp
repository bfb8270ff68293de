/*
 * Carries out a player's gain and loss of objects as text commands that name handles by
 * hexadecimal id. takeControl and releaseControl both switch the picture through setView, then
 * send the object its commands, and finish by telling the player's own object what it gained or
 * lost. Neither edits the target list: findTarget and removeTarget work on it separately and keep
 * entries 0 to targetCount - 1 free of gaps.
 */
#include "world/types/PlayerInstance.h"

#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/world_events.h"

namespace {

constexpr int COMMAND_SIZE = 128;

// The id a command names a handle by: 0 for one that does not resolve.
unsigned id_of(ResourceRef& handle) {
    return handle.getResource() != nullptr ? handle.id() : 0;
}

void tell(ResourceRef& target, const char* text) {
    world_game.sendTextEvent(target, nullptr, WORLD_EVENT_COMMAND, text, nullptr);
}

} // namespace

void PlayerInstance::tellSelf(const char* text) {
    tell(self, text);
}

void PlayerInstance::setView(ResourceRef* view, int mode, ResourceRef* newViewport) {
    char text[COMMAND_SIZE];
    // This must come before either handle changes, because the old view object has to be told to
    // hide from the old viewport. Showing the same object again therefore sends it "hide" and then
    // "render".
    if (viewObject.getResource() != nullptr) {
        sys_snprintf(text, COMMAND_SIZE, "hide 0x%x 0x%x", id_of(viewport), id_of(self));
        tell(viewObject, text);
    }
    // Passing &viewObject itself keeps the present view and skips a self-assignment; only a null
    // pointer releases it.
    if (view != nullptr && view != &viewObject) {
        viewObject.assign(*view);
    } else if (view == nullptr) {
        viewObject.release();
    }
    if (newViewport != nullptr && newViewport != &viewport) {
        viewport.assign(*newViewport);
    }
    if (viewObject.getResource() != nullptr && viewport.getResource() != nullptr) {
        sys_snprintf(text, COMMAND_SIZE, "render 0x%x 0x%x %d", id_of(viewport), id_of(self), mode);
        tell(viewObject, text);
    }
}

void PlayerInstance::takeControl(ResourceRef& object) {
    char text[COMMAND_SIZE];
    if (camera.getResource() != nullptr) {
        // The token refers to this local handle, so it is dropped as soon as getInfo has had its
        // chance to fill it. An object that supplies no physics instance leaves the camera
        // uncommanded, yet the view still switches to it below.
        ResourceRef physics;
        int32_t out = sys_token_of(&physics, TOKEN_RESOURCE);
        world_game.getInfo(object, 1, out);
        sys_token_drop(&physics);
        if (physics.getResource() != nullptr) {
            const Vector3 zero = {0.0f, 0.0f, 0.0f};
            GameRef::commandCamera(camera, physics, &zero, &zero, cameraDistance, &zero, -1.0f,
                                   -1.0f);
        }
        setView(&camera, 0, nullptr);
    }
    sys_snprintf(text, COMMAND_SIZE, "activate 0x%x 0x%x 0x%x", id_of(self), id_of(camera),
                 id_of(renderInstance));
    tell(object, text);
    sys_snprintf(text, COMMAND_SIZE, "damage_multiplier %.3f",
                 static_cast<double>(damageMultiplier));
    tell(object, text);
    sys_snprintf(text, COMMAND_SIZE, "control 0x%x", id_of(object));
    tellSelf(text);
}

void PlayerInstance::releaseControl(ResourceRef& object) {
    char text[COMMAND_SIZE];
    // With an empty handle to follow, the camera is given the last known target position instead
    // of the zero vectors takeControl uses.
    if (camera.getResource() != nullptr) {
        ResourceRef none;
        GameRef::commandCamera(camera, none, &viewPoint, &viewPoint, cameraDistance, nullptr, -1.0f,
                               -1.0f);
    }
    setView(nullptr, 0, nullptr);
    // The id first: the object may go while it hears the commands.
    unsigned id = id_of(object);
    tell(object, "damage_multiplier 1.000");
    sys_snprintf(text, COMMAND_SIZE, "deactivate 0x%x", id_of(self));
    tell(object, text);
    sys_snprintf(text, COMMAND_SIZE, "lost 0x%x", id);
    tellSelf(text);
}

int PlayerInstance::findTarget(uint32_t id) const {
    for (int i = 0; i < targetCount; ++i) {
        if (targets[i].id() == id) {
            return i;
        }
    }
    return -1;
}

void PlayerInstance::removeTarget(int index) {
    if (index < 0 || index >= targetCount) {
        return;
    }
    // Filling the hole with the last entry changes the order of the targets. With 4 targets and
    // current 3, removing 1 moves target 3 into slot 1, and current becomes 1. Removing 3 itself
    // leaves current at 3, which is past the new count of 3, so it falls back to 0.
    int last = targetCount - 1;
    if (index != last) {
        targets[index].assign(targets[last]);
    }
    targets[last].release();
    if (currentTarget == last) {
        currentTarget = index;
    }
    targetCount = last;
    if (currentTarget >= targetCount) {
        currentTarget = 0;
    }
}
