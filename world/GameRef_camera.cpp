// The text commands that steer a camera object.
#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "resources/ResourceRef.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"

namespace {

// Room for the longest command: a keyword, an id and seven numbers.
constexpr int kCommandSize = 512;

// The null sender makes this a sender-less event.
void send(ResourceRef& camera, const char* text) {
    world_game.sendTextEvent(camera, nullptr, 16, text, nullptr);
}

} // namespace

// The commands go out in the order look, move, zoom. All are formatted in the same buffer, so each
// one is sent before the next overwrites it. A null point skips its command.
void GameRef::commandCamera(ResourceRef& camera, ResourceRef& target, const Vector3* lookAt,
                            const Vector3* moveTo, float moveTime, const Vector3* direction,
                            float zoom, float lookTime) {
    char text[kCommandSize];
    unsigned id = target.id();
    if (lookAt != nullptr) {
        // With id 0x1f, point (1, 2, 3) and lookTime 0.5 the text is "look 0x1f
        // 1.000000,2.000000,3.000000 0,0,0 0.500000".
        sys_snprintf(text, kCommandSize, "look 0x%x %f,%f,%f 0,0,0 %f", id, lookAt->x, lookAt->y,
                     lookAt->z, lookTime);
        send(camera, text);
    }
    if (moveTo != nullptr) {
        // The direction is a trailing group that is left out entirely when null, not sent as
        // zeros.
        if (direction != nullptr) {
            sys_snprintf(text, kCommandSize, "move 0x%x %f,%f,%f %f %f,%f,%f", id, moveTo->x,
                         moveTo->y, moveTo->z, moveTime, direction->x, direction->y, direction->z);
        } else {
            sys_snprintf(text, kCommandSize, "move 0x%x %f,%f,%f %f", id, moveTo->x, moveTo->y,
                         moveTo->z, moveTime);
        }
        send(camera, text);
    }
    if (zoom > 0.0f) {
        sys_snprintf(text, kCommandSize, "zoom %f", zoom);
        send(camera, text);
    }
}
