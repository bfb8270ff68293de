// The particle, shell, smoke and splash types: their pieces, looks and ends.
#include "physics/BodyDefinition.h"
#include "physics/BodyState.h"
#include "physics/CollisionShape.h"
#include "platform/Matrix4.h"
#include "resources/PhysicsInstanceData.h"
#include "resources/RenderInstanceData.h"
#include "resources/res_types.h"
#include "tests/world/types/SpawnTest.h"
#include "world/RenderRef.h"
#include "world/types/EffectTypes.h"
#include "world/world_timers.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Entry numbers of the effect types, which effect() turns into package ids.
constexpr uint32_t kSplash = 430;
constexpr uint32_t kParticle = 431;
constexpr uint32_t kShell = 432;
constexpr uint32_t kSmoke = 433;

// Spawns effects under the engine's root and looks up what they leave in the world: their timers
// and the records attached to their looks.
class EffectTypesTest : public SpawnTest {
public:
    void SetUp() override {
        SpawnTest::SetUp();
        // A fixed seed makes std::rand give the same sequence on each run. Spins, sizes and
        // lifetimes are still checked as ranges, so the tests don't depend on the exact numbers
        // drawn.
        std::srand(43);
    }
    // Takes the header that ParticleSpawn and EffectSpawn both carry, so a block of either kind
    // can be given to any effect type. typeOfEntry comes first, its result unused, so that the
    // type is in place before an object of it is spawned.
    Resource* effect(uint32_t low, SpawnHeader& block) {
        typeOfEntry(low);
        return spawnFrom(entry(packageId(low)), block, res_engine.root());
    }
    // The one timer of object: its due time and code.
    const TimerNode* timerOf(Resource* object) const {
        // Walks the world's own timer list and returns the first node whose handle resolves to
        // object. The node stays in that list, so the pointer is good only as long as the timer
        // is.
        for (T_ListNode* node = world_game.timerList.first(); node != nullptr;
             node = node->next()) {
            auto* timer = static_cast<TimerNode*>(node);
            if (timer->ref.getResource() == object) {
                return timer;
            }
        }
        return nullptr;
    }
    // The record attached at the look's "bone00", or null.
    static Resource* attachedTo(ResourceRef& look) {
        ResourceRef attached;
        // The null last argument leaves the matrix out, as only the attached record is wanted.
        RenderRef::getBoneMatrix(look, RenderRef::getBoneId(look, "bone00"), &attached, nullptr);
        return attached.getResource();
    }
};

TEST_F(EffectTypesTest, ParticlesMakeAtMostNinetyNinePiecesThatFlyAndSpin) {
    struct Row {
        int count;
        int pieces;
    };
    // Pieces asked for and pieces made: 250 is cut to 99 and -4 counts as none. An effect without
    // pieces still gets its timer, which ends it like the others.
    static const Row rows[] = {{0, 0}, {3, 3}, {250, 99}, {-4, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.count);
        ParticleSpawn block;
        block.count = row.count;
        block.position.set(1.0f, 2.0f, 3.0f);
        block.velocity.set(0.0f, 4.0f, 0.0f);
        block.impulse.set(0.0f, 0.0f, 1.0f);
        // The clock is set before the spawn because the due time counts from it: 6.0 to 6.5 means
        // a life of 1 to 1.5 seconds.
        phys_world->time = 5.0f;
        Resource* made = effect(kParticle, block.header);
        auto* record = recordOf<ParticleInstance>(made);
        EXPECT_EQ(record->count, row.pieces);
        EXPECT_NE(made->flags & RIF_NOCOLLISION, 0u);
        const TimerNode* timer = timerOf(made);
        ASSERT_NE(timer, nullptr);
        // The low bits are event 2, the one event that the mask checked below lets through.
        EXPECT_EQ(timer->code, 0x80000002u);
        EXPECT_GE(timer->due, 6.0f);
        EXPECT_LE(timer->due, 6.5f);
        EXPECT_EQ(data(made).eventMask, 2u);
        for (int i = 0; i < record->count; ++i) {
            RigidBody* body = bodyOf(record->physics[i]);
            ASSERT_NE(body, nullptr);
            BodyDefinition* shared = body->bodyDefinition();
            EXPECT_EQ(shared->flags & (BD_EFFECT | BD_SIMPLE), BD_EFFECT | BD_SIMPLE);
            EXPECT_EQ(shared->flags & BD_AUTODELETE, 0u);
            EXPECT_FLOAT_EQ(shared->inverseMass, 10.0f);
            EXPECT_FLOAT_EQ(shared->collisionShape()->radius, 0.05f);
            EXPECT_FLOAT_EQ(shared->linearDamping, -0.06f);
            EXPECT_FLOAT_EQ(body->state().position.z, 3.0f);
            const Vector3& spin = body->state().angularVelocity;
            for (float w : {spin.x, spin.y, spin.z}) {
                EXPECT_LE(std::fabs(w), 7.5f);
            }
            // The impulse plus an offset of length 0.7 on 0.1 kg.
            Vector3 offset = body->state().velocity;
            // These steps undo the launch, velocity = block velocity + (impulse + offset) * 10, to
            // get the offset back. With the offset (0.7, 0, 0) a piece starts at (7, 4, 10);
            // taking off (0, 4, 0), scaling by 0.1 and taking off (0, 0, 1) leaves (0.7, 0, 0), of
            // length 0.7 in whatever direction it was drawn.
            offset.addScaled(block.velocity, -1.0f);
            offset.scale(0.1f);
            offset.addScaled(block.impulse, -1.0f);
            EXPECT_NEAR(offset.length(), 0.7f, 1e-4f);
            EXPECT_STREQ(record->render[i].getResource()->alias, "r_particle");
            // The body is attached to the look's bone, which ties each look to the piece with the
            // same index.
            EXPECT_EQ(attachedTo(record->render[i]), record->physics[i].getResource());
        }
        // Its timer's event 2 ends it, pieces and all.
        ResourceRef first;
        // The test needs a handle of its own, since the record and its handles go with the effect.
        // In the rows without pieces it stays empty.
        if (record->count > 0) {
            first.assign(record->physics[0]);
        }
        world_game.sendEvent(ref(made), nullptr, 2, 0, nullptr);
        // The event queues the deletions, and the flush carries them out; the handle is checked
        // after that.
        world_game.flushQueues();
        EXPECT_EQ(first.getResource(), nullptr);
    }
}

