/*
 * Holds what objects of one type share: settings, a list of elements and a load count. create only
 * notes where the description comes from, load parses it through the keyword table into this
 * object, and unload gives the elements up so that load can run again. State of a single object,
 * such as its health, stays in its record, and getInfo sets it against the type's values.
 */
#include "world/types/ObjectType.h"

#include "platform/sys_cfg.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "world/types/world_type_info.h"

#include <cmath>
#include <limits>
#include <new>

ObjectType::ObjectType() : keywords(world_object_keywords) {
    for (TypeBody& element : elements) {
        element.orientation.setIdentity();
    }
}

ObjectType::~ObjectType() {
    ObjectType::unload();
}

void ObjectType::create(const char* parameters, Resource* gameType) {
    typeRef.bind(gameType);
    descriptor.read(parameters);
    pickupSound.setId(res_engine.idInPackage("frontend.rpk", 44));
    loadCount = 0;
}

void ObjectType::resetDefaults() {
    maximumHealth = -1.0f;
    initialHealth = -1.0f;
    elementCount = 0;
    firstBody = -1;
    compound = 0;
    init = 1;
    pickup = 0;
    uint32_t own = typeRef.id();
    package = own != 0 ? res_engine.packageOf(own) : nullptr;
}

// A second load while loaded would add every element again over the ones
// held (their definitions lost): it changes nothing instead.
void ObjectType::load() {
    if (loadCount != 0) {
        return;
    }
    // Defaults come first, so settings the descriptor does not mention have a known value. A
    // failed parse leaves loadCount at 0, and the type still counts as not loaded.
    resetDefaults();
    if (descriptor.parse(keywords, this) == 0) {
        return;
    }
    int volumes = 0;
    for (int i = 0; i < elementCount; ++i) {
        if (elements[i].kind == TYPEBODY_BODY || elements[i].kind == TYPEBODY_AREA) {
            ++volumes;
        }
    }
    // Only bodies and areas count: one of each makes 2 and so a compound, while a single body with
    // other kinds of element does not.
    compound = volumes > 1 ? 1 : 0;
    ++loadCount;
}

void ObjectType::unload() {
    // Goes over the whole array and not just elementCount entries, so it also clears what a failed
    // parse left behind.
    for (TypeBody& element : elements) {
        element.destroyDefinition();
        element.resource.release();
        element.kind = TYPEBODY_NONE;
    }
    elementCount = 0;
    firstBody = -1;
    loadCount = 0;
}

int32_t ObjectType::getInfo(NativeInstance* record, int code, int32_t argument) {
    auto* object = static_cast<ObjectInstance*>(record);
    switch (code) {
    case 1:
        return world_info_bind_out(object->physics, argument);
    case 7:
        return pickup != 0 ? 8 : 1;
    case 15:
        return world_object_health_percent(object->health, maximumHealth);
    default:
        return 0;
    }
}

TypeBody* ObjectType::lastElement() {
    return elementCount > 0 ? &elements[elementCount - 1] : nullptr;
}

uint32_t ObjectType::translate(uint32_t relative) const {
    return package != nullptr ? package->globalId(relative) : 0;
}

ObjectType* ObjectType::objectTypeOf(GameType* type) {
    // Gives null for a null pointer or a type of another class.
    return dynamic_cast<ObjectType*>(type);
}

int32_t world_object_health_percent(float health, float maximum) {
    // Keeps the division below from dividing by zero.
    if (maximum == 0.0f) {
        return 0;
    }
    float percent = health * 100.0f / maximum;
    // A NaN can't be converted to an integer with a defined result, so it is answered with 0.
    if (std::isnan(percent)) {
        return 0;
    }
    // The float nearest the int range's end lies past it: compare as double.
    constexpr double kHigh = static_cast<double>(std::numeric_limits<int32_t>::max());
    constexpr double kLow = static_cast<double>(std::numeric_limits<int32_t>::min());
    double wide = percent;
    if (wide >= kHigh) {
        return std::numeric_limits<int32_t>::max();
    }
    if (wide <= kLow) {
        return std::numeric_limits<int32_t>::min();
    }
    // The fraction is cut off: a health of 2 out of 3 is 66.67 percent and gives 66.
    return static_cast<int32_t>(percent);
}

GameType* world_make_object_type(const char* parameters, Resource* gameType) {
    auto* type = new (std::nothrow) ObjectType;
    if (type != nullptr) {
        type->create(parameters, gameType);
    }
    return type;
}
