/*
 * Builds a walking figure on top of the generic object type: the bodies, looks and material come
 * from the object code, and a walk animation is added. Loading sets the default clip and speed
 * first and then lets the descriptor override them. Creation places a larger record through the
 * object's place, poses the look on the main body and starts the clip. After that the figure is
 * driven from outside by reCreate, which moves the body and advances the clip by the distance
 * walked. A collision only marks the linked pedestrian as hit and plays a sound.
 */
#include "world/types/PedType.h"

#include "platform/ArgPack.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "platform/sys_cfg.h"
#include "platform/sys_text.h"
#include "resources/RenderInstanceData.h"
#include "resources/ResourceEngine.h"
#include "resources/res_types.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/TypeBody.h"
#include "world/WorldTraffic.h"
#include "world/types/world_animation.h"
#include "world/types/world_contact_side.h"
#include "world/types/world_unload_mode.h"

#include <new>

namespace {

// The walk clip's entry of "humans.rpk" until a descriptor names another.
constexpr uint32_t kDefaultWalk = 23;
// The body stands this far above the walked position.
constexpr float kBodyLift = 2.0f;

// The cast goes through ObjectType because that is the pointer the context was made from; going
// from void straight to PedType would be wrong if the two addresses differ.
PedType* ped_type_of(void* context) {
    return static_cast<PedType*>(static_cast<ObjectType*>(context));
}

PedInstance* ped_of(NativeInstance* record) {
    return static_cast<PedInstance*>(record);
}

void keyword_anim(char* line, void* context) {
    PedType* type = ped_type_of(context);
    // The defaults apply to whatever the line leaves out, so "anim 12" selects entry 12 of
    // "humans.rpk" at speed 1.
    int clip = 0;
    float speed = 1.0f;
    sys_sscanf(sys_cfg_arguments(line), "%d %f", &clip, &speed);
    type->walkClip.setId(res_engine.idInPackage("humans.rpk", static_cast<uint32_t>(clip)));
    type->walkSpeed = speed;
}

// An object keyword: the object table's handler of the same keyword.
void keyword_object(char* line, void* context) {
    // The row found gets the same line and context, which works because the object handlers expect
    // an ObjectType. The walk ends at the row without a handler, and a keyword not found is
    // ignored.
    for (const CfgKeyword* row = world_object_keywords; row->handler != nullptr; ++row) {
        if (sys_strcmp_case(row->keyword, line, true) == 0) {
            row->handler(line, context);
            return;
        }
    }
}

// The look's bone "bone00" on the main body in the first body's axes.
void place_look(PedType* type, PedInstance* ped) {
    // Without a body element there is nothing to ride on, and the look stays where place put it.
    if (type->firstBody < 0) {
        return;
    }
    const TypeBody& base = type->elements[type->firstBody];
    uint32_t bone = RenderRef::getBoneId(ped->render, "bone00");
    // All render elements pose the same bone of one render instance, so the last one decides.
    for (int i = 0; i < type->elementCount; ++i) {
        const TypeBody& element = type->elements[i];
        if (element.kind != TYPEBODY_RENDER) {
            continue;
        }
        Vector3 position;
        Matrix3 rotation;
        world_object_look_pose(base, element, position, rotation);
        RenderRef::setBoneMatrix3x3(ped->render, bone, &ped->mainBody, &position, &rotation);
    }
}

} // namespace

const CfgKeyword world_ped_keywords[] = {
    {"body", keyword_object},        {"render", keyword_object},
    {"trigger", keyword_object},     {"friction", keyword_object},
    {"nocollision", keyword_object}, {"damage", keyword_object},
    {"material", keyword_object},    {"init", keyword_object},
    {"anim", keyword_anim},          {"eof", nullptr},
};

PedType::PedType() {
    // Set at construction so that the table is in place before any load reads a descriptor with
    // it.
    keywords = world_ped_keywords;
}

