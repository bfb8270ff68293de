/*
 * Builds and tears down camera objects and answers queries about them. The type reads its settings
 * from the Config once and, in load(), makes one body definition that its cameras' bodies are
 * created from. createInstance() copies the settings into a record, creates the body, then a
 * camera render type of the camera's own, and last the view instance whose bone hangs on that
 * body. Moving the body therefore moves the view, which is what reCreate() relies on. The type has
 * to be loaded before a body is created, and createInstance() sees to that itself.
 */
#include "world/types/CameraType.h"

#include "physics/BodyDefinition.h"
#include "physics/CollisionShape.h"
#include "physics/PhysicsWorld.h"
#include "physics/RigidBody.h"
#include "platform/ArgPack.h"
#include "platform/Matrix3.h"
#include "platform/Ypr.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "resources/CameraTypeResource.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/ResourceEngine.h"
#include "resources/res_create.h"
#include "world/GameRef.h"
#include "world/GameWorld.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/CameraInstance.h"
#include "world/world_config.h"
#include "world/world_events.h"

#include <new>

namespace {

// The camera mesh: entry 3 of "system.rpk".
constexpr uint32_t MESH_ENTRY = 3;
constexpr float BODY_MASS = 0.05f;
constexpr float BODY_RADIUS = 0.15f;
// Creation flags of the parameter text.
constexpr int CREATE_MARK = 0x1;
constexpr int CREATE_LISTENER = 0x2;
constexpr int CREATE_AUTO_AOV = 0x4;
constexpr int CREATE_CIRCLING = 0x8;
constexpr int CREATE_SOLID = 0x10;
// Hits and text commands.
constexpr uint32_t EVENT_MASK = 0x14;

// Binds the out handle a query's argument names (a resource token, or none)
// to handle; the answer is handle's id.
int32_t handle_answer(ResourceRef& handle, int32_t argument) {
    // The out handle is optional: without a resource token the caller still gets the id as the
    // answer, or 0 when handle is empty.
    if (auto* out = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE))) {
        out->assign(handle);
    }
    return handle.getResource() != nullptr ? static_cast<int32_t>(handle.id()) : 0;
}

// A render instance of type under parent with the camera's body attached
// at its bone "bone00".
void attach_view(ResourceRef& handle, ResourceRef& parent, ResourceRef& type, const char* alias,
                 ResourceRef& body) {
    // When create() answers 0 there is no instance to look a bone up in, so the attachment is
    // skipped.
    if (RenderRef::create(handle, parent, type, alias) == 0) {
        return;
    }
    RenderRef::setBoneMatrix4x4(handle, RenderRef::getBoneId(handle, "bone00"), &body, nullptr);
}

} // namespace

CameraType::CameraType() {
    aov = GetConfigDataFloat("camera_AOV");
    torqueGain = GetConfigDataFloat("camera_torque");
    forceGain = GetConfigDataFloat("camera_force");
    damping = GetConfigDataFloat("camera_damping");
    // Negated once here; the records copy it as it stands, so it must not be negated again on the
    // way.
    perpDamping = -GetConfigDataFloat("camera_perpdamping");
    maxForce = GetConfigDataFloat("camera_max_force");
    // Written as a negated comparison so that a NaN is caught along with 0 and negative values: 0,
    // -2 and NaN all end as 1.0.
    if (!(maxForce > 0.0f)) {
        maxForce = 1.0f;
    }
    nearPlane = GetConfigDataFloat("camera_ext_clipplane");
    farPlane = GetConfigDataFloat("camera_ext_viewrange");
    // Declared by the Config and read, with no effect on the camera.
    (void)GetConfigDataInt("camera_nocollision");
}

CameraType::~CameraType() {
    // unload() leaves the camera mesh bound, so the mesh is released separately here.
    unload();
    cameraMesh.release();
}

