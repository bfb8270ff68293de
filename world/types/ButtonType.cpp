#include "world/types/ButtonType.h"

#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/sys_cfg.h"
#include "platform/sys_text.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/ResourceEngine.h"
#include "resources/ResourcePackage.h"
#include "resources/res_data_line.h"
#include "world/PhysicsRef.h"
#include "world/types/world_type_info.h"

#include <new>

namespace {

// The kind getInfo 7 answers for a button.
constexpr int32_t kButtonKind = 10;

ButtonType* button_of(void* context) {
    return static_cast<ButtonType*>(context);
}

// "body SHAPE x y z": a package-relative physics body type's shape, or the
// triangles of the mesh file SHAPE; massless, not tested against static
// triangles and kept by the type.
void keyword_body(char* line, void* context) {
    ButtonType* type = button_of(context);
    char shape[RES_TEXT_WORD_SIZE] = {};
    float pose[6] = {};
    sys_sscanf(sys_cfg_arguments(line), "%s %f %f %f", shape, &pose[0], &pose[1], &pose[2]);
    type->hasBody = 1;
    type->body.destroyDefinition();
    type->body.kind = TYPEBODY_BODY;
    type->body.setPose(pose);
    bool numbered = false;
    BodyDefinition* definition = world_numbered_definition(type->package, shape, 0.0f, &numbered);
    if (!numbered) {
        definition = phys_world->createDefinition(0.0f, SHAPE_MESH, 1.0f, 1.0f, 1.0f, shape);
    }
    if (definition == nullptr) {
        return;
    }
    definition->flags |= BD_NOTRIANGLES;
    type->body.ownDefinition(definition);
    if (definition->inverseMass == 0.0f) {
        definition->flags |= BD_MASSLESS;
    }
}

// "render ID x y z yaw pitch roll": the look's package-relative render type
// (a decimal id) and its pose on the body.
void keyword_render(char* line, void* context) {
    ButtonType* type = button_of(context);
    int renderType = 0;
    float pose[6] = {};
    sys_sscanf(sys_cfg_arguments(line), "%d %f %f %f %f %f %f", &renderType, &pose[0], &pose[1],
               &pose[2], &pose[3], &pose[4], &pose[5]);
    type->look.kind = TYPEBODY_RENDER;
    type->look.setPose(pose);
    type->look.resource.setId(type->translate(static_cast<uint32_t>(renderType)));
}

} // namespace

const CfgKeyword world_button_keywords[] = {
    {"body", keyword_body},
    {"render", keyword_render},
    {"eof", nullptr},
};

ButtonType::~ButtonType() {
    ButtonType::unload();
}

void ButtonType::create(const char* parameters, Resource* gameType, bool heldText) {
    typeRef.bind(gameType);
    uint32_t own = typeRef.id();
    package = own != 0 ? res_engine.packageOf(own) : nullptr;
    descriptor.read(parameters);
    if (!heldText) {
        descriptor.text = 0;
        descriptor.length = 0;
    }
    body.orientation.setIdentity();
    look.orientation.setIdentity();
    loadCount = 0;
}

// A second load while loaded would lose the definition held: it changes
// nothing instead.
void ButtonType::load() {
    if (loadCount != 0) {
        return;
    }
    uint32_t own = typeRef.id();
    package = own != 0 ? res_engine.packageOf(own) : nullptr;
    if (descriptor.parse(world_button_keywords, this) == 0) {
        return;
    }
    ++loadCount;
}

// The render type is shared with every other user of the package's record:
// the type only lets go of its handle.
void ButtonType::unload() {
    body.destroyDefinition();
    body.kind = TYPEBODY_NONE;
    look.resource.release();
    look.kind = TYPEBODY_NONE;
    hasBody = 0;
    loadCount = 0;
}

int32_t ButtonType::getInfo(NativeInstance* record, int code, int32_t argument) {
    auto* button = static_cast<ButtonInstance*>(record);
    switch (code) {
    case 1:
        return world_info_bind_out(button->physics, argument);
    case 6:
        return world_info_bind_out(typeRef, argument);
    case 7:
        return kButtonKind;
    case 23:
        return world_info_bind_out(button->render, argument);
    default:
        return 0;
    }
}

uint32_t ButtonType::translate(uint32_t relative) const {
    return package != nullptr ? package->globalId(relative) : 0;
}

RigidBody* world_button_body(ResourceRef& physics) {
    if (physics.id() == 0) {
        return nullptr;
    }
    PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
    return data != nullptr ? data->body.get<RigidBody>() : nullptr;
}

GameType* world_make_button_type(const char* parameters, Resource* gameType) {
    auto* type = new (std::nothrow) ButtonType;
    if (type != nullptr) {
        type->create(parameters, gameType, true);
    }
    return type;
}
