/*
 * Runs a human: createInstance builds its rig and starts a looping clip, and text events drive the
 * rest. The loop keeps itself going: the clip's event carries an "animtime" text, handleEvent
 * hands it to command, and command sets the clip back to time 0. "activate" and "deactivate"
 * switch the camera and a flag, and control reads the controller only while that flag is set. The
 * clip entry refers to text inside the record, so destroyInstance clears the event before it frees
 * the record.
 */
#include "world/types/HumanType.h"

#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "render/RenderSystem.h"
#include "resources/RenderInstanceData.h"
#include "resources/res_create.h"
#include "resources/res_data_line.h"
#include "world/GameRef.h"
#include "world/RenderRef.h"
#include "world/types/world_animation.h"

#include <cstdint>
#include <new>

namespace {

// The clip every human loops (an absolute id).
constexpr uint32_t kLoopClip = 0xA000;
// Where the rig's root bone hangs below the object.
constexpr float kRigDrop = -2.0f;

HumanInstance* human_of(NativeInstance* record) {
    return static_cast<HumanInstance*>(record);
}

// The rig's clip entry the human loops, or null.
RenderAnimation* loop_entry(HumanInstance* human, RenderInstanceData** data) {
    *data = human->animation != 0 ? RenderRef::acquireData(human->rig) : nullptr;
    // Callers use the data only when an entry comes back, so the lookup has to answer null for
    // null data.
    return world_animation_entry(*data, human->animation);
}

void start_loop(HumanInstance* human) {
    RenderInstanceData* data = RenderRef::acquireData(human->rig);
    ResourceRef clip;
    clip.setId(kLoopClip);
    // The record keeps the token and not the entry's address. Each later use looks the entry up
    // again.
    human->animation = world_start_animation(data, clip, 1.0f);
    RenderAnimation* entry = world_animation_entry(data, human->animation);
    if (entry == nullptr) {
        // Token 0 tells loop_entry that there is no clip, so destroyInstance has no event to
        // clear.
        human->animation = 0;
        return;
    }
    // The clip's duration is known once it is loaded.
    entry->animation.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f);
    // Token 31 gives "animtime 0x1f". The longest text has 19 characters and its terminator, which
    // fits the 32 of the buffer.
    sys_snprintf(human->eventText, WORLD_HUMAN_EVENT_SIZE, "animtime 0x%x",
                 static_cast<unsigned>(human->animation));
    // Placed at the clip's duration, the event comes at the end of a run. Its code 16 is the one
    // handleEvent accepts, and the text buffer must live as long as the entry uses it.
    data->setAnimationEvent(entry, human->self, 16, human->eventText, entry->duration());
}

void command(HumanInstance* human, const char* text) {
    char word[RES_TEXT_WORD_SIZE];
    if (!res_line_key(text, word)) {
        return;
    }
    // Values that do not read stay 0, which names nothing.
    unsigned first = 0;
    unsigned second = 0;
    if (sys_strcmp_case(word, "activate", true) == 0) {
        // "%*s" skips the command word and both ids are hexadecimal: "activate 0x12 0x34" gives 18
        // and 52.
        sys_sscanf(text, "%*s %x %x", &first, &second);
        human->controller.setId(first);
        human->flags |= WORLD_CREATURE_ACTIVE;
        human->viewport.setId(second);
        // The camera is added to the viewport before it is activated there. "deactivate" undoes
        // this in reverse order.
        rnd_system.addCamera(human->viewport, human->camera);
        rnd_system.activateCamera(human->viewport, human->camera,
                                  reinterpret_cast<void*>(intptr_t{-1}), -1);
    } else if (sys_strcmp_case(word, "deactivate", true) == 0) {
        human->flags &= ~WORLD_CREATURE_ACTIVE;
        rnd_system.deactivateCamera(human->viewport, human->camera);
        rnd_system.removeCamera(human->viewport, human->camera);
        // Released last, because both camera calls above still need the viewport.
        human->viewport.release();
    } else if (sys_strcmp_case(word, "animtime", true) == 0) {
        sys_sscanf(text, "%*s %x", &first);
        RenderInstanceData* data = RenderRef::acquireData(human->rig);
        RenderAnimation* entry = world_animation_entry(data, static_cast<int32_t>(first));
        // A token that names no entry leaves the command without effect.
        if (entry != nullptr) {
            data->setAnimationTime(entry, 0, 0.0f);
        }
    }
}

} // namespace

NativeInstance* HumanType::createInstance(ResourceRef& object, const char* params) {
    (void)params;
    auto* human = new (std::nothrow) HumanInstance;
    if (human == nullptr) {
        return nullptr;
    }
    // Set first: the rig is created from this handle, and start_loop, which needs the rig, names
    // it as the receiver of the clip's event.
    human->self.assign(object);
    human->rig.bind(res_create_render_instance(human->self, renderType, "brem", 0, nullptr));
    const Vector3 drop = {0.0f, 0.0f, kRigDrop};
    const Ypr still = {0.0f, 0.0f, 0.0f};
    RenderRef::setBoneMatrixYpr(human->rig, RenderRef::getBoneId(human->rig, "Bip01"), nullptr,
                                &drop, &still);
    GameRef::setEventMask(human->self, 16);
    start_loop(human);
    return human;
}

int HumanType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    HumanInstance* human = human_of(record);
    // The entry keeps the event text, which goes with the record.
    RenderInstanceData* data = nullptr;
    if (RenderAnimation* entry = loop_entry(human, &data)) {
        ResourceRef none;
        data->setAnimationEvent(entry, none, 0, nullptr, 0.0f);
    }
    // This still needs the record, so the delete comes after it.
    GameType::unbindNetNode(human);
    delete human;
    return 1;
}

void HumanType::control(NativeInstance* record, float dt) {
    (void)dt;
    HumanInstance* human = human_of(record);
    // While inactive, the control values stay as they were last read.
    if ((human->flags & WORLD_CREATURE_ACTIVE) == 0) {
        if (RenderInstanceData* data = RenderRef::acquireData(human->rig)) {
            data->prepareSkeleton();
        }
        return;
    }
    human->control.read(human->controller);
}

void HumanType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                            int32_t argument) {
    (void)sender;
    if (code != 16) {
        return;
    }
    if (const char* text = static_cast<const char*>(sys_token_get(argument, TOKEN_TEXT))) {
        command(human_of(record), text);
    }
}

int32_t HumanType::getInfo(NativeInstance* record, int code, int32_t argument) {
    (void)record;
    (void)argument;
    // The record is not consulted, so the answers are the same for every human.
    switch (code) {
    case 7:
        return 4;
    case 8:
    case 10:
        return 1;
    default:
        return 0;
    }
}

GameType* world_make_human_type(const char* parameters, Resource* gameType) {
    auto* type = new (std::nothrow) HumanType;
    if (type != nullptr) {
        type->create(parameters, gameType);
    }
    return type;
}
