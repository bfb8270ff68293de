#pragma once

// A world test with the renderer's mesh and texture entries: object render
// types whose mesh is an empty run-time mesh, and render instances of them.

#include "render/Mesh.h"
#include "render/rnd_resource_services.h"
#include "resources/MeshResource.h"
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceResource.h"
#include "resources/ResourceServices.h"
#include "tests/world/WorldBodyTest.h"

class RenderTypeTest : public WorldBodyTest {
public:
    void SetUp() override {
        WorldBodyTest::SetUp();
        rnd_install_object_services();
    }
    void TearDown() override {
        WorldBodyTest::TearDown();
        rnd_remove_resource_services();
    }

    // A loaded object render type with an empty loaded mesh.
    ObjectTypeResource* objectType() {
        ResourceRef top;
        meshRecord = res_create_mesh(top, nullptr);
        EXPECT_NE(meshRecord, nullptr);
        ResourceRef meshRef;
        meshRef.bind(meshRecord);
        EXPECT_NE(meshRef.acquire(ACQ_SELF, 1.0f, 0.0f, 0.0f), nullptr);
        // A mesh without a file gets its empty mesh object here.
        auto& meshData = static_cast<MeshResource*>(meshRecord)->data;
        if (meshData.mesh == nullptr) {
            meshData.mesh = res_services.createMesh();
        }
        meshRecord->detail = 1.0f;
        auto* type = static_cast<ObjectTypeResource*>(record(UC_TROBJECT));
        type->setLoaded(1);
        type->detail = 1.0f;
        type->data.mesh.bind(meshRecord);
        return type;
    }
    Mesh* mesh() const { return static_cast<MeshResource*>(meshRecord)->data.mesh; }

    Resource* meshRecord = nullptr;
};
