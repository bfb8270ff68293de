/*
 * Starts clips on a render instance and finds their entries again later: world_start_animation
 * hands out a token, and world_animation_entry turns it back into an entry by searching the
 * instance's list.
 */
#include "world/types/world_animation.h"

#include "platform/sys_token.h"
#include "resources/RenderInstanceData.h"

RenderAnimation* world_animation_entry(RenderInstanceData* data, int32_t token) {
    void* named = sys_token_get(token, TOKEN_ANY);
    if (data == nullptr || named == nullptr) {
        return nullptr;
    }
    // Only an entry of this instance's own list: the token may name anything.
    for (T_ListNode* node = data->animations.first(); node != nullptr; node = node->next()) {
        // Only addresses are compared, so whatever the token names is not read before it proves to
        // be in the list.
        if (node == named) {
            return static_cast<RenderAnimation*>(node);
        }
    }
    return nullptr;
}

int32_t world_start_animation(RenderInstanceData* data, const ResourceRef& clip, float speed) {
    if (data == nullptr || data->prepareSkeleton() == 0) {
        return 0;
    }
    RenderAnimation* entry = data->addAnimation(clip);
    if (entry == nullptr) {
        return 0;
    }
    data->setAnimationSpeed(entry, speed, 0.0f);
    data->setAnimationWeight(entry, 1.0f, 0.0f);
    data->setAnimationTime(entry, 0, 0.0f);
    return sys_token_of(entry, TOKEN_OTHER);
}
