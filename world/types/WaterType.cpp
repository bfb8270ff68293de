/*
 * Turns a text of numbers into one pose and hands it to two places: the physics world's water
 * plane and a render instance's bone. The record owns only the render handle, while the plane and
 * its on switch live in phys_world and are shared by the records. Destroying a record gives up its
 * handle and clears that switch.
 */
#include "world/types/WaterType.h"

#include "physics/PhysicsWorld.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/sys_text.h"
#include "resources/ResourceEngine.h"
#include "world/RenderRef.h"
#include "world/TypeBody.h"

#include <new>

namespace {

// The water's coefficients and its render type in "system.rpk".
constexpr float kCoefficient1 = 150.0f;
constexpr float kCoefficient2 = 250.0f;
constexpr uint32_t kWaterLook = 3;

} // namespace

NativeInstance* WaterType::createInstance(ResourceRef& object, const char* params) {
    auto* record = new (std::nothrow) WaterInstance;
    if (record == nullptr) {
        return nullptr;
    }
    record->self.assign(object);
    unsigned unused = 0;
    // Fields missing from the text stay 0: "0,10,2,-5" gives position 10, 2, -5 with zero angles,
    // and null parameters give all zeros.
    float values[6] = {};
    sys_sscanf(params != nullptr ? params : "", "%x,%f,%f,%f,%f,%f,%f", &unused, &values[0],
               &values[1], &values[2], &values[3], &values[4], &values[5]);
    Vector3 position;
    Matrix3 rotation;
    world_set_pose(position, rotation, values);
    Vector3 up = {0.0f, 1.0f, 0.0f};
    phys_world->setWater(kCoefficient1, kCoefficient2, &up, &position, nullptr);
    phys_world->waterOn = 1;
    ResourceRef look;
    look.setId(res_engine.idInPackage("system.rpk", kWaterLook));
    // The angles reach only this bone, so the physics surface stays level whatever they are. If
    // create returns 0, the record is still returned and the water stays on.
    if (RenderRef::create(record->render, object, look, "r_water") != 0) {
        RenderRef::setBoneMatrix3x3(record->render, RenderRef::getBoneId(record->render, "bone00"),
                                    nullptr, &position, &rotation);
    }
    return record;
}

int WaterType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    auto* water = static_cast<WaterInstance*>(record);
    water->render.destroy();
    phys_world->waterOn = 0;
    GameType::unbindNetNode(water);
    delete water;
    return 1;
}

GameType* world_make_water_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    (void)gameType;
    return new (std::nothrow) WaterType;
}