void CameraType::load() {
    // An existing definition is kept, so a repeated load() does not make a second one; without a
    // physics world none is made.
    if (definition.target() == nullptr && phys_world != nullptr) {
        BodyDefinition* made =
            phys_world->createDefinition(BODY_MASS, 1, BODY_RADIUS, 0.0f, 0.0f, nullptr);
        if (made != nullptr) {
            made->linearDamping *= 10.0f;
            // The test keeps a zero inverse mass out of the division. An inverse mass of 20, for
            // example, gives -0.4 / 20 = -0.02.
            made->angularDamping = made->inverseMass > 0.0f ? -0.4f / made->inverseMass : 0.0f;
            if (CollisionShape* shape = made->collisionShape()) {
                shape->friction = 0.0f;
            }
            // The type holds the definition and unload() destroys it explicitly, so the
            // auto-delete flag is taken off before the handle takes it over.
            made->flags &= ~static_cast<unsigned>(BD_AUTODELETE);
            definition.moveTo(made);
        }
    }
    if (GetConfigDataInt("camera_render") != 0) {
        cameraMesh.setId(res_engine.idInPackage("system.rpk", MESH_ENTRY));
    }
    loaded = 1;
}

void CameraType::unload() {
    // The plain pointer is fetched first, because after release() the handle no longer leads to
    // the definition that destroyDefinition() needs.
    if (auto* made = definition.get<BodyDefinition>()) {
        definition.release();
        if (phys_world != nullptr) {
            phys_world->destroyDefinition(made);
        }
    }
    loaded = 0;
}

RigidBody* CameraType::bodyOf(CameraInstance* camera) {
    // The body is looked up through the physics instance at each call instead of being kept, so
    // callers must check for null each time.
    PhysicsInstanceData* data = PhysicsRef::acquireBody(camera->body);
    return data != nullptr ? data->body.get<RigidBody>() : nullptr;
}

NativeInstance* CameraType::createInstance(ResourceRef& object, const char* params) {
    Vector3 position = {};
    Ypr angles = {};
    int creation = 0;
    float lodAmp = 1.0f;
    float lodBias = 0.0f;
    // Near and far start from the type's values, so a text that stops before them gets the
    // Config's clip distances.
    float nearRead = nearPlane;
    float farRead = farPlane;
    // Fields the text does not reach keep the values set above. "1,2,3" gives that position with
    // zero angles, no creation flags, lod amplitude 1 and lod bias 0; a null text is read as an
    // empty one.
    sys_sscanf(params != nullptr ? params : "", "%f,%f,%f,%f,%f,%f,%d,%f,%f,%f,%f", &position.x,
               &position.y, &position.z, &angles.yaw, &angles.pitch, &angles.roll, &creation,
               &lodAmp, &lodBias, &nearRead, &farRead);
    Matrix3 rotation;
    rotation.setFromYpr(angles);
    if (loaded == 0) {
        load();
    }
    auto* camera = new (std::nothrow) CameraInstance;
    if (camera == nullptr) {
        return nullptr;
    }
    camera->self.assign(object);
    camera->angleOfView = aov;
    // Current and target angle start equal, so there is nothing to ease toward at first.
    camera->targetAngleOfView = aov;
    camera->nearPlane = nearRead;
    camera->farPlane = farRead;
    camera->torqueGain = torqueGain;
    camera->forceGain = forceGain;
    camera->damping = damping;
    camera->perpDamping = perpDamping;
    camera->mark = (creation & CREATE_MARK) != 0 ? 1 : 0;
    camera->listener = (creation & CREATE_LISTENER) != 0 ? 1 : 0;
    // The creation bits differ from the record's bits and are translated one by one: creation 0x14
    // (0x10 and 0x4) becomes CAMERA_SOLID and CAMERA_AUTO_AOV, 0x600 together.
    camera->cameraFlags |= (creation & CREATE_AUTO_AOV) != 0 ? CAMERA_AUTO_AOV : 0u;
    camera->cameraFlags |= (creation & CREATE_CIRCLING) != 0 ? CAMERA_CIRCLING : 0u;
    camera->cameraFlags |= (creation & CREATE_SOLID) != 0 ? CAMERA_SOLID : 0u;

    PhysicsRef::create(camera->body, camera->self, definition.get<BodyDefinition>(), position,
                       &rotation, nullptr);
    if (RigidBody* body = bodyOf(camera)) {
        body->flags |= RB_NOGRAVITY;
        // RB_EFFECT goes on a body that was not asked to be solid, the counterpart of
        // CAMERA_SOLID.
        if ((camera->cameraFlags & CAMERA_SOLID) == 0) {
            body->flags |= RB_EFFECT;
        }
    }

    // The render type is made per camera, since near, far and the lod values can differ between
    // cameras; destroyInstance() therefore destroys it with the record.
    camera->renderType.bind(res_create_camera_type(world_camera_type_parent, 0.75f, aov, nearRead,
                                                   farRead, 0.0f, 1.0f, 1));
    // The lod values are not among the arguments of the call above, so they are written into the
    // finished data, if there is any.
    if (CameraTypeData* view = viewData(camera)) {
        view->lodAmp = lodAmp;
        view->lodBias = lodBias;
    }
    // The view goes under the root of the world tree, not under the camera object, while the mesh
    // below goes under the object. That is why setParent() has to move the view itself.
    ResourceRef root;
    camera->self.getWorldTreeRoot(&root);
    attach_view(camera->view, root, camera->renderType, "r_camera", camera->body);
    // The id is 0 unless load() bound the mesh, which depends on "camera_render".
    if (cameraMesh.id() != 0) {
        attach_view(camera->meshInstance, camera->self, cameraMesh, "cam_mesh", camera->body);
    }
    GameRef::setEventMask(camera->self, EVENT_MASK);
    return camera;
}

