// The descriptor keywords of a part's bodies, click area, render records and
// shadow.
#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "platform/sys_cfg.h"
#include "platform/sys_text.h"
#include "vehicles/PartType.h"
#include "vehicles/part_keywords.h"

namespace {

// Room of a word read from a line: the parser's longest line.
constexpr int kWordSize = 256;

PartType* part_of(void* context) {
    return static_cast<PartType*>(context);
}

// Load raises the counter after parsing, so this is false while a type's first descriptor read is
// running and true once it is complete.
bool guarded(const PartType* type) {
    return type->loaded != 0;
}

// The last body record of an unguarded type, or null.
TypeBody* open_body(PartType* type) {
    // The last record can be a physics body or a render record, because both kinds share one
    // array. A modifier line therefore acts on whichever body or render line came just before it.
    return guarded(type) ? nullptr : type->lastBody();
}

// A shape text that reads as a non-zero number names a physics body type of
// the type's package.
BodyDefinition* numbered_definition(const PartType* type, const char* shape, float mass,
                                    bool* numbered) {
    // The numbered result tells the caller whether the text was a number at all, which a null
    // definition alone would not show.
    return world_numbered_definition(type->package, shape, mass, numbered);
}

} // namespace

void car_part_keyword_click(char* line, void* context) {
    PartType* type = part_of(context);
    if (guarded(type)) {
        return;
    }
    char shape[kWordSize] = {};
    float pose[6] = {};
    sys_sscanf(sys_cfg_arguments(line), "%s %f %f %f %f %f %f", shape, &pose[0], &pose[1], &pose[2],
               &pose[3], &pose[4], &pose[5]);
    bool numbered = false;
    BodyDefinition* definition = numbered_definition(type, shape, 0.0f, &numbered);
    // Only a shape that is not a number is taken as a mesh name. A number that yields no
    // definition gets no such fallback.
    if (!numbered) {
        definition = phys_world->createDefinition(0.0f, SHAPE_MESH, 1.0f, 1.0f, 1.0f, shape);
    }
    // Returning before the area is touched keeps an earlier click area when this line fails.
    if (definition == nullptr) {
        return;
    }
    TypeBody& area = type->clickArea;
    // A type has one click area, so a further click line replaces the previous one and its old
    // definition must go first.
    area.destroyDefinition();
    area.kind = TYPEBODY_AREA;
    area.setPose(pose);
    area.flags = 0;
    area.ownDefinition(definition);
    definition->flags |= BD_NOTRIANGLES;
}

void car_part_keyword_body(char* line, void* context) {
    PartType* type = part_of(context);
    if (type->bodyCount >= CAR_PART_BODY_COUNT) {
        return;
    }
    float pose[6] = {};
    float mass = 0.0f;
    char shape[kWordSize] = {};
    float sizes[3] = {};
    sys_sscanf(sys_cfg_arguments(line), "%f %f %f %f %f %f %f %s %f %f %f", &pose[0], &pose[1],
               &pose[2], &pose[3], &pose[4], &pose[5], &mass, shape, &sizes[0], &sizes[1],
               &sizes[2]);
    BodyDefinition* definition = world_shape_definition(type->package, shape, mass, sizes);
    // Nothing has been counted yet, so a line that fails leaves no gap in the array and the next
    // body takes the same index.
    if (definition == nullptr) {
        return;
    }
    int index = type->bodyCount;
    TypeBody& body = type->bodies[index];
    // The record may still hold a definition and resource from an earlier read, as resetDefaults
    // only zeroes the count.
    body.destroyDefinition();
    body.resource.release();
    body.kind = TYPEBODY_BODY;
    body.setPose(pose);
    body.flags = 0;
    body.ownDefinition(definition);
    // Tests the finished definition rather than the mass read from the line.
    if (definition->inverseMass == 0.0f) {
        definition->flags |= BD_MASSLESS;
    }
    // The first physics body becomes the reference by default. Render records never do, so with a
    // render line first and a body line second mainBody is 1.
    if (type->mainBody < 0) {
        type->mainBody = index;
    }
    // Render lines do not move this index, so it can lie below bodyCount - 1.
    type->currentElement = index;
    type->bodyCount = index + 1;
}

