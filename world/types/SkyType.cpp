/*
 * Shows a skydome or a sun as one render instance, posed once at creation and not moved again
 * here. Both factories go through make_sky, which runs create on the new type before handing it
 * out, because createInstance relies on the render type chosen there. The two kinds differ only in
 * alias and fallback id.
 */
#include "world/types/SkyType.h"

#include "platform/Vector3.h"
#include "platform/Ypr.h"
#include "platform/sys_text.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "world/RenderRef.h"

#include <new>

namespace {

// The sun's render type for a parameter of 0.
constexpr uint32_t kSunFallback = 11;

GameType* make_sky(const char* alias, uint32_t fallback, const char* parameters,
                   Resource* gameType) {
    auto* type = new (std::nothrow) SkyType(alias, fallback);
    if (type != nullptr) {
        type->create(parameters, gameType);
    }
    return type;
}

} // namespace

void SkyType::create(const char* parameters, Resource* gameType) {
    typeRef.bind(gameType);
    uint32_t own = typeRef.id();
    package = own != 0 ? res_engine.packageOf(own) : nullptr;
    int relative = 0;
    sys_sscanf(parameters != nullptr ? parameters : "", "%d", &relative);
    // A sun given "0", or text with no number, takes entry 11 of "system.rpk"; given "5" it takes
    // id 5 of its own package. A skydome has fallback 0, so even "0" is looked up in its own
    // package. With no package the render type id is 0.
    if (relative == 0 && fallback != 0) {
        renderType.setId(res_engine.idInPackage("system.rpk", fallback));
    } else {
        renderType.setId(package != nullptr ? package->globalId(static_cast<uint32_t>(relative))
                                            : 0);
    }
}

NativeInstance* SkyType::createInstance(ResourceRef& object, const char* params) {
    // Loading only sets a flag; the render type was already chosen in create and survives an
    // unload.
    if (loaded == 0) {
        load();
    }
    auto* record = new (std::nothrow) SkyInstance;
    if (record == nullptr) {
        return nullptr;
    }
    record->self.assign(object);
    // Zeroed first because parsing stops at the first value it cannot read: "10,20,30" gives that
    // position and leaves all three angles at 0.
    float values[6] = {};
    sys_sscanf(params != nullptr ? params : "", "%f,%f,%f,%f,%f,%f", &values[0], &values[1],
               &values[2], &values[3], &values[4], &values[5]);
    // If the render instance cannot be made, the pose is skipped and the object keeps a record
    // with no look.
    if (RenderRef::create(record->render, object, renderType, alias) != 0) {
        Vector3 position = {values[0], values[1], values[2]};
        Ypr angles;
        angles.set(values[3], values[4], values[5]);
        RenderRef::setBoneMatrixYpr(record->render, RenderRef::getBoneId(record->render, "bone00"),
                                    nullptr, &position, &angles);
    }
    return record;
}

int SkyType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    auto* sky = static_cast<SkyInstance*>(record);
    sky->render.destroy();
    GameType::unbindNetNode(sky);
    delete sky;
    return 1;
}

void SkyType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                          int32_t argument) {
    (void)record;
    (void)sender;
    (void)code;
    (void)argument;
}

GameType* world_make_skydome_type(const char* parameters, Resource* gameType) {
    return make_sky("r_skydome", 0, parameters, gameType);
}

GameType* world_make_sun_type(const char* parameters, Resource* gameType) {
    return make_sky("r_sun", kSunFallback, parameters, gameType);
}
