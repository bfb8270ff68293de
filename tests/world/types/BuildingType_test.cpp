// Buildings: their own texture in a private copy of their look's render
// type, the shared type left alone.
#include "resources/ObjectTypeResource.h"
#include "resources/RenderInstanceData.h"
#include "tests/world/types/CityTest.h"
#include "world/RenderRef.h"
#include "world/types/BuildingType.h"

#include <string>

namespace {

// Buildings are made from parameter text, and the tests compare by id which render type and
// textures their looks end up with. look() goes from the building's record to its render data,
// whose renderType names either the shared house type or a copy.
class Building : public CityTest {
public:
    RenderInstanceData* look(Resource* building) {
        return RenderRef::acquireData(recordOf<ObjectInstance>(building)->render);
    }
};

TEST_F(Building, NoTextureOrOneThatDoesNotResolveKeepsTheSharedType) {
    // The seventh number is the texture: here it is absent, zero, or an id that resolves to
    // nothing.
    for (const char* params : {"0,0,0,0,0,0", "0,0,0,0,0,0,0", "0,0,0,0,0,0,0x7777"}) {
        SCOPED_TRACE(params);
        Resource* building = cityObject(CITY_BUILDING, params, nullptr);
        ASSERT_NE(look(building), nullptr);
        EXPECT_EQ(look(building)->renderType.id(), packageId(CITY_HOUSE));
    }
}

TEST_F(Building, ATextureGivesTheBuildingAPrivateCopyWithItAsTheFirstTexture) {
    Resource* plain = cityObject(CITY_BUILDING, "0,0,0,0,0,0,0", nullptr);
    Resource* painted = cityObject(CITY_BUILDING, "10,0,0,0,0,0,0x1c2", nullptr);
    Resource* other = cityObject(CITY_BUILDING, "20,0,0,0,0,0,0x1c2", nullptr);
    uint32_t copy = look(painted)->renderType.id();
    EXPECT_GE(copy, 0xFFFF0000u);
    // Both use texture 0x1c2, yet each building gets its own copy.
    EXPECT_NE(look(other)->renderType.id(), copy);
    ObjectTypeData* own = res_acquire_object_type(look(painted)->renderType, 0, 0.0f);
    ASSERT_NE(own, nullptr);
    // Still two textures: the paint replaces the wall in slot 0, and the roof stays in slot 1.
    ASSERT_EQ(own->textureCount, 2);
    EXPECT_EQ(own->textures[0].id(), packageId(CITY_PAINT));
    EXPECT_EQ(own->textures[1].id(), packageId(CITY_ROOF));
    // The shared type and the plain building keep the wall.
    EXPECT_EQ(look(plain)->renderType.id(), packageId(CITY_HOUSE));
    // Read after both copies were made, so a texture written into the shared type would show up
    // here.
    ObjectTypeData* shared = res_acquire_object_type(look(plain)->renderType, 0, 0.0f);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->textures[0].id(), packageId(CITY_WALL));
}

} // namespace
