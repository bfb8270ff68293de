// The descriptor keywords of the bullet type.
#include "physics/BodyDefinition.h"
#include "platform/sys_cfg.h"
#include "platform/sys_text.h"
#include "world/types/BulletType.h"

#include <cmath>
#include <limits>

namespace {

// The mass of every trigger element's definition.
constexpr float kTriggerMass = 0.00001f;

BulletType* bullet_of(void* context) {
    return static_cast<BulletType*>(context);
}

// A "body" or "trigger" element; nothing when the type is full or no
// definition results. A trigger's shape is a word only: the numbered form
// names nothing here.
void add_volume(BulletType* type, int kind, const float pose[6], float mass, const char* shape,
                const float sizes[3]) {
    TypeBody* element = type->nextElement();
    if (element == nullptr) {
        return;
    }
    const ResourcePackage* package = kind == TYPEBODY_BODY ? type->package : nullptr;
    BodyDefinition* definition = world_shape_definition(package, shape, mass, sizes);
    if (definition == nullptr) {
        // elementCount has not changed yet, so a line without a definition adds no element.
        return;
    }
    element->destroyDefinition();
    element->resource.release();
    element->kind = kind;
    element->flags = 0;
    element->setPose(pose);
    element->ownDefinition(definition);
    if (kind == TYPEBODY_AREA) {
        definition->flags |= BD_NOTRIANGLES;
    }
    ++type->elementCount;
}

void keyword_body(char* line, void* context) {
    TypeBodyLine values;
    world_read_body_line(sys_cfg_arguments(line), values);
    add_volume(bullet_of(context), TYPEBODY_BODY, values.pose, values.mass, values.shape,
               values.sizes);
}

void keyword_trigger(char* line, void* context) {
    TypeBodyLine values;
    world_read_trigger_line(sys_cfg_arguments(line), values);
    add_volume(bullet_of(context), TYPEBODY_AREA, values.pose, kTriggerMass, values.shape,
               values.sizes);
}

void keyword_render(char* line, void* context) {
    BulletType* type = bullet_of(context);
    TypeBody* element = type->nextElement();
    if (element == nullptr) {
        return;
    }
    TypeBodyLine values;
    world_read_render_line(sys_cfg_arguments(line), values);
    element->destroyDefinition();
    element->kind = TYPEBODY_RENDER;
    element->flags = 0;
    element->setPose(values.pose);
    element->resource.setId(type->translate(values.renderType));
    ++type->elementCount;
}

void keyword_line_collision(char* line, void* context) {
    (void)line;
    bullet_of(context)->lineCollision = 1;
}

// The id is relative to the type's package. A line without a number changes nothing; while the id
// is 0 the bullet ends its lifetime without making an object.
void keyword_timeout_type(char* line, void* context) {
    BulletType* type = bullet_of(context);
    int relative = 0;
    if (sys_sscanf(sys_cfg_arguments(line), "%d", &relative) == 1) {
        type->timeoutType.setId(type->translate(static_cast<uint32_t>(relative)));
    }
}

// With an id of 0 the touched object still gets its hit event, but spawn() makes no hit object.
void keyword_hit(char* line, void* context) {
    BulletType* type = bullet_of(context);
    int relative = 0;
    if (sys_sscanf(sys_cfg_arguments(line), "%d", &relative) == 1) {
        type->hitType.setId(type->translate(static_cast<uint32_t>(relative)));
    }
}

// Each component is stored as it is read, so a short line keeps the rest: "5 6" sets x and y and
// leaves z as it was.
void read_vector(char* line, Vector3& out) {
    sys_sscanf(sys_cfg_arguments(line), "%f %f %f", &out.x, &out.y, &out.z);
}

void keyword_start(char* line, void* context) {
    read_vector(line, bullet_of(context)->startVelocity);
}

// In the body's own frame. drive() divides it by the sub-step to get a force: 20 with a step of
// 0.01 and a force scale of 1 pushes with 2000.
void keyword_acceleration(char* line, void* context) {
    read_vector(line, bullet_of(context)->acceleration);
}

// drive() multiplies each axis by a steering input, so the torque turns nothing while steering is
// zero, as it stays without a "guided" angle above 0.
void keyword_torque(char* line, void* context) {
    read_vector(line, bullet_of(context)->torque);
}

// With the defaults 0, 0.005 and 0.6 a speed of 20 gives a scale of 0 + 0.005 x 400 = 2; a steered
// torque of length 0.5 becomes 1 and is cut to 0.6.
void keyword_steering(char* line, void* context) {
    float* factors = bullet_of(context)->steeringFactors;
    sys_sscanf(sys_cfg_arguments(line), "%f %f %f", &factors[0], &factors[1], &factors[2]);
}

void keyword_damage(char* line, void* context) {
    BulletType* type = bullet_of(context);
    sys_sscanf(sys_cfg_arguments(line), "%f %d", &type->damage, &type->hitCode);
}

void keyword_timeout(char* line, void* context) {
    BulletType* type = bullet_of(context);
    sys_sscanf(sys_cfg_arguments(line), "%f %f", &type->lifetime, &type->armingDelay);
}

// The value truncated toward zero; only whether it is 0 matters, so a value
// beyond the int range (or not a number) counts as gravity on.
void keyword_gravity(char* line, void* context) {
    float value = 0.0f;
    if (sys_sscanf(sys_cfg_arguments(line), "%f", &value) != 1) {
        return;
    }
    constexpr float kRange = 2147483520.0f; // the largest float below 2^31
    BulletType* type = bullet_of(context);
    // Tested before the cast, since converting a float outside the int range is undefined in C++.
    // Within it "0.9" becomes 0 and turns gravity off, while "-1" leaves it on.
    if (std::isnan(value) || value > kRange || value < -kRange) {
        type->gravity = 1;
        return;
    }
    type->gravity = static_cast<int32_t>(value);
}

// The largest yaw or pitch to the target at which guide() keeps it, each tested by itself; 0 or
// less switches guidance off.
void keyword_guided(char* line, void* context) {
    sys_sscanf(sys_cfg_arguments(line), "%f", &bullet_of(context)->guidanceAngle);
}

void keyword_wing(char* line, void* context) {
    ForceElement& wing = bullet_of(context)->wing;
    int kind = 0;
    float coefficient = 0.0f;
    Vector3 point = {};
    Vector3 axis = {};
    // Unlike in the vector keywords, missing values become 0, because the locals start there and
    // are all copied; a second "wing" line replaces the first whole.
    sys_sscanf(sys_cfg_arguments(line), "%d %f %f,%f,%f %f,%f,%f", &kind, &coefficient, &point.x,
               &point.y, &point.z, &axis.x, &axis.y, &axis.z);
    wing.kind = kind;
    wing.coefficient = -coefficient;
    wing.coefficient2 = 0.0f;
    wing.point = point;
    wing.axis = axis;
}

void keyword_perpdamp(char* line, void* context) {
    float value = 0.0f;
    if (sys_sscanf(sys_cfg_arguments(line), "%f", &value) == 1) {
        // damp_sideways() scales the sideways velocity by this, so it must be below 0 to brake:
        // "perpdamp 2" stores -2, and a sideways speed of 3 meets a force of 6. drive() ignores a
        // value of 0 or more.
        bullet_of(context)->sideDamping = -value;
    }
}

} // namespace

// New keywords go before "eof", which ends the table.
const CfgKeyword world_bullet_keywords[] = {
    {"body", keyword_body},
    {"trigger", keyword_trigger},
    {"render", keyword_render},
    {"linecollision", keyword_line_collision},
    {"timeouttype", keyword_timeout_type},
    {"start", keyword_start},
    {"acceleration", keyword_acceleration},
    {"torque", keyword_torque},
    {"steering", keyword_steering},
    {"damage", keyword_damage},
    {"timeout", keyword_timeout},
    {"gravity", keyword_gravity},
    {"guided", keyword_guided},
    {"wing", keyword_wing},
    {"perpdamp", keyword_perpdamp},
    {"hit", keyword_hit},
    {"eof", nullptr},
};
