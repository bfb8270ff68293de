/*
 * Checks what GameRef asks of a world object: position, orientation, re-creation and network name.
 * The object's PlacedType answers the queries by writing through the token it is handed, and
 * records what reCreate passes on. A position can fall back on the record's bound, while an
 * orientation needs a live body.
 */
#include "platform/ArgPack.h"
#include "platform/Ypr.h"
#include "platform/sys_token.h"
#include "resources/GameInstanceResource.h"
#include "tests/world/WorldBodyTest.h"
#include "world/GameRef.h"

#include <cmath>

namespace {

// A stand-in native type: getInfo 2 writes its table's position through the
// argument's token and answers its table's value; getInfo 1 sets the
// argument's handle to its physics instance; reCreate keeps the pack.
class PlacedType : public RecordingType {
public:
    int32_t getInfo(NativeInstance* record, int code, int32_t argument) override {
        // The base class supplies the answer from its table. With an answer of 0 the position is
        // not written, which lets a test reach the fallback.
        int32_t answer = RecordingType::getInfo(record, code, argument);
        if (code == 2 && answer != 0) {
            if (auto* out = static_cast<Vector3*>(sys_token_get(argument, TOKEN_VECTOR))) {
                *out = position;
            }
        }
        if (code == 1) {
            if (auto* out = static_cast<ResourceRef*>(sys_token_get(argument, TOKEN_RESOURCE))) {
                out->bind(physics);
            }
        }
        return answer;
    }
    void reCreate(NativeInstance* record, ArgPack* pack) override {
        recreated = record;
        recreatedWith = pack;
    }

    Vector3 position = {};
    Resource* physics = nullptr;
    NativeInstance* recreated = nullptr;
    ArgPack* recreatedWith = nullptr;
};

class GameRefObject : public WorldBodyTest {
public:
    void SetUp() override {
        WorldBodyTest::SetUp();
        type = new PlacedType;
        game = object(typeWith(type));
    }

    PlacedType* type = nullptr;
    Resource* game = nullptr;
};

TEST_F(GameRefObject, PositionsComeFromTheObjectElseFromItsBound) {
    // The nines make sure that a value left untouched cannot pass for a result.
    Vector3 out = {9, 9, 9};
    int tokens = sys_token_count();
    static_cast<GameInstanceResource*>(game)->bound.center = {4, 5, 6};
    // The fallback answers 1, while a type's own nonzero answer is passed on as it is, like the 7
    // below.
    EXPECT_EQ(GameRef::getPos(ref(game), out), 1); // the type answers 0
    EXPECT_EQ(out.x, 4.0f);
    EXPECT_EQ(out.z, 6.0f);
    type->answers[2] = 7;
    type->position = {1, 2, 3};
    EXPECT_EQ(GameRef::getPos(ref(game), out), 7);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.y, 2.0f);
    EXPECT_EQ(sys_token_count(), tokens); // the query's token is dropped
    ResourceRef empty;
    EXPECT_EQ(GameRef::getPos(empty, out), 0);
    EXPECT_EQ(GameRef::getPos(ref(owner), out), 1); // a bare game record: its bound
}

TEST_F(GameRefObject, OrientationIsTheBodysAndAGoneBodyQueuesItsInstance) {
    Ypr angles = {0.3f, 0.0f, 0.0f};
    Matrix3 r;
    r.setFromYpr(angles);
    RigidBody* body = nullptr;
    type->physics = placedBody({0, 0, 0}, r, &body);
    Ypr out = {};
    EXPECT_EQ(GameRef::getOri(ref(game), out), 1);
    // The yaw goes into a matrix, through the body and back to angles, hence the tolerance.
    EXPECT_NEAR(out.yaw, 0.3f, 1e-5f);
    EXPECT_NEAR(out.pitch, 0.0f, 1e-5f);
    phys_world->destroyBody(body);
    // The physics instance is still bound but its body is gone: the query answers 0 and puts one
    // deletion in the queue. Without a physics instance it answers 0 too.
    EXPECT_EQ(GameRef::getOri(ref(game), out), 0);
    EXPECT_EQ(world_game.deleteCount, 1);
    type->physics = nullptr;
    EXPECT_EQ(GameRef::getOri(ref(game), out), 0);
}

TEST_F(GameRefObject, ReCreateReachesTheNativeTypeWithThePack) {
    ArgPack pack;
    EXPECT_EQ(GameRef::reCreate(ref(game), &pack), 1);
    // The type gets the object's native record and the caller's own pack, not a copy.
    EXPECT_EQ(type->recreated, data(game).nativeInstance);
    EXPECT_EQ(type->recreatedWith, &pack);
    ResourceRef empty;
    EXPECT_EQ(GameRef::reCreate(empty, &pack), 0);
}

TEST_F(GameRefObject, AnObjectWithoutANodeHasNoNetworkName) {
    // The fives show that the name is overwritten even on failure, with user 0 and local id -1.
    int32_t name[2] = {5, 5};
    EXPECT_EQ(GameRef::getNetworkId(ref(game), name), 0);
    EXPECT_EQ(name[0], 0);
    EXPECT_EQ(name[1], -1);
}

} // namespace