TEST_F(EffectTypesTest, DestroyingALiveEffectDestroysEveryPiece) {
    ParticleSpawn block;
    block.count = 5;
    Resource* made = effect(kParticle, block.header);
    auto* record = recordOf<ParticleInstance>(made);
    std::vector<std::unique_ptr<ResourceRef>> pieces;
    for (int i = 0; i < record->count; ++i) {
        for (ResourceRef* piece : {&record->physics[i], &record->render[i]}) {
            // Five pieces give ten handles, a body and a look for each. They are held through
            // pointers, so they stay at their addresses while the vector grows.
            pieces.push_back(std::make_unique<ResourceRef>());
            pieces.back()->assign(*piece);
            ASSERT_NE(pieces.back()->getResource(), nullptr);
        }
    }
    // The object lets go of its record before the type destroys it, so that nothing reaches the
    // dead record through the object later. The local pointer still names it for the call.
    data(made).nativeInstance = nullptr;
    static_cast<ParticleType*>(typeOfEntry(kParticle))->destroyInstance(record, 0);
    world_game.flushQueues();
    for (auto& piece : pieces) {
        EXPECT_EQ(piece->getResource(), nullptr);
    }
}

TEST_F(EffectTypesTest, AShellIsOneSmallPieceForHalfASecond) {
    ParticleSpawn block;
    block.impulse.set(0.0f, 0.1f, 0.0f);
    Resource* made = effect(kShell, block.header);
    auto* record = recordOf<ShellInstance>(made);
    RigidBody* body = bodyOf(record->physics);
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->bodyDefinition()->inverseMass, 20.0f);
    // Impulse times inverse mass: 0.1 * 20 = 2. Unlike a particle, a shell gets no random offset
    // that would change this.
    EXPECT_NEAR(body->state().velocity.y, 2.0f, 1e-4f);
    EXPECT_STREQ(record->render.getResource()->alias, "r_shell");
    EXPECT_EQ(attachedTo(record->render), record->physics.getResource());
    const TimerNode* timer = timerOf(made);
    ASSERT_NE(timer, nullptr);
    // The clock has not been moved in this test, so the due time is the lifetime itself.
    EXPECT_FLOAT_EQ(timer->due, 0.5f);
    EXPECT_EQ(timer->code, 0x80000002u);
}

TEST_F(EffectTypesTest, SmokeIsOneBuoyantPuffInTheBlocksColour) {
    ParticleSpawn block;
    block.colour = 0x80402010u;
    // The count is there to be ignored: smoke makes one piece whatever the block asks for.
    block.count = 40;
    Resource* made = effect(kSmoke, block.header);
    auto* record = recordOf<ParticleInstance>(made);
    EXPECT_EQ(record->count, 1);
    EXPECT_NE(made->flags & RIF_NOCOLLISION, 0u);
    RigidBody* body = bodyOf(record->physics[0]);
    ASSERT_NE(body, nullptr);
    BodyDefinition* shared = body->bodyDefinition();
    EXPECT_NEAR(1.0f / shared->inverseMass, 0.55f, 1e-5f);
    EXPECT_FLOAT_EQ(shared->collisionShape()->radius, 0.5f);
    // Compared as a whole mask, so that all four flags have to be set and not just one of them.
    unsigned flags = BD_EFFECT | BD_SIMPLE | BD_LINEAR | BD_BUOYANT;
    EXPECT_EQ(shared->flags & flags, flags);
    EXPECT_FLOAT_EQ(shared->linearDamping, -0.44f);
    EXPECT_EQ(PhysicsRef::acquireBody(record->physics[0])->mode, PHYS_POSE_POSITION);
    for (float w : {body->state().angularVelocity.x, body->state().angularVelocity.y}) {
        EXPECT_LE(std::fabs(w), 2.5f);
    }
    RenderInstanceData* look = RenderRef::acquireData(record->render[0]);
    ASSERT_NE(look, nullptr);
    EXPECT_STREQ(record->render[0].getResource()->alias, "r_smoke");
    // Compared as unsigned, because 0x80402010 has its top bit set and would be negative as a
    // signed number.
    EXPECT_EQ(static_cast<uint32_t>(look->colour), 0x80402010u);
    // Scale and angle are drawn at random; the angle stays within half a turn, 3.1416 radians.
    EXPECT_GE(look->renderScale, 0.0f);
    EXPECT_LE(look->renderScale, 2.0f);
    EXPECT_LE(look->rotationAngle, 3.1416f);
    const TimerNode* timer = timerOf(made);
    ASSERT_NE(timer, nullptr);
    EXPECT_GE(timer->due, 2.0f);
    EXPECT_LE(timer->due, 3.5f);
    ResourceRef handle;
    handle.bind(made);
    EXPECT_EQ(world_game.getInfo(handle, 9, 0), 1);
    EXPECT_EQ(world_game.getInfo(handle, 8, 0), 0);
}

