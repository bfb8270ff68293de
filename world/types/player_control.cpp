// The player's control pass: view-target upkeep, the person's view keys and
// the statistics overlay.
#include "platform/sys_text.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/SfxRef.h"
#include "world/types/PlayerInstance.h"
#include "world/types/PlayerType.h"
#include "world/types/player_overlay.h"
#include "world/world_events.h"

namespace {

constexpr int COMMAND_SIZE = 128;

// Logical axes the player itself reads.
constexpr int AXIS_MOUSE_X = 7;
constexpr int AXIS_MOUSE_Y = 8;
constexpr int AXIS_SWITCH_VIEW = 12;
constexpr int AXIS_HOLD_VIEW = 13;
constexpr int AXIS_NEXT = 27;
constexpr int AXIS_MOUSE_LOOK = 41;
constexpr int AXIS_LOOK_X = 42;
constexpr int AXIS_LOOK_Y = 43;
// The mouse's speed controls.
constexpr int MOUSE_X_SPEED = 0;
constexpr int MOUSE_Y_SPEED = 1;
// The camera's follow distance once nothing is controlled.
constexpr float LOST_FOLLOW_DISTANCE = 15.0f;

unsigned id_of(ResourceRef& handle) {
    return handle.getResource() != nullptr ? handle.id() : 0;
}

void tell(ResourceRef& target, const char* text) {
    world_game.sendTextEvent(target, nullptr, WORLD_EVENT_COMMAND, text, nullptr);
}

// Drops the targets whose objects died, last first. Once the last one is
// gone the camera circles the spot where it was last seen.
void drop_dead_targets(PlayerInstance* player) {
    bool dropped = false;
    for (int i = player->targetCount - 1; i >= 0; --i) {
        if (player->targets[i].getResource() != nullptr) {
            continue;
        }
        bool wasCurrent = player->currentTarget == i;
        player->removeTarget(i);
        if (wasCurrent) {
            player->currentTarget = 0;
        }
        dropped = true;
    }
    if (dropped && player->targetCount == 0 && player->camera.getResource() != nullptr) {
        ResourceRef none;
        GameRef::commandCamera(player->camera, none, &player->viewPoint, &player->viewPoint,
                               LOST_FOLLOW_DISTANCE, nullptr, -1.0f, -1.0f);
        tell(player->camera, "circle 1.0");
    }
}

// A handle to the current target; empty without one.
void current_target(PlayerInstance* player, ResourceRef& out) {
    if (player->currentTarget >= 0 && player->currentTarget < player->targetCount) {
        out.assign(player->targets[player->currentTarget]);
    } else {
        out.release();
    }
}

// Holding axis 41 turns the mouse's speed from the look axes to axes 7 and 8.
void mouse_look(PlayerInstance* player) {
    AxisMap& map = player->controls;
    int mouse = player->device + 1;
    float held = map.getAxis(AXIS_MOUSE_LOOK);
    if (held > 0.1f && player->mouseLookLatch == 0) {
        player->mouseLookLatch = 1;
        map.unmapAxis(AXIS_LOOK_X, mouse, MOUSE_X_SPEED);
        map.unmapAxis(AXIS_LOOK_Y, mouse, MOUSE_Y_SPEED);
        map.mapAxis(AXIS_MOUSE_Y, mouse, MOUSE_Y_SPEED, -1.0f, 1.0f, -1.0f, 1.0f);
        map.mapAxis(AXIS_MOUSE_X, mouse, MOUSE_X_SPEED, -1.0f, 1.0f, -1.0f, 1.0f);
    } else if (held <= 0.1f && player->mouseLookLatch != 0) {
        player->mouseLookLatch = 0;
        map.unmapAxis(AXIS_MOUSE_Y, mouse, MOUSE_Y_SPEED);
        map.unmapAxis(AXIS_MOUSE_X, mouse, MOUSE_X_SPEED);
        map.mapAxis(AXIS_LOOK_X, mouse, MOUSE_X_SPEED, -1.0f, 1.0f, -1.0f, 1.0f);
        map.mapAxis(AXIS_LOOK_Y, mouse, MOUSE_Y_SPEED, -1.0f, 1.0f, -1.0f, 1.0f);
    }
}

// Whether value rose above threshold now: the latch holds it until value
// falls to threshold or below.
bool pressed_now(float value, float threshold, int& latch) {
    if (value <= threshold) {
        latch = 0;
        return false;
    }
    if (latch != 0) {
        return false;
    }
    latch = 1;
    return true;
}

// Each press of axis 12 steps own camera, target view 0, 1, ..., own camera.
void switch_view(PlayerType* type, PlayerInstance* player) {
    if (!pressed_now(player->controls.getAxis(AXIS_SWITCH_VIEW), 0.1f, player->switchLatch)) {
        return;
    }
    ResourceRef target;
    current_target(player, target);
    int views = world_game.getInfo(target, 48, 0);
    if (player->viewIndex == 0) {
        if (views > 0) {
            player->viewIndex = 1;
            player->setView(&target, 0, nullptr);
        }
    } else if (player->viewIndex < views) {
        player->setView(&target, player->viewIndex, nullptr);
        ++player->viewIndex;
    } else {
        player->setView(&player->camera, 0, nullptr);
        player->viewIndex = 0;
    }
    SfxRef::play(type->switchSound, 1.0f, 1.0f, 0, nullptr, 0);
}

void next_target(PlayerType* type, PlayerInstance* player) {
    if (!pressed_now(player->controls.getAxis(AXIS_NEXT), 0.2f, player->nextLatch)) {
        return;
    }
    ResourceRef target;
    current_target(player, target);
    char text[COMMAND_SIZE];
    sys_snprintf(text, COMMAND_SIZE, "next 0x%x", id_of(player->self));
    tell(target, text);
    SfxRef::play(type->nextSound, 1.0f, 1.0f, 0, nullptr, 0);
}

// Holding axis 13 shows the current target's view 1 until it is let go.
void hold_view(PlayerInstance* player) {
    float held = player->controls.getAxis(AXIS_HOLD_VIEW);
    ResourceRef target;
    if (player->holdLatch == 0) {
        if (held > 0.2f) {
            current_target(player, target);
            player->setView(&target, 1, nullptr);
            player->holdLatch = 1;
        }
    } else if (held < 0.2f) {
        if (player->viewIndex == 0) {
            player->setView(&player->camera, 0, nullptr);
        } else {
            current_target(player, target);
            player->setView(&target, 0, nullptr);
        }
        player->holdLatch = 0;
    }
}

} // namespace

void PlayerType::control(NativeInstance* record, float dt) {
    (void)dt;
    auto* player = static_cast<PlayerInstance*>(record);
    drop_dead_targets(player);
    if ((player->flags & PLAYER_LOCAL_INPUT) != 0) {
        mouse_look(player);
        switch_view(this, player);
        next_target(this, player);
        hold_view(player);
    }
    if (player->displayObject.getResource() != nullptr) {
        player_draw_overlay(player);
    } else {
        player_clear_overlay(player);
    }
}
