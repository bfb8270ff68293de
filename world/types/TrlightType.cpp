/*
 * Runs a traffic light post whose single glow moves and changes colour with the crossing it
 * belongs to. Creation places the post as an ordinary object, looks up the crossing by token and
 * makes the glow. From then on update compares the crossing's phase with the lamp's, and touches
 * the glow only when the state differs from the one last shown. A timer event leads to the same
 * update, so both ways share that remembered state.
 */
#include "world/types/TrlightType.h"

#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/WorldTraffic.h"
#include "world/types/world_unload_mode.h"

#include <new>

namespace {

TrlightInstance* light_of(NativeInstance* record) {
    return static_cast<TrlightInstance*>(record);
}

// The glow's bone at (0, y, z) on the post's body.
void place_glow(TrlightInstance* light, const Vector3& position) {
    const Ypr still = {0.0f, 0.0f, 0.0f};
    RenderRef::setBoneMatrixYpr(light->glow, RenderRef::getBoneId(light->glow, "bone00"),
                                &light->physics, &position, &still);
}

} // namespace

NativeInstance* TrlightType::createInstance(ResourceRef& object, const char* params) {
    auto* light = new (std::nothrow) TrlightInstance;
    if (light == nullptr) {
        return nullptr;
    }
    const char* text = params != nullptr ? params : "";
    place(light, object, text);
    int crossing = 0;
    int lamp = 0;
    // The six pose values are skipped, as place was given the same text. Without the last two
    // numbers both stay 0.
    sys_sscanf(text, "%*f,%*f,%*f,%*f,%*f,%*f,%d,%d", &crossing, &lamp);
    light->crossing.moveTo(
        static_cast<WorldTrafficElement*>(sys_token_get(crossing, TOKEN_TRAFFIC_ELEMENT)));
    light->lamp = lamp;
    // Matches none of the states update can work out, so the first update with a valid crossing
    // and lamp sets the glow.
    light->shown = TRLIGHT_NONE;
    if (RenderRef::create(light->glow, object, glowType, "glow") != 0) {
        place_glow(light, Vector3{0.0f, 0.0f, 0.0f});
    }
    light->self.setFlags(RIF_UPDATEABLE);
    light->self.clearFlags(RIF_UNREPRODUCABLE);
    return light;
}

int TrlightType::destroyInstance(NativeInstance* record, int mode) {
    if (!world_unload_mode_ends(mode)) {
        return 0;
    }
    // The glow belongs to this type, so it goes first; the record is handed to the base type last
    // and not touched after that.
    light_of(record)->glow.destroy();
    return ObjectType::destroyInstance(record, mode);
}

void TrlightType::update(NativeInstance* record, float detail) {
    (void)detail;
    TrlightInstance* light = light_of(record);
    auto* crossing = light->crossing.get<WorldTrafficElement>();
    WorldTrafficLamp lamp;
    // The crossing may have gone since creation, which leaves the tracked pointer null. The glow
    // then keeps its last look.
    if (crossing == nullptr || !crossing->lamp(light->lamp, &lamp)) {
        return;
    }
    int state = TRLIGHT_GREEN;
    // The phase is tested first, so a lamp whose phase is not current stays red even during the
    // all-stop; yellow is for the lamp that was green.
    if (crossing->currentPhase() != lamp.phase) {
        state = TRLIGHT_RED;
    } else if (crossing->allStopTime() > 0.0f) {
        state = TRLIGHT_YELLOW;
    }
    if (state == light->shown) {
        return;
    }
    // The state number sets the height: red (1) gives 0.2, yellow (2) gives -0.1 and green (3)
    // gives -0.4, top to bottom as on a real light.
    place_glow(light, Vector3{0.0f, 0.5f - 0.3f * static_cast<float>(state), 0.2f});
    RenderRef::setColor(light->glow, colours[state]);
    light->shown = state;
}

void TrlightType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                              int32_t argument) {
    (void)sender;
    (void)argument;
    // Without a body there is nothing for the glow to be placed on, so the event is dropped.
    if (code == 128 && PhysicsRef::acquireBody(light_of(record)->physics) != nullptr) {
        update(record, 1.0f);
    }
}

GameType* world_make_trlight_type(const char* parameters, Resource* gameType) {
    auto* type = new (std::nothrow) TrlightType;
    if (type != nullptr) {
        type->create(parameters, gameType);
        // Set once here and shared by the posts of this type; createInstance makes each glow from
        // it.
        type->glowType.setId(res_engine.idInPackage("particles.rpk", 6));
    }
    return type;
}
