#pragma once

#include "platform/TrackedPtr.h"
#include "resources/ResourceRef.h"
#include "world/GameType.h"

class CameraInstance;
class CameraTypeData;
class Resource;
class RigidBody;

// The native half of the camera object type (row "camera"): a small sphere
// body in the physics world carries the view instance "r_camera"; forces
// pull it toward a follow point, torques turn it toward a look point, and in
// free flight a controller's axes push and turn it. Text commands (event 16)
// steer it. Game thread only.
class CameraType : public GameType {
public:
    // The settings are the Config's at the factory's run.
    CameraType();
    // Destroys the definition and releases the camera mesh.
    ~CameraType() override;

    // The body definition (mass 0.05, sphere of radius 0.15), kept by the
    // type, and the camera mesh when "camera_render" is not 0.
    void load() override;
    void unload() override;
    // Parameter text "%f,%f,%f,%f,%f,%f,%d,%f,%f,%f,%f": position, yaw,
    // pitch, roll, creation flags (1 mark, 2 listener, 4 automatic angle of
    // view, 8 circling, 0x10 solid body), lod amplitude, lod bias, near, far.
    NativeInstance* createInstance(ResourceRef& object, const char* params) override;
    // Queues body, view, camera render type and mesh instance for
    // destruction and frees the record. 1.
    int destroyInstance(NativeInstance* record, int mode) override;
    // Pack "ffffff": the body is placed there at rest, its root put to sleep.
    void reCreate(NativeInstance* record, ArgPack* pack) override;
    // Moves the view instance along with the object.
    void setParent(NativeInstance* record, ResourceRef& newParent) override;
    void control(NativeInstance* record, float dt) override;
    void drive(NativeInstance* record, float dt) override;
    void animate(NativeInstance* record, float dt) override;
    void handleEvent(NativeInstance* record, ResourceRef* sender, uint32_t code,
                     int32_t argument) override;
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override;

    // The body of the camera's physics instance, or null when it is gone.
    static RigidBody* bodyOf(CameraInstance* camera);
    // The data of the camera's own camera render type, or null.
    static CameraTypeData* viewData(CameraInstance* camera);

    // The drive steps that need the body: levelling, steering, braking,
    // aiming and following.
    void driveBody(CameraInstance* camera, RigidBody* body);

    int loaded = 0;
    TrackedPtr definition;
    ResourceRef cameraMesh;
    float aov = 0.0f;
    float torqueGain = 0.0f;
    float forceGain = 0.0f;
    float damping = 0.0f;
    // Stored negated.
    float perpDamping = 0.0f;
    float maxForce = 1.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

// The factory of the row "camera".
GameType* world_make_camera_type(const char* parameters, Resource* gameType);
