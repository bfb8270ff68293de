#include "world/types/PlayerType.h"

#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/ResourceEngine.h"
#include "world/GameRef.h"
#include "world/types/PlayerInstance.h"
#include "world/world_config.h"
#include "world/world_events.h"

#include <new>

namespace {

// The view-switch and "next" sound: entry 9 of "system.rpk"; the overlay's
// font: entry 35 of "frontend.rpk".
constexpr uint32_t SOUND_ENTRY = 9;
constexpr uint32_t FONT_ENTRY = 35;

// The one float getInfo 67 answers with; its token lives as long as the
// program, so a reader may keep it.
float shared_axis_value = 0.0f;

// getInfo 25 of an axis: local input as -127..127 truncated toward zero, the
// received value on a proxy; 0 outside 1..63.
int32_t axis_answer(PlayerInstance* player, int axis) {
    if (axis <= 0 || axis >= AxisMap::kAxes) {
        return 0;
    }
    if ((player->flags & NI_REMOTE_PROXY) != 0) {
        return player->remoteAxes[axis];
    }
    return static_cast<int32_t>(player->controls.getAxis(axis) * 127.0f);
}

// getInfo 67: the shared float holds the axis (the received -127..127 on a
// proxy); axis 0 leaves it as it was, other axes outside the map set it to 0.
int32_t axis_value_answer(PlayerInstance* player, int axis) {
    if (axis < 0 || axis >= AxisMap::kAxes) {
        shared_axis_value = 0.0f;
    } else if (axis != 0) {
        shared_axis_value = (player->flags & NI_REMOTE_PROXY) != 0
                                ? static_cast<float>(player->remoteAxes[axis])
                                : player->controls.getAxis(axis);
    }
    return sys_token_of(&shared_axis_value, TOKEN_AXIS_VALUE);
}

// getInfo 26: the out handle (a resource token, or none) takes the display
// object; the answer is its id.
int32_t display_answer(PlayerInstance* player, int32_t argument) {
    if (auto* out = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE))) {
        out->assign(player->displayObject);
    }
    return player->displayObject.getResource() != nullptr
               ? static_cast<int32_t>(player->displayObject.id())
               : 0;
}

} // namespace

float world_player_frame_time = 0.0f;

PlayerInstance::~PlayerInstance() {
    sys_token_drop(&controls);
}

void PlayerType::load() {
    uint32_t sound = res_engine.idInPackage("system.rpk", SOUND_ENTRY);
    switchSound.setId(sound);
    nextSound.setId(sound);
    ++loadCount;
    world_register_controller_natives();
}

NativeInstance* PlayerType::createInstance(ResourceRef& object, const char* params) {
    if (loadCount == 0) {
        load();
    }
    auto* player = new (std::nothrow) PlayerInstance;
    if (player == nullptr) {
        return nullptr;
    }
    player->self.assign(object);
    int spareId = 0;
    sys_sscanf(params != nullptr ? params : "", "%d %d %d", &player->device, &spareId,
               &player->playerNumber);
    player->displaySelectors = static_cast<uint32_t>(GetConfigDataInt("player_display"));
    sys_snprintf(player->name, PlayerInstance::kNameSize, "Player%d", player->playerNumber);
    player->font.setId(res_engine.idInPackage("frontend.rpk", FONT_ENTRY));
    player->damageMultiplier = GetConfigDataFloat("player_damage_multiplier");
    player->flags |= PLAYER_LOCAL_INPUT;
    player->spare.setId(static_cast<uint32_t>(spareId));
    GameRef::setEventMask(player->self, WORLD_EVENT_COMMAND);
    return player;
}

void PlayerType::animate(NativeInstance* record, float dt) {
    (void)record;
    world_player_frame_time = dt;
}

int32_t PlayerType::getInfo(NativeInstance* record, int code, int32_t argument) {
    auto* player = static_cast<PlayerInstance*>(record);
    switch (code) {
    case 8:
        return 1;
    case 21:
        return player->team;
    case 25:
        return axis_answer(player, argument);
    case 26:
        return display_answer(player, argument);
    case 27:
        return sys_token_of(&player->controls, TOKEN_AXIS_MAP);
    case 67:
        return axis_value_answer(player, argument);
    default:
        return 0;
    }
}

GameType* world_make_player_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    (void)gameType;
    return new (std::nothrow) PlayerType;
}