void PedType::load() {
    // Leaves early for a loaded type, since setting the defaults again would undo its "anim" line.
    if (loadCount != 0) {
        return;
    }
    // The defaults must precede ObjectType::load, which reads the descriptor and may replace them.
    walkClip.setId(res_engine.idInPackage("humans.rpk", kDefaultWalk));
    walkSpeed = 1.0f;
    ObjectType::load();
}

void PedType::unload() {
    walkClip.release();
    ObjectType::unload();
}

NativeInstance* PedType::createInstance(ResourceRef& object, const char* params) {
    auto* ped = new (std::nothrow) PedInstance;
    if (ped == nullptr) {
        return nullptr;
    }
    // place loads the type if needed, and that reaches PedType::load, so walkClip is ready when
    // the animation is started below.
    place(ped, object, params);
    ped->pedestrian = 0;
    ped->walk = 0;
    ped->walked = 0.0f;
    if (ped->render.getResource() != nullptr) {
        place_look(this, ped);
        // The value kept is what reCreate later looks the animation entry up with; 0 means there
        // is no walk to advance.
        ped->walk = world_start_animation(RenderRef::acquireData(ped->render), walkClip, 0.0f);
    }
    ped->self.clearFlags(RIF_UNREPRODUCABLE);
    return ped;
}

int PedType::destroyInstance(NativeInstance* record, int mode) {
    // For a mode that does not end the instance, 0 is returned and the record stays alive and
    // usable.
    if (!world_unload_mode_ends(mode)) {
        return 0;
    }
    return ObjectType::destroyInstance(record, mode);
}

void PedType::reCreate(NativeInstance* record, ArgPack* pack) {
    PedInstance* ped = ped_of(record);
    float values[7] = {};
    if (pack != nullptr) {
        pack->read("fffffff", &values[0], &values[1], &values[2], &values[3], &values[4],
                   &values[5], &values[6]);
    }
    // The seventh value is a step that is added up, not a total. With 3 walked, a step of 0.5 and
    // a walk speed of 2, the clip is set to time 7. Tying the time to distance keeps the legs in
    // pace with the movement.
    ped->walked += values[6];
    if (ped->walk != 0) {
        RenderInstanceData* look = RenderRef::acquireData(ped->render);
        RenderAnimation* entry = world_animation_entry(look, ped->walk);
        if (entry != nullptr && look->skeletonInstance != nullptr) {
            look->setAnimationTime(entry, 0, walkSpeed * ped->walked);
        }
    }
    // Only the height changes: a walked y of 5 puts the body at 7.
    values[1] += kBodyLift;
    Vector3 position;
    Matrix3 rotation;
    world_set_pose(position, rotation, values);
    PhysicsRef::setMatrix(ped->physics, &position, &rotation);
}

void PedType::handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                          int32_t argument) {
    (void)sender;
    PedInstance* ped = ped_of(record);
    // Events other than a collision are dropped although place enabled them, so a pedestrian takes
    // no damage and never arms the despawn timer.
    if (code != 1 || PhysicsRef::acquireBody(ped->physics) == nullptr) {
        return;
    }
    // The pedestrian is kept as a token and looked up each time, so when the lookup finds none,
    // only the marking is skipped. It happens before the contact is checked, so it does not depend
    // on the sound.
    if (auto* walker =
            static_cast<WorldPedestrian*>(sys_token_get(ped->pedestrian, TOKEN_PEDESTRIAN))) {
        walker->markHit();
    }
    ContactSide contact;
    collisionSound(ped, argument, contact);
}

GameType* world_make_ped_type(const char* parameters, Resource* gameType) {
    auto* type = new (std::nothrow) PedType;
    if (type != nullptr) {
        type->create(parameters, gameType);
        // Has to follow create, which sets the pickup sound; the pedestrian table has no "powerup"
        // keyword that would use it.
        type->pickupSound.release();
    }
    return type;
}
