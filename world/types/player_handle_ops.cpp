/*
 * Carries out operations on objects through their handles: steering a camera, reading a position,
 * playing a sound and queueing a destruction. Camera orders are formatted as text and sent as
 * command events, while the others go through world_game or the voice manager. These functions
 * check that the handle resolves before acting, and the position and sound functions also check
 * the record's type, because they cast to what that type implies.
 */
#include "world/types/player_handle_ops.h"

#include "platform/SoundVoiceManager.h"
#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/InstanceResource.h"
#include "resources/SoundResource.h"
#include "resources/res_types.h"
#include "world/GameWorld.h"
#include "world/world_events.h"

namespace {

constexpr int COMMAND_SIZE = 256;

void tell(ResourceRef& camera, const char* text) {
    world_game.sendTextEvent(camera, nullptr, WORLD_EVENT_COMMAND, text, nullptr);
}

// Spells out the promotion to double that a float undergoes in a variadic call, which is what %f
// expects.
double d(float value) {
    return static_cast<double>(value);
}

} // namespace

void player_command_camera(ResourceRef& camera, ResourceRef* target, const Vector3* lookAt,
                           const Vector3* moveTo, float moveTime, const Vector3* direction,
                           float zoom, float lookTime) {
    if (camera.getResource() == nullptr) {
        return;
    }
    unsigned id = target != nullptr ? target->id() : 0;
    char text[COMMAND_SIZE];
    // Look, move and zoom are independent and go out in that order as separate events. They share
    // one buffer, so each text is sent before the next is written.
    if (lookAt != nullptr) {
        sys_snprintf(text, COMMAND_SIZE, "look 0x%x %f,%f,%f 0,0,0 %f", id, d(lookAt->x),
                     d(lookAt->y), d(lookAt->z), d(lookTime));
        tell(camera, text);
    }
    if (moveTo != nullptr) {
        // The direction counts only together with a move-to point; without it the text ends after
        // the time.
        if (direction != nullptr) {
            sys_snprintf(text, COMMAND_SIZE, "move 0x%x %f,%f,%f %f %f,%f,%f", id, d(moveTo->x),
                         d(moveTo->y), d(moveTo->z), d(moveTime), d(direction->x), d(direction->y),
                         d(direction->z));
        } else {
            sys_snprintf(text, COMMAND_SIZE, "move 0x%x %f,%f,%f %f", id, d(moveTo->x),
                         d(moveTo->y), d(moveTo->z), d(moveTime));
        }
        tell(camera, text);
    }
    // A zoom of 0 or below sends nothing and so leaves the camera's zoom alone.
    if (zoom > 0.0f) {
        sys_snprintf(text, COMMAND_SIZE, "zoom %f", d(zoom));
        tell(camera, text);
    }
}

int player_get_pos(ResourceRef& object, Vector3* out) {
    Resource* record = object.getResource();
    // Only a game object's record may be cast to InstanceResource below.
    if (record == nullptr || record->type != UC_IGAME) {
        return 0;
    }
    // getInfo takes an integer argument, so the address of out travels as a token. It is dropped
    // right after the call because out belongs to the caller and the token must not outlive it.
    int token = sys_token_of(out, TOKEN_VECTOR);
    int answer = world_game.getInfo(object, 2, token);
    sys_token_drop(out);
    if (answer != 0) {
        return answer;
    }
    *out = static_cast<InstanceResource*>(record)->bound.center;
    return 1;
}

int player_play_sound(ResourceRef& sound, float volume) {
    Resource* record = sound.getResource();
    if (record == nullptr || record->type != UC_SOUND) {
        return -1;
    }
    auto* data = static_cast<SoundData*>(sound.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f));
    // A negative slot means there is no sample to play.
    if (data == nullptr || data->slot < 0) {
        return -1;
    }
    VoiceParams params;
    params.volume = volume;
    // The voice is placed at the first listener; without listeners the position keeps the default
    // of VoiceParams.
    if (world_game.listenerCount > 0) {
        for (int i = 0; i < 3; ++i) {
            params.position[i] = world_game.listeners[0].position[i];
        }
    }
    // The key is fixed at 0, so a request that was made returns 0 and only -1 signals failure.
    const uint32_t key = 0;
    // The record's id is passed in the form of a pointer. It is a number and not an address, so it
    // must not be dereferenced.
    sys_voice_manager.request(
        data->slot, key, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(record->id)),
        params);
    return static_cast<int>(key);
}

void player_destroy(ResourceRef& object) {
    if (object.getResource() != nullptr) {
        // The object is only queued here, and the caller's handle is not released by this
        // function.
        world_game.queueDestroy(object);
    }
}

char* player_create_text_buffer(ResourceRef& text, ResourceRef& parent, int size,
                                const Vector3& position, ResourceRef& font, uint32_t colour,
                                int style) {
    (void)text;
    (void)parent;
    (void)size;
    (void)position;
    (void)font;
    (void)colour;
    (void)style;
    return nullptr;
}

void player_print_text(ResourceRef& text, const char* line) {
    (void)text;
    (void)line;
}
