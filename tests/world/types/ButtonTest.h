#pragma once

// A world for the button and inventory item tests: the object-like types'
// world with "Meshes\panel.msh", a panel of the triangles of a box 2 m wide,
// 1 m high and 0.2 m deep (its front face at z = 0.1, each face
// clockwise seen from outside) for "body" lines, and
// the ways the cursor and other objects talk to a control.

#include "physics/RigidBody.h"
#include "platform/Matrix4.h"
#include "platform/Ypr.h"
#include "platform/sys_text.h"
#include "resources/InstanceResource.h"
#include "resources/PhysicsInstanceData.h"
#include "tests/fixtures/convex_meshes.h"
#include "tests/fixtures/mesh_file_writer.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/PhysicsRef.h"
#include "world/RenderRef.h"
#include "world/types/ButtonType.h"

#include <memory>
#include <string>
#include <vector>

// The descriptor of a panel button whose look (the "look" entry, 30) sits
// 0.1 m in front of its body.
constexpr const char* kPanelButton = "body Meshes\\panel.msh 0 0 0\nrender 30 0 0 0.1 0 0 0\n";

class ButtonTest : public WorldTypesTest {
public:
    void SetUp() override {
        WorldTypesTest::SetUp();
        TriangleMesh panel = box_mesh(Vector3{-1.0f, -0.5f, -0.1f}, Vector3{1.0f, 0.5f, 0.1f});
        MeshFileSection section;
        section.positions = panel.vertices;
        // Clockwise seen from outside, as the renderer draws a face: the
        // ray meets each side from its front.
        for (const MeshTriangle& face : panel.faces) {
            section.indices.insert(section.indices.end(),
                                   {face.corners[0], face.corners[2], face.corners[1]});
        }
        MeshFileWriter writer(3);
        writer.section(section);
        writer.end();
        writer.save("Meshes/panel.msh");
    }

    void TearDown() override {
        for (auto& handle : made) {
            if (Resource* record = handle->getResource()) {
                record->unload(1);
            }
        }
        made.clear();
        WorldTypesTest::TearDown();
    }

    // A game object named alias of the game type typeRecord under parent
    // (the world's root when null), made as game code makes one; unloaded at
    // the test's end.
    Resource* named(Resource* typeRecord, const char* alias, Resource* parent = nullptr,
                    const char* params = "0,0,0,0,0,0") {
        ResourceRef under;
        under.bind(parent != nullptr ? parent : res_engine.root());
        ResourceRef type;
        type.bind(typeRecord);
        Resource* object = res_create_game_instance(under, type, params, alias);
        made.push_back(std::make_unique<ResourceRef>());
        made.back()->bind(object);
        return object;
    }

    // A button type read from text.
    ButtonType* buttonType(const std::string& text) {
        return madeType<ButtonType>(world_make_button_type, textArguments(text));
    }
    // A control of type made from params, under parent when given.
    Resource* control(ButtonType* type, const std::string& params, Resource* parent = nullptr) {
        return spawn(holderOf(type), params, parent);
    }

    static RigidBody* bodyOf(ResourceRef& physics) {
        PhysicsInstanceData* data = PhysicsRef::acquireBody(physics);
        return data != nullptr ? data->body.get<RigidBody>() : nullptr;
    }

    // A render instance "r_other" of the "look" entry under parent, bound to
    // out, and the command "render <its id>".
    std::string otherLook(Resource* parent, ResourceRef& out) {
        ResourceRef look;
        look.setId(packageId(30));
        ResourceRef under;
        under.bind(parent);
        EXPECT_EQ(RenderRef::create(out, under, look, "r_other"), 1);
        return "render " + std::to_string(static_cast<int32_t>(out.id()));
    }

    // A GUI event as the cursor sends it ("%d %d"), or a text command.
    static void gui(Resource* target, const std::string& text) {
        ResourceRef handle;
        handle.bind(target);
        world_game.sendTextEvent(handle, nullptr, WORLD_GUI_EVENT, text.c_str(), nullptr);
    }
    static void command(Resource* target, const std::string& text) {
        ResourceRef handle;
        handle.bind(target);
        world_game.sendTextEvent(handle, nullptr, 16, text.c_str(), nullptr);
    }
    // getInfo of the object with an out handle, whose target lands in out.
    static int32_t infoInto(Resource* target, int code, ResourceRef& out) {
        ResourceRef handle;
        handle.bind(target);
        int32_t token = sys_token_of(&out, TOKEN_RESOURCE);
        int32_t answer = world_game.getInfo(handle, code, token);
        sys_token_drop(&out);
        return answer;
    }

private:
    std::vector<std::unique_ptr<ResourceRef>> made;
};
