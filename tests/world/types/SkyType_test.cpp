// The skydome and the sun: their render types and how they stand.
#include "platform/Matrix4.h"
#include "resources/RefNode.h"
#include "resources/RenderInstanceData.h"
#include "tests/world/types/WorldTypesTest.h"
#include "world/RenderRef.h"
#include "world/types/SkyType.h"

#include <string>

namespace {

class SkyObject : public WorldTypesTest {};

// The parameter is the render type's id inside the package of the type's holder, so "30" must come
// out as packageId(30). With "0" the sun takes the shared "system.rpk" entry instead.
struct SkyRow {
    GameType* (*factory)(const char*, Resource*);
    const char* parameter;
    const char* alias;
    bool fallback; // "system.rpk" 11 instead of the package's id 30
};

TEST_F(SkyObject, EachTypeShowsItsRenderTypeUnattachedAtThePose) {
    const SkyRow rows[] = {
        {world_make_skydome_type, "30", "r_skydome", false},
        {world_make_sun_type, "30", "r_sun", false},
        {world_make_sun_type, "0", "r_sun", true},
    };
    for (const SkyRow& row : rows) {
        SCOPED_TRACE(std::string(row.alias) + " " + row.parameter);
        // Every row reuses the single "holder" entry: holderOf puts the new type in place of the
        // last one, and the earlier types live on until TearDown. The checks therefore have to
        // finish with one row's type before the next is made.
        auto* type = madeType<SkyType>(row.factory, row.parameter);
        uint32_t expected = row.fallback ? res_engine.idInPackage("system.rpk", 11) : packageId(30);
        EXPECT_EQ(type->renderType.id(), expected);
        Resource* object = spawn(holderOf(type), "1,2,3,0,0,0");
        EXPECT_EQ(type->loaded, 1);
        auto* record = recordOf<SkyInstance>(object);
        ASSERT_EQ(record->render.getResource(), child_named(object, row.alias));
        EXPECT_EQ(static_cast<RenderInstanceData*>(record->render.acquire(ACQ_SELF, 1, 0, 0))
                      ->renderType.id(),
                  expected);
        ResourceRef attached;
        // Bone matrices are in units ten times finer than the world's, so the position 1,2,3 reads
        // back as 10,20,30. The zero id means that no body carries the bone.
        Matrix4 bone = bone_of(record->render, attached);
        EXPECT_EQ(attached.id(), 0u);
        EXPECT_FLOAT_EQ(bone.m[3][0], 10.0f);
        EXPECT_FLOAT_EQ(bone.m[3][1], 20.0f);
        EXPECT_FLOAT_EQ(bone.m[3][2], 30.0f);
        EXPECT_EQ(data(object).eventMask, 0u);
        type->unload();
        EXPECT_EQ(type->loaded, 0);
    }
}

TEST_F(SkyObject, ASkydomeWithoutParametersStandsAtTheOriginUnturned) {
    auto* type = madeType<SkyType>(world_make_skydome_type, "30");
    Resource* object = spawn(holderOf(type), "");
    auto* record = recordOf<SkyInstance>(object);
    ResourceRef attached;
    Matrix4 bone = bone_of(record->render, attached);
    // An empty creation text must give the identity: ones on the diagonal, and zeros elsewhere,
    // including the translation row.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(bone.m[r][c], r == c ? 1.0f : 0.0f);
        }
    }
}

TEST_F(SkyObject, DestroyingASkyTakesItsLookAndIgnoresEvents) {
    auto* type = madeType<SkyType>(world_make_sun_type, "0");
    Resource* object = spawn(holderOf(type), "0,0,0,0,0,0");
    auto* record = recordOf<SkyInstance>(object);
    ResourceRef target;
    target.bind(object);
    world_game.sendTextEvent(target, nullptr, 16, "status 2", nullptr);
    ResourceRef look;
    // The handle is copied before destroyInstance ends the record that holds the original, so the
    // look can still be compared afterwards.
    look.assign(record->render);
    EXPECT_EQ(type->destroyInstance(record, 0), 1);
    // destroyInstance was called directly here, so the object has to forget its record by hand;
    // otherwise the unload in TearDown would find the ended one.
    data(object).nativeInstance = nullptr;
    ASSERT_FALSE(world_game.deleteQueue.isEmpty());
    // The look is not deleted on the spot but put on the world's delete queue, where it must be
    // the first entry.
    EXPECT_EQ(static_cast<RefNode*>(world_game.deleteQueue.first())->ref.getResource(),
              look.getResource());
}

} // namespace
