// The natives of the script classes Camera and Viewport: a camera render
// instance of its own camera type, seen through a viewport, and the
// viewports themselves, rectangles of the screen in fractions of its size.
#include "bindings/bind_conventions.h"
#include "bindings/bind_natives.h"
#include "platform/Matrix3.h"
#include "platform/Vector3.h"
#include "render/RenderSystem.h"
#include "resources/ResourceRef.h"
#include "resources/ViewportResource.h"
#include "resources/res_create.h"
#include "resources/res_types.h"
#include "script/runtime/CallInfo.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "world/GameWorld.h"
#include "world/RenderRef.h"

#include <cstdint>

namespace {

// Where a camera sits on its target: 3 m behind the root bone's origin.
constexpr float kCameraDistance = 3.0f;
// The camera type's height-to-width ratio.
constexpr float kCameraRatio = 0.75f;

// create(target, viewport, order, aov, near, far, lod bias, lod amplitude,
// occlusion): a camera on the target, added to the viewport and activated
// there at the order.
std::intptr_t camera_create(CallInfo* info) {
    Instance* self = nullptr;
    std::uintptr_t targetPointer = 0;
    std::uintptr_t viewportPointer = 0;
    std::int32_t order = -1;
    float aov = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float lodBias = 0.0f;
    float lodAmp = 0.0f;
    std::int32_t occlusion = 0;
    info->parseParameters(&self, &targetPointer, &viewportPointer, &order, &aov, &nearPlane,
                          &farPlane, &lodBias, &lodAmp, &occlusion);
    ResourceRef* handle = bind_handle_of(self);
    if (handle == nullptr) {
        return 0;
    }
    ResourceRef type;
    type.bind(res_create_camera_type(world_camera_type_parent, kCameraRatio, aov, nearPlane,
                                     farPlane, lodBias, lodAmp, occlusion));
    ResourceRef none;
    ResourceRef* target = bind_handle_arg(targetPointer);
    handle->bind(res_create_render_instance(target != nullptr ? *target : none, type,
                                            "s_renderref_camera", 0, nullptr));
    Matrix3 rotation;
    rotation.setIdentity();
    const Vector3 position = {0.0f, 0.0f, kCameraDistance};
    RenderRef::setBoneMatrix3x3(*handle, RenderRef::getBoneId(*handle, "bone00"), nullptr,
                                &position, &rotation);
    if (ResourceRef* viewport = bind_handle_arg(viewportPointer)) {
        rnd_system.addCamera(*viewport, *handle);
        rnd_system.activateCamera(*viewport, *handle, nullptr, order);
    }
    return 0;
}

std::intptr_t camera_destroy(CallInfo* info) {
    if (ResourceRef* handle = bind_required_handle(bind_self(info))) {
        handle->destroy();
    }
    return 0;
}

float camera_get_load_detail(CallInfo* info) {
    ResourceRef* handle = bind_handle_of(bind_self(info));
    Resource* record = handle != nullptr ? handle->getResource() : nullptr;
    return record != nullptr ? record->detail : 0.0f;
}

// The viewport's data, acquired exactly; null for anything but a viewport.
ViewportData* viewport_data(ResourceRef* handle) {
    Resource* record = handle != nullptr ? handle->getResource() : nullptr;
    if (record == nullptr || record->type != UC_VIEWPORT) {
        return nullptr;
    }
    return static_cast<ViewportData*>(handle->acquire(ACQ_SELF | ACQ_EXACT, 1.0f, 0.0f, 10.0f));
}

// create(order, left, top, width, height)
std::intptr_t viewport_create(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t order = 0;
    float left = 0.0f;
    float top = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    info->parseParameters(&self, &order, &left, &top, &width, &height);
    if (ResourceRef* handle = bind_required_handle(self)) {
        handle->bind(res_create_viewport(0, order, left, top, width, height));
    }
    return 0;
}

std::intptr_t viewport_destroy(CallInfo* info) {
    if (ResourceRef* handle = bind_required_handle(bind_self(info))) {
        rnd_system.deactivateViewport(*handle);
        handle->destroy();
    }
    return 0;
}

// The viewport keeps its own order: the argument is not used.
std::intptr_t viewport_activate(CallInfo* info) {
    Instance* self = nullptr;
    std::int32_t order = 0;
    info->parseParameters(&self, &order);
    if (ResourceRef* handle = bind_handle_of(self)) {
        rnd_system.activateViewport(*handle, -1);
    }
    return 0;
}

std::intptr_t viewport_deactivate(CallInfo* info) {
    if (ResourceRef* handle = bind_handle_of(bind_self(info))) {
        rnd_system.deactivateViewport(*handle);
    }
    return 0;
}

float viewport_get_aspect(CallInfo* info) {
    ViewportData* data = viewport_data(bind_handle_of(bind_self(info)));
    if (data == nullptr) {
        return 1.0f;
    }
    int width = 0;
    int height = 0;
    rnd_system.getScreenSize(&width, &height);
    const float across = data->width * static_cast<float>(width);
    const float down = data->height * static_cast<float>(height);
    // A viewport or screen without height has no aspect of its own.
    return down != 0.0f ? across / down : 1.0f;
}

float viewport_get_width(CallInfo* info) {
    ViewportData* data = viewport_data(bind_handle_of(bind_self(info)));
    return data != nullptr ? data->width : 0.0f;
}

float viewport_get_height(CallInfo* info) {
    ViewportData* data = viewport_data(bind_handle_of(bind_self(info)));
    return data != nullptr ? data->height : 0.0f;
}

// unproject(screen point): the world point the viewport's last active view
// sees there, in metres with y upwards; null without such a view.
std::intptr_t viewport_unproject(CallInfo* info) {
    Instance* self = nullptr;
    Instance* vector = nullptr;
    info->parseParameters(&self, &vector);
    ResourceRef* handle = bind_handle_of(self);
    RenderViewport* viewport = handle != nullptr ? rnd_system.findViewport(*handle) : nullptr;
    CameraView* view = RenderSystem::lastCameraView(viewport);
    if (view == nullptr) {
        return 0;
    }
    Vector3 screen = {};
    bind_read_vector3(vector, &screen);
    Vector3 world = {};
    RenderSystem::screenToWorld(view, &world, screen);
    const Vector3 result = {world.x * 0.1f, world.y * -0.1f, world.z * 0.1f};
    return bind_result(bind_new_vector3(info, result));
}

} // namespace

void bind_camera_natives(JavaMachine* machine) {
    machine->addNative("LCamera;", "create", "(LResourceRef;LViewport;IFFFFFI)V", camera_create);
    machine->addNative("LCamera;", "destroy", "()V", camera_destroy);
    machine->addNative("LCamera;", "getLoadDetail", "()F", camera_get_load_detail);
}

void bind_viewport_natives(JavaMachine* machine) {
    machine->addNative("LViewport;", "create", "(IFFFF)V", viewport_create);
    machine->addNative("LViewport;", "destroy", "()V", viewport_destroy);
    machine->addNative("LViewport;", "activate", "(I)V", viewport_activate);
    machine->addNative("LViewport;", "deactivate", "()V", viewport_deactivate);
    machine->addNative("LViewport;", "getAspect", "()F", viewport_get_aspect);
    machine->addNative("LViewport;", "getWidth", "()F", viewport_get_width);
    machine->addNative("LViewport;", "getHeight", "()F", viewport_get_height);
    machine->addNative("LViewport;", "unproject", "(LVector3;)LVector3;", viewport_unproject);
}
