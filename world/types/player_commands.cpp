// The player's text commands (event 16): binding its camera, viewport,
// display and render instance, taking and giving up control of objects and
// keeping the list of view targets.
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/GameInstanceData.h"
#include "world/GameWorld.h"
#include "world/types/PlayerInstance.h"
#include "world/types/PlayerType.h"
#include "world/world_call_method.h"
#include "world/world_events.h"
#include "world/world_object.h"

namespace {

// Longest command word kept. The literal 64 in both sys_sscanf formats of handleEvent has to match
// it, and the buffer there has one more char for the terminator.
constexpr int WORD_SIZE = 64;
constexpr int COMMAND_SIZE = 128;
// getInfo 7 of a car.
constexpr int KIND_CAR = 5;

// Gives 0 for a handle that no longer resolves, so the texts built below do not pass on the id of
// a dead object.
unsigned id_of(ResourceRef& handle) {
    return handle.getResource() != nullptr ? handle.id() : 0;
}

bool is(const char* word, const char* keyword) {
    return sys_strcmp_case(word, keyword, true) == 0;
}

// "device" n: the script's own mapping when the object has a script half,
// else the default table of the device.
void device_command(PlayerInstance* player, int device) {
    GameInstanceData* data = world_acquire_object(player->self);
    if (data != nullptr && data->scriptObject != nullptr) {
        // The script half takes precedence: once it has been called, the default table is left out
        // altogether.
        world_call_method(data, "addDeviceMapping", WORLD_ARG_INT, device, WORLD_ARG_END);
        return;
    }
    PlayerInstance::addDeviceMapping(player->controls, device);
}

void setcontrol_command(PlayerInstance* player) {
    GameInstanceData* data = world_acquire_object(player->self);
    if (data != nullptr && data->scriptObject != nullptr) {
        world_call_method(data, "setcontrol", WORLD_ARG_END);
    }
}

void viewport_command(PlayerInstance* player, uint32_t id) {
    ResourceRef given;
    given.set(id);
    ResourceRef view;
    view.assign(player->viewObject);
    // viewIndex counts the own camera as 0 and a target's view n as n + 1, hence the subtraction:
    // a viewIndex of 3 asks for view 2. The new viewport goes in as an argument because
    // player->viewport keeps the previous one until the next line.
    player->setView(&view, player->viewIndex - 1, &given);
    player->viewport.set(id);
}

void osd_command(PlayerInstance* player, uint32_t id) {
    // Repeating osd with the same id sends no second activate.
    if (id == player->displayObject.id()) {
        return;
    }
    player->displayObject.set(id);
    // The display stays bound even when there is no current target to tell. An empty list ends
    // here too, since 0 >= 0 holds.
    if (player->currentTarget >= player->targetCount) {
        return;
    }
    char text[COMMAND_SIZE];
    // The ids go out in hexadecimal, with 0x0 for a handle that does not resolve: "activate 0x12
    // 0x34 0x0" means there is no render instance.
    sys_snprintf(text, COMMAND_SIZE, "activate 0x%x 0x%x 0x%x", id_of(player->self),
                 id_of(player->camera), id_of(player->renderInstance));
    world_game.sendTextEvent(player->targets[player->currentTarget], nullptr, WORLD_EVENT_COMMAND,
                             text, nullptr);
}

void camera_command(PlayerInstance* player, uint32_t id) {
    player->camera.set(id);
    char text[COMMAND_SIZE];
    // Unlike the activate text, this one carries the player's id in signed decimal.
    sys_snprintf(text, COMMAND_SIZE, "control %d", static_cast<int>(id_of(player->self)));
    world_game.sendTextEvent(player->camera, nullptr, WORLD_EVENT_COMMAND, text, nullptr);
    player->setView(&player->camera, 0, nullptr);
    if (player->currentTarget < player->targetCount &&
        player->targets[player->currentTarget].getResource() != nullptr) {
        ResourceRef target;
        target.assign(player->targets[player->currentTarget]);
        player->takeControl(target);
    }
}

void controllable_command(PlayerInstance* player, uint32_t id) {
    if (player->findTarget(id) >= 0) {
        return;
    }
    ResourceRef object;
    // An id that does not resolve never reaches takeControl. This function does not append to the
    // target list itself; control_command does that.
    if (object.set(id) != nullptr) {
        player->takeControl(object);
    }
}

void leave_command(PlayerInstance* player, uint32_t id) {
    // Runs backwards so that an entry removed during a release shifts only entries already
    // visited. The second bound test keeps i inside the list if a release has shortened it.
    for (int i = player->targetCount - 1; i >= 0; --i) {
        if (i < player->targetCount && player->targets[i].id() == id) {
            ResourceRef object;
            object.assign(player->targets[i]);
            player->releaseControl(object);
        }
    }
}

// Appends a view target; a car becomes the current one. The view then goes
// to the own camera when there is one, else to the new target.
void control_command(PlayerInstance* player, uint32_t id) {
    if (id == 0 || player->findTarget(id) >= 0 || player->targetCount >= PlayerInstance::kTargets) {
        return;
    }
    // The first free slot is filled before the count is raised. If the id does not resolve, the
    // count stays as it was and the slot remains outside the list.
    ResourceRef& added = player->targets[player->targetCount];
    if (added.set(id) == nullptr) {
        return;
    }
    // With two targets present, the new one gets index 2 and the count becomes 3. Anything but a
    // car leaves currentTarget unchanged.
    int index = player->targetCount++;
    if (world_game.getInfo(added, 7, 0) == KIND_CAR) {
        player->currentTarget = index;
    }
    if (player->camera.getResource() != nullptr) {
        player->viewIndex = 0;
        player->setView(&player->camera, 0, nullptr);
    } else {
        player->viewIndex = 1;
        ResourceRef view;
        view.assign(added);
        player->setView(&view, 0, nullptr);
    }
}

void lost_command(PlayerInstance* player, uint32_t id) {
    // findTarget answers below 0 for an id that is not listed, and the result is passed straight
    // on, so removeTarget has to accept a negative index.
    player->removeTarget(player->findTarget(id));
}

} // namespace

void PlayerType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                             int32_t argument) {
    (void)sender;
    if (code != WORLD_EVENT_COMMAND) {
        return;
    }
    auto* player = static_cast<PlayerInstance*>(record);
    const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT));
    char word[WORD_SIZE + 1] = {};
    if (text == nullptr || sys_sscanf(text, "%64s", word) != 1) {
        return;
    }
    // Stays 0 when no number follows the word, so a bare "camera" acts on id 0.
    int number = 0;
    sys_sscanf(text, "%*64s %d", &number);
    // Ids are unsigned but read through %d, and the cast brings back the upper half of the range:
    // -1 becomes 0xffffffff.
    uint32_t id = static_cast<uint32_t>(number);
    if (is(word, "device")) {
        device_command(player, number);
    } else if (is(word, "setcontrol")) {
        setcontrol_command(player);
    } else if (is(word, "viewport")) {
        viewport_command(player, id);
    } else if (is(word, "osd")) {
        osd_command(player, id);
    } else if (is(word, "renderinstance")) {
        // Only stored here. osd_command puts it into its activate text, so it has to arrive before
        // osd to be included.
        player->renderInstance.set(id);
    } else if (is(word, "camera")) {
        camera_command(player, id);
    } else if (is(word, "controllable")) {
        controllable_command(player, id);
    } else if (is(word, "leave")) {
        leave_command(player, id);
    } else if (is(word, "control")) {
        control_command(player, id);
    } else if (is(word, "lost")) {
        lost_command(player, id);
    } else if (is(word, "team")) {
        player->team = number;
    }
}
