// Roads bound to the elements of the ground's traffic manager, the light
// posts of a light crossing, and what a road does once its element is gone.
#include "tests/world/types/CityTest.h"
#include "world/WorldTraffic.h"
#include "world/types/RoadType.h"
#include "world/types/TrlightType.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class Road : public CityTest {
public:
    Resource* road(const std::string& reference, Resource* parent) {
        return cityObject(CITY_ROAD, reference, parent);
    }
    static RoadInstance* roadRecord(Resource* object) { return recordOf<RoadInstance>(object); }
    std::vector<std::string> callsLike(const std::string& start) const {
        std::vector<std::string> out;
        for (const std::string& call : traffic_log.calls) {
            if (call.compare(0, start.size(), start) == 0) {
                out.push_back(call);
            }
        }
        return out;
    }
};

TEST_F(Road, LoadNamesTheLightPostTypeAndTheWorldsRoadType) {
    auto* type = static_cast<RoadType*>(typeOfEntry(CITY_ROAD));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->trafficLight.id(), res_engine.idInPackage("obstacles\\common.rpk", 148));
    EXPECT_EQ(world_road_type_id, packageId(CITY_ROAD));
    EXPECT_EQ(type->loadCount, 1);
}

TEST_F(Road, ARoadWithoutTrafficStaysUnboundAndPlacesNoLights) {
    cityGround(false);
    Resource* object = road("3;7,0", ground);
    EXPECT_EQ(roadRecord(object)->element.target(), nullptr);
    EXPECT_EQ(object->flags & RIF_UPDATEABLE, 0u);
    EXPECT_EQ(child_named(object, "trlight"), nullptr);
    EXPECT_TRUE(traffic_log.calls.empty());
    // Nor does one without a world tree root.
    Resource* loose = road("3;7,0", nullptr);
    EXPECT_EQ(roadRecord(loose)->element.target(), nullptr);
}

TEST_F(Road, ABoundRoadUpdatesAndDetachesItsElementOnce) {
    cityGround(true);
    Resource* object = road("1;7,4", ground);
    EXPECT_EQ(callsLike("attachObject"), std::vector<std::string>{"attachObject 1;7,4"});
    ASSERT_EQ(traffic_log.elements.size(), 1u);
    EXPECT_EQ(roadRecord(object)->element.target(), traffic_log.elements[0]);
    EXPECT_NE(object->flags & RIF_UPDATEABLE, 0u);
    EXPECT_EQ(child_named(object, "trlight"), nullptr);

    GameType* type = typeOfEntry(CITY_ROAD);
    type->update(roadRecord(object), 1.0f);
    EXPECT_EQ(callsLike("element.update").size(), 1u);
    object->unload(1);
    EXPECT_EQ(callsLike("detach").size(), 1u);

    // A reference of another network binds nothing.
    Resource* stranger = road("1;8,4", ground);
    EXPECT_EQ(roadRecord(stranger)->element.target(), nullptr);
    EXPECT_EQ(stranger->flags & RIF_UPDATEABLE, 0u);
}

TEST_F(Road, ALightCrossingPlacesOnePostPerLampOfKindOne) {
    cityGround(true);
    Resource* object = road("3;7,2", ground);
    ASSERT_EQ(traffic_log.elements.size(), 1u);
    RecordingElement* crossing = traffic_log.elements[0];
    ASSERT_EQ(children_named(object, "trlight"), 2);
    std::vector<TrlightInstance*> posts;
    for (Resource* child = object->firstChild(); child != nullptr; child = child->nextSibling()) {
        if (child->alias != nullptr && std::string(child->alias) == "trlight") {
            posts.push_back(recordOf<TrlightInstance>(child));
        }
    }
    ASSERT_EQ(posts.size(), 2u);
    for (size_t i = 0; i < posts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(posts[i]->crossing.target(), crossing);
        EXPECT_EQ(posts[i]->lamp, static_cast<int>(i));
    }
    // Lamp 0 at (0, 0.5, 0) looks along +z: the post 0.3 further and 5.5
    // up (its body 2 m above that), yaw 0; lamp 1 at (10, 0.5, 0) looks
    // along +x: yaw pi/2.
    RigidBody* post = bodyOf(posts[0]->physics);
    ASSERT_NE(post, nullptr);
    EXPECT_NEAR(post->state().position.x, 0.0f, 1e-5f);
    EXPECT_NEAR(post->state().position.y, 8.0f, 1e-5f);
    EXPECT_NEAR(post->state().position.z, 0.3f, 1e-5f);
    RigidBody* second = bodyOf(posts[1]->physics);
    ASSERT_NE(second, nullptr);
    EXPECT_NEAR(second->state().position.x, 10.3f, 1e-5f);
    // Yaw pi/2 (printed as 1.57) turns the post's z axis onto x.
    EXPECT_NEAR(second->state().rotation.m[0][2], std::sin(1.57f), 1e-4f);
}

} // namespace

namespace {

// A road moved with its posts from under its ground outlives the ground's
// manager and its elements: it and its posts then reach no element.
TEST_F(Road, ARoadMovedAwayOutlivesItsElementSafely) {
    cityGround(true);
    Resource* object = road("3;7,2", ground);
    ASSERT_EQ(children_named(object, "trlight"), 2);
    ResourceRef moved;
    moved.bind(object);
    ResourceRef elsewhere;
    elsewhere.bind(res_engine.root());
    ASSERT_EQ(moved.setParent(elsewhere), 1);
    ASSERT_NE(object->parentRecord(), ground);
    ground->unload(1);
    EXPECT_EQ(traffic_log.trafficDeleted, 1);
    EXPECT_EQ(roadRecord(object)->element.target(), nullptr);

    traffic_log.calls.clear();
    GameType* type = typeOfEntry(CITY_ROAD);
    type->update(roadRecord(object), 1.0f);
    Resource* post = child_named(object, "trlight");
    ASSERT_NE(post, nullptr);
    auto* light = recordOf<TrlightInstance>(post);
    EXPECT_EQ(light->crossing.target(), nullptr);
    int shown = light->shown;
    static_cast<GameTypeResource*>(data(post).gameType.getResource())
        ->data.nativeType->update(light, 1.0f);
    EXPECT_EQ(light->shown, shown);
    object->unload(1);
    EXPECT_TRUE(traffic_log.calls.empty());
}

} // namespace
