#pragma once

// A world with camera objects: physics, the renderer's object entries, the
// test Config object (its camera settings), the world's camera-type parent,
// cameras made by the camera type from a parameter text, and a stand-in
// controller answering axis queries from a table.

#include "physics/RigidBody.h"
#include "platform/sys_token.h"
#include "resources/CameraTypeResource.h"
#include "resources/PhysicsInstanceData.h"
#include "script/runtime/vm_fields.h"
#include "tests/world/RenderTypeTest.h"
#include "tests/world/types/AxisStandIn.h"
#include "world/GameWorld.h"
#include "world/types/CameraInstance.h"
#include "world/types/CameraType.h"

#include <map>

class CameraTest : public RenderTypeTest {
public:
    void SetUp() override {
        RenderTypeTest::SetUp();
        Resource* config = object(typeWith(nullptr));
        configObject = world_new_script_object(scripts(), "Config");
        data(config).scriptObject = configObject;
        world_game.config.bind(config);
        world_camera_type_parent.bind(record(UC_TROBJECT));
    }
    void TearDown() override {
        for (Resource* made : cameras) {
            if (GameType* type =
                    static_cast<GameTypeResource*>(cameraTypeRecord)->data.nativeType) {
                if (data(made).nativeInstance != nullptr) {
                    type->destroyInstance(data(made).nativeInstance, 0);
                    data(made).nativeInstance = nullptr;
                }
            }
        }
        world_game.config.release();
        world_camera_type_parent.release();
        RenderTypeTest::TearDown();
    }
    // The camera type of the current Config values (made once; its game
    // type record owns it).
    CameraType* type() {
        if (cameraType == nullptr) {
            cameraType = static_cast<CameraType*>(world_make_camera_type("", nullptr));
            cameraTypeRecord = typeWith(cameraType);
        }
        return cameraType;
    }
    // A camera object under the owner (its world-tree root) made from params.
    Resource* makeCamera(const char* params) {
        type();
        Resource* made = record(UC_IGAME, owner);
        auto* game = static_cast<GameInstanceResource*>(made);
        game->markLoaded();
        game->data.gameType.bind(cameraTypeRecord);
        ResourceRef self;
        self.bind(made);
        game->data.nativeInstance = cameraType->createInstance(self, params);
        cameras.push_back(made);
        return made;
    }
    static CameraInstance* camera(Resource* made) {
        return static_cast<CameraInstance*>(data(made).nativeInstance);
    }
    static RigidBody* body(Resource* made) { return CameraType::bodyOf(camera(made)); }
    void command(Resource* made, const char* text) {
        world_game.sendTextEvent(ref(made), nullptr, 16, text, nullptr);
    }

    Instance* configObject = nullptr;
    CameraType* cameraType = nullptr;
    Resource* cameraTypeRecord = nullptr;
    std::vector<Resource*> cameras;
};