int CameraType::destroyInstance(NativeInstance* record, int mode) {
    (void)mode;
    auto* camera = static_cast<CameraInstance*>(record);
    // The handles live in the record, so they must be destroyed before it is deleted; the view
    // goes before the render type it was made from.
    camera->body.destroy();
    camera->view.destroy();
    camera->renderType.destroy();
    camera->meshInstance.destroy();
    unbindNetNode(camera);
    delete camera;
    return 1;
}

void CameraType::reCreate(NativeInstance* record, ArgPack* pack) {
    auto* camera = static_cast<CameraInstance*>(record);
    Vector3 position = {};
    Ypr angles = {};
    // Without a pack the camera is put at the origin with zero angles.
    if (pack != nullptr) {
        pack->read("ffffff", &position.x, &position.y, &position.z, &angles.yaw, &angles.pitch,
                   &angles.roll);
    }
    Matrix3 rotation;
    rotation.setFromYpr(angles);
    PhysicsRef::setMatrix(camera->body, &position, &rotation);
    if (RigidBody* body = bodyOf(camera)) {
        // Setting the matrix alone would leave the old motion in the state, so linear and angular
        // velocity are cleared as well.
        body->state().velocity.setZero();
        body->state().setAngularVelocity(Vector3{0.0f, 0.0f, 0.0f});
        // A body already asleep is left alone; otherwise the sleep goes through the attachment
        // root, not the body itself.
        if ((body->flags & RB_ASLEEP) == 0) {
            body->attachmentRoot()->sleep();
        }
    }
}

void CameraType::setParent(NativeInstance* record, ResourceRef& newParent) {
    GameType::setParent(record, newParent);
    static_cast<CameraInstance*>(record)->view.setParent(newParent);
}

int32_t CameraType::getInfo(NativeInstance* record, int code, int32_t argument) {
    auto* camera = static_cast<CameraInstance*>(record);
    switch (code) {
    case 1:
        return handle_answer(camera->body, argument);
    case 2:
        // The answer is 1 even when the body is gone or no vector token was given; the out vector
        // is then left unwritten.
        if (RigidBody* body = bodyOf(camera)) {
            if (auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR))) {
                *out = body->state().position;
            }
        }
        return 1;
    case 8:
    case 9:
    case 48:
        return 1;
    case 10:
        return camera->mark;
    case 34:
        return handle_answer(camera->view, argument);
    default:
        return 0;
    }
}

GameType* world_make_camera_type(const char* parameters, Resource* gameType) {
    (void)parameters;
    (void)gameType;
    return new (std::nothrow) CameraType;
}