void car_part_keyword_bone(char* line, void* context) {
    (void)line;
    PartType* type = part_of(context);
    if (TypeBody* body = open_body(type)) {
        body->flags |= PART_BODY_BONE;
        // Overrides the default, and the last bone line wins. With three body lines and a bone
        // line after the second, mainBody goes from 0 to 1 and the third body leaves it there.
        type->mainBody = type->bodyCount - 1;
    }
}

void car_part_keyword_noclick(char* line, void* context) {
    (void)line;
    if (TypeBody* body = open_body(part_of(context))) {
        body->flags |= PART_BODY_NOCLICK;
    }
}

// Bodies made from the definition take no part in collisions.
void car_part_keyword_nocollision(char* line, void* context) {
    (void)line;
    TypeBody* body = open_body(part_of(context));
    if (body == nullptr) {
        return;
    }
    body->flags |= PART_BODY_NOCOLLISION;
    if (BodyDefinition* definition = body->bodyDefinition()) {
        definition->flags |= BD_EFFECT;
    }
}

void car_part_keyword_buoy(char* line, void* context) {
    (void)line;
    TypeBody* body = open_body(part_of(context));
    BodyDefinition* definition = body != nullptr ? body->bodyDefinition() : nullptr;
    // After a render line there is no definition to mark, and the keyword does nothing.
    if (definition != nullptr) {
        definition->flags |= PART_DEFINITION_BUOY;
    }
}

void car_part_keyword_render(char* line, void* context) {
    PartType* type = part_of(context);
    // Render records use up places in the body array as well, so both limits count: 20 bodies
    // leave room for 12 render records, not 16.
    if (type->bodyCount >= CAR_PART_BODY_COUNT || type->renderCount >= CAR_PART_RENDER_COUNT) {
        return;
    }
    int renderType = 0;
    float pose[6] = {};
    sys_sscanf(sys_cfg_arguments(line), "%d %f %f %f %f %f %f", &renderType, &pose[0], &pose[1],
               &pose[2], &pose[3], &pose[4], &pose[5]);
    uint32_t id = type->translate(renderType);
    TypeBody& record = type->bodies[type->bodyCount];
    record.destroyDefinition();
    record.kind = TYPEBODY_RENDER;
    record.flags = 0;
    record.resource.setId(id);
    record.setPose(pose);
    // Must be tested before the count goes up, or the first render record would never supply the
    // type's renderObject.
    if (type->renderCount == 0) {
        type->renderObject.setId(id);
    }
    ++type->renderCount;
    ++type->bodyCount;
}

void car_part_keyword_shadow(char* line, void* context) {
    PartType* type = part_of(context);
    int meshId = 0;
    float pose[6] = {};
    sys_sscanf(sys_cfg_arguments(line), "%d %f %f %f %f %f %f", &meshId, &pose[0], &pose[1],
               &pose[2], &pose[3], &pose[4], &pose[5]);
    // The shadow has a record of its own outside the body array. It uses no place there, and a
    // later shadow line overwrites it.
    TypeBody& shadow = type->shadow;
    shadow.kind = TYPEBODY_RENDER;
    shadow.flags = 0;
    shadow.setPose(pose);
    shadow.resource.setId(type->translate(meshId));
}

void car_part_keyword_flags(char* line, void* context) {
    TypeBody* body = open_body(part_of(context));
    if (body == nullptr) {
        return;
    }
    int flags = 0;
    sys_sscanf(sys_cfg_arguments(line), "%d", &flags);
    // Bits are added and never cleared, so lines with 1 and 8 together give 9, and a bit set by
    // noclick or bone stays. The number is read as decimal: 0x100 is written 256.
    body->flags |= flags;
}