TEST_F(EffectTypesTest, ASplashStandsUnattachedAtTheBlocksPoseForAQuarterSecond) {
    EffectSpawn block;
    block.position.set(1.0f, 0.0f, -2.0f);
    // Four entries make a quarter turn about y: the x row becomes (0, 0, 1) and the z row (-1, 0,
    // 0). The y row keeps the block's default.
    block.rotation.m[0][0] = 0.0f;
    block.rotation.m[0][2] = 1.0f;
    block.rotation.m[2][2] = 0.0f;
    block.rotation.m[2][0] = -1.0f;
    Resource* made = effect(kSplash, block.header);
    auto* record = recordOf<SplashInstance>(made);
    ASSERT_NE(record->render.getResource(), nullptr);
    EXPECT_STREQ(record->render.getResource()->alias, "r_splash");
    Matrix4 bone = {};
    ResourceRef attached;
    RenderRef::getBoneMatrix(record->render, RenderRef::getBoneId(record->render, "bone00"),
                             &attached, &bone);
    // With no body attached, nothing moves the bone, and the splash stays at the pose it was
    // given.
    EXPECT_EQ(attached.getResource(), nullptr);
    // Positions are scaled by ten for the renderer: 1 becomes 10 and -2 becomes -20.
    EXPECT_FLOAT_EQ(bone.m[3][0], 10.0f);
    EXPECT_FLOAT_EQ(bone.m[3][2], -20.0f);
    Matrix3 rotation;
    // The bone's matrix is turned back into a physics rotation before comparing, so both sides
    // follow the same convention.
    rotation.setFromRenderMatrix(bone);
    EXPECT_LT(rotation.distanceSq(block.rotation), 1e-10f);
    EXPECT_FLOAT_EQ(RenderRef::acquireData(record->render)->renderScale, 1.0f);
    const TimerNode* timer = timerOf(made);
    ASSERT_NE(timer, nullptr);
    EXPECT_FLOAT_EQ(timer->due, 0.25f);
    // The low bits are 0x80, event 128: the same event that the mask admits and that is sent by
    // hand below.
    EXPECT_EQ(timer->code, 0x80000080u);
    EXPECT_EQ(data(made).eventMask, 0x80u);
    int queued = world_game.deleteCount;
    world_game.sendEvent(ref(made), nullptr, 128, 0, nullptr);
    // The deletion is queued at once, so the count rises without a flush.
    EXPECT_EQ(world_game.deleteCount, queued + 1);
}

// A bullet's hit object of the particle type gets an EffectSpawn: it reads
// the pose and nothing past the block (the sanitizer build sees any read).
TEST_F(EffectTypesTest, AParticleFromAnEffectBlockReadsOnlyThatBlock) {
    // On the heap the block ends where its allocation ends, so a sanitizer can catch a read just
    // past it.
    auto block = std::make_unique<EffectSpawn>();
    block->position.set(0.0f, 7.0f, 0.0f);
    Resource* made = effect(kParticle, block->header);
    // An EffectSpawn has no count to offer, and the particle type then makes no pieces.
    EXPECT_EQ(recordOf<ParticleInstance>(made)->count, 0);
    block->position.set(0.0f, 8.0f, 0.0f);
    Resource* smoke = effect(kSmoke, block->header);
    RigidBody* puff = bodyOf(recordOf<ParticleInstance>(smoke)->physics[0]);
    ASSERT_NE(puff, nullptr);
    // Smoke needs no count, so it still makes its puff, at the height of 8 set for this second
    // spawn.
    EXPECT_FLOAT_EQ(puff->state().position.y, 8.0f);
    // Without a colour in the block the puff comes out opaque white.
    EXPECT_EQ(static_cast<uint32_t>(
                  RenderRef::acquireData(recordOf<ParticleInstance>(smoke)->render[0])->colour),
              0xFFFFFFFFu);
}

} // namespace
