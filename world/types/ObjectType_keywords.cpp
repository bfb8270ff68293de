// The descriptor keywords of the generic object type.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "platform/sys_cfg.h"
#include "platform/sys_text.h"
#include "resources/ResourceEngine.h"
#include "resources/res_data_line.h"
#include "world/types/ObjectType.h"

namespace {

// The mass of every trigger element's definition.
constexpr float kTriggerMass = 0.001f;

// The context must have been passed as an ObjectType pointer, because a void pointer can only be
// cast back to the type it came from.
ObjectType* object_of(void* context) {
    return static_cast<ObjectType*>(context);
}

// The definition of the last element, or null without one.
BodyDefinition* last_definition(ObjectType* type) {
    // Only the very last element counts, whatever its kind, so "friction" or "nocollision" must
    // directly follow its volume; after a "render" line it does not reach back to the body.
    TypeBody* last = type->lastElement();
    return last != nullptr ? last->bodyDefinition() : nullptr;
}

// A "body" or "trigger" element from its pose, mass, shape word and sizes;
// nothing when the type is full or no definition results.
void add_volume(ObjectType* type, int kind, const float pose[6], float mass, const char* shape,
                const float sizes[3]) {
    // Checked before the definition is made, so a full type never leaves one without an owner.
    if (type->elementCount >= WORLD_OBJECT_ELEMENT_COUNT) {
        return;
    }
    BodyDefinition* definition = world_shape_definition(type->package, shape, mass, sizes);
    // A line that yields no definition leaves the count alone, and modifier lines after it then
    // act on the element before.
    if (definition == nullptr) {
        return;
    }
    int index = type->elementCount;
    TypeBody& element = type->elements[index];
    // Whatever the slot still holds is given up before it is overwritten.
    element.destroyDefinition();
    element.resource.release();
    element.kind = kind;
    element.flags = 0;
    element.setPose(pose);
    // From here the element owns the definition. The local pointer stays usable for the flags set
    // below.
    element.ownDefinition(definition);
    if (kind == TYPEBODY_AREA) {
        definition->flags |= BD_NOTRIANGLES;
    }
    // An inverse mass of 0 stands for a body that forces cannot move; place looks for such bodies
    // when it picks the starting health.
    if (definition->inverseMass == 0.0f) {
        definition->flags |= BD_MASSLESS;
    }
    // Triggers never become the first body. With a trigger, a body and a render line in that
    // order, firstBody is 1.
    if (kind == TYPEBODY_BODY && type->firstBody < 0) {
        type->firstBody = index;
    }
    type->elementCount = index + 1;
}

void keyword_body(char* line, void* context) {
    TypeBodyLine values;
    world_read_body_line(sys_cfg_arguments(line), values);
    add_volume(object_of(context), TYPEBODY_BODY, values.pose, values.mass, values.shape,
               values.sizes);
}

void keyword_trigger(char* line, void* context) {
    TypeBodyLine values;
    // A trigger line supplies no mass, so the fixed small one is used.
    world_read_trigger_line(sys_cfg_arguments(line), values);
    add_volume(object_of(context), TYPEBODY_AREA, values.pose, kTriggerMass, values.shape,
               values.sizes);
}

void keyword_render(char* line, void* context) {
    ObjectType* type = object_of(context);
    // Render elements share the 16 slots with the volumes.
    if (type->elementCount >= WORLD_OBJECT_ELEMENT_COUNT) {
        return;
    }
    TypeBodyLine values;
    world_read_render_line(sys_cfg_arguments(line), values);
    TypeBody& element = type->elements[type->elementCount];
    element.destroyDefinition();
    element.kind = TYPEBODY_RENDER;
    element.flags = 0;
    element.setPose(values.pose);
    // The descriptor's id is relative to the type's package and has to be translated, unlike the
    // ids of a "material" line.
    element.resource.setId(type->translate(values.renderType));
    ++type->elementCount;
}

void keyword_friction(char* line, void* context) {
    BodyDefinition* definition = last_definition(object_of(context));
    // Friction belongs to the collision shape, so a definition without one is left alone, as is
    // the shape when the number does not read.
    if (definition == nullptr || definition->shape.target() == nullptr) {
        return;
    }
    float friction = 0.0f;
    if (sys_sscanf(sys_cfg_arguments(line), "%f", &friction) == 1) {
        definition->shape.get<CollisionShape>()->friction = friction;
    }
}

void keyword_nocollision(char* line, void* context) {
    (void)line;
    // The flag is set on the definition, so it applies to every object placed from this type
    // afterwards.
    if (BodyDefinition* definition = last_definition(object_of(context))) {
        definition->flags |= BD_EFFECT;
    }
}

void keyword_damage(char* line, void* context) {
    ObjectType* type = object_of(context);
    // Starts from the present maximum, which an empty line therefore keeps. "damage 50" gives
    // maximum and initial 50, and "damage 50 20" starts at 20. An initial value of 0 counts as not
    // given, so "damage 50 0" starts at 50.
    float maximum = type->maximumHealth;
    float initial = 0.0f;
    sys_sscanf(sys_cfg_arguments(line), "%f %f", &maximum, &initial);
    type->maximumHealth = maximum;
    type->initialHealth = initial != 0.0f ? initial : maximum;
}

// Ids of this line are resource ids, not package-relative.
void keyword_material(char* line, void* context) {
    ObjectType* type = object_of(context);
    int splash = 0;
    int hit = 0;
    int collision = 0;
    // Only a line without any readable number falls back to the splash from "system.rpk". With "7
    // 8" the splash is 7, the hit sound 8 and the collision sound id 0.
    if (sys_sscanf(sys_cfg_arguments(line), "%d %d %d", &splash, &hit, &collision) < 1) {
        splash = static_cast<int>(res_engine.idInPackage("system.rpk", 3));
    }
    type->material.impactEffect.setId(static_cast<uint32_t>(splash));
    type->material.hitSound.setId(static_cast<uint32_t>(hit));
    type->material.collisionSound.setId(static_cast<uint32_t>(collision));
}

void keyword_powerup(char* line, void* context) {
    ObjectType* type = object_of(context);
    int amount = 0;
    int sound = 0;
    char name[WORLD_PICKUP_NAME_SIZE] = {};
    // The width of 32 leaves room for the terminator in the 33-byte name; change both together.
    int read = sys_sscanf(sys_cfg_arguments(line), "%32s %d %d", name, &amount, &sound);
    type->pickup = 1;
    sys_strncpy(type->pickupName, name, WORLD_PICKUP_NAME_SIZE);
    type->pickupAmount = amount;
    // Without a third value the sound chosen in create stays.
    if (read >= 3) {
        type->pickupSound.setId(static_cast<uint32_t>(sound));
    }
}

void keyword_init(char* line, void* context) {
    // Read straight into the field, so a line without a number keeps the default of 1.
    sys_sscanf(sys_cfg_arguments(line), "%d", &object_of(context)->init);
}

// Read and without effect.
void keyword_ignored(char* line, void* context) {
    (void)line;
    (void)context;
}

} // namespace

// The null handler marks the end for code that walks the table, as the pedestrian type does, so
// "eof" must stay the last row and the only one without a handler.
const CfgKeyword world_object_keywords[] = {
    {"body", keyword_body},           {"render", keyword_render},
    {"bone", keyword_ignored},        {"trigger", keyword_trigger},
    {"friction", keyword_friction},   {"nocollision", keyword_nocollision},
    {"damage", keyword_damage},       {"material", keyword_material},
    {"powerup", keyword_powerup},     {"init", keyword_init},
    {"basetexture", keyword_ignored}, {"eof", nullptr},
};
