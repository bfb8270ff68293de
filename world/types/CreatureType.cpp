/*
 * Turns a controller's raw axis answers into the control values of a creature, and resolves the
 * render type a creature type uses from its parameter text. The two parts share no state.
 */
#include "world/types/CreatureType.h"

#include "platform/sys_text.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "world/GameWorld.h"

namespace {

// Axis positions of a controller's getInfo 25 answers.
constexpr float kAxisScale = -1.0f / 127.0f;
constexpr float kStanceBand = 0.1f;

float axis(ResourceRef& controller, int index) {
    return static_cast<float>(world_game.getInfo(controller, 25, index));
}

} // namespace

void CreatureControl::read(ResourceRef& controller) {
    float fourth = axis(controller, 4);
    float fifth = axis(controller, 5);
    float sixth = axis(controller, 6);
    float first = axis(controller, 1);
    float second = axis(controller, 2);
    axis(controller, 3);
    // The scale flips the sign, so a raw -127 becomes 1; axis 5 below is divided without the flip.
    side = fourth * kAxisScale;
    turn = first * kAxisScale;
    forward = sixth * kAxisScale;
    tilt = second * kAxisScale;
    float v = fifth / 127.0f;
    stance = v > kStanceBand ? 2 : v >= -kStanceBand ? 1 : 0;
}

void CreatureType::create(const char* parameters, Resource* gameType) {
    typeRef.bind(gameType);
    unsigned relative = 0;
    sys_sscanf(parameters != nullptr ? parameters : "", "%x", &relative);
    ResourcePackage* package = gameType != nullptr ? res_engine.packageOf(gameType->id) : nullptr;
    // The id in the text is relative to the type's own package, so it needs that package to become
    // global; with either missing, id 0 is set.
    renderType.setId(relative != 0 && package != nullptr ? package->globalId(relative) : 0);
}
