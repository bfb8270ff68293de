// Creation blocks as the types read them: the block a text names, of its own
// kind or another, and the defaults of every other text.
#include "platform/sys_token.h"
#include "tests/world/types/SpawnTest.h"
#include "world/types/SpawnBlock.h"

#include <string>

namespace {

class SpawnBlocks : public SpawnTest {};

// Checks a sample of the components: zeros for position and velocity, and an identity rotation.
// Blocks read from a refused text must look like this whatever their kind.
void expect_default_pose(const Vector3& position, const Vector3& velocity,
                         const Matrix3& rotation) {
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    EXPECT_EQ(velocity.z, 0.0f);
    EXPECT_EQ(rotation.m[0][0], 1.0f);
    EXPECT_EQ(rotation.m[1][1], 1.0f);
    EXPECT_EQ(rotation.m[0][1], 0.0f);
}

// Texts that name no live block give the default block of every kind.
TEST_F(SpawnBlocks, TextsThatNameNoLiveBlockGiveTheDefaults) {
    // Once its token is dropped, the number is still well formed but names nothing, which is how a
    // text kept too long would look.
    EffectSpawn stale;
    int staleToken = sys_token_of(&stale, TOKEN_SPAWN);
    sys_token_drop(&stale);
    static const char kText[] = "a text";
    // This token is live but was made as TOKEN_TEXT, so the read has to check the kind of the
    // token and not just that it exists.
    int textToken = sys_token_of(kText, TOKEN_TEXT);
    // Heads of an unknown kind, or of a size their kind does not have.
    EffectSpawn unknown;
    // The 5 is a marker: if the block were read in spite of its head, position.x would be 5 and
    // not the default 0.
    unknown.position.x = 5.0f;
    unknown.header.kind = 99;
    EffectSpawn cut;
    cut.position.x = 5.0f;
    cut.header.size = 8;
    const std::string texts[] = {
        "",
        "0,1,2,0,0,0",
        "@",
        "@0",
        "@x",
        "@" + std::to_string(staleToken),
        "@" + std::to_string(textToken),
        spawn_text(unknown.header),
        spawn_text(cut.header),
    };
    // Each text is read into three fresh blocks, one per kind, so a field left over from an
    // earlier text cannot pass for a default.
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        BulletSpawn bullet;
        world_read_spawn(text.c_str(), bullet);
        expect_default_pose(bullet.position, bullet.velocity, bullet.rotation);
        EXPECT_EQ(bullet.shooter.id(), 0u);
        ParticleSpawn particle;
        world_read_spawn(text.c_str(), particle);
        expect_default_pose(particle.position, particle.velocity, particle.rotation);
        EXPECT_EQ(particle.count, 0);
        EXPECT_EQ(particle.colour, 0xFFFFFFFFu);
        EffectSpawn effect;
        world_read_spawn(text.c_str(), effect);
        expect_default_pose(effect.position, effect.velocity, effect.rotation);
    }
    // The tokens must stay live through the loop, since the last two texts have to fail on the
    // block's head and not on a missing token. They are dropped before the blocks leave the stack.
    sys_token_drop(&unknown);
    sys_token_drop(&cut);
    sys_token_drop(kText);
}

// One kind read as another takes the fields both have and the defaults for
// the rest; handles are copied as handles.
TEST_F(SpawnBlocks, AnotherKindGivesTheSharedFieldsAndDefaultsForTheRest) {
    // Taken before the first spawn_text, so the comparison at the end shows that the reads leave
    // no tokens of their own behind.
    int before = sys_token_count();
    Resource* shooter = record(UC_IGAME);
    BulletSpawn bullet;
    bullet.position.set(1.0f, 2.0f, 3.0f);
    bullet.velocity.set(4.0f, 5.0f, 6.0f);
    bullet.impulse.set(7.0f, 8.0f, 9.0f);
    bullet.rotation.m[0][1] = 0.5f;
    bullet.shooter.bind(shooter);
    bullet.target.bind(shooter);
    std::string text = spawn_text(bullet.header);

    // A particle block shares the pose, the velocity and the impulse with a bullet block. Count
    // and colour have no source there and stay at 0 and opaque white.
    ParticleSpawn particle;
    world_read_spawn(text.c_str(), particle);
    EXPECT_EQ(particle.position.z, 3.0f);
    EXPECT_EQ(particle.impulse.y, 8.0f);
    EXPECT_EQ(particle.rotation.m[0][1], 0.5f);
    EXPECT_EQ(particle.count, 0);
    EXPECT_EQ(particle.colour, 0xFFFFFFFFu);
    EffectSpawn effect;
    world_read_spawn(text.c_str(), effect);
    EXPECT_EQ(effect.velocity.x, 4.0f);
    // Read as its own kind, the block also hands over shooter and target, and both copies must
    // name the same resource as the originals.
    BulletSpawn copy;
    world_read_spawn(text.c_str(), copy);
    EXPECT_EQ(copy.shooter.getResource(), shooter);
    EXPECT_EQ(copy.target.id(), shooter->id);
    sys_token_drop(&bullet);

    // The other direction: position.x of -2 crosses over to the bullet, while its shooter, which a
    // burst does not have, stays empty. Read back as a particle block, the count of 12 and the
    // colour survive.
    ParticleSpawn burst;
    burst.count = 12;
    burst.colour = 0x80FF0000u;
    burst.position.x = -2.0f;
    text = spawn_text(burst.header);
    BulletSpawn fromBurst;
    world_read_spawn(text.c_str(), fromBurst);
    EXPECT_EQ(fromBurst.position.x, -2.0f);
    EXPECT_EQ(fromBurst.shooter.id(), 0u);
    ParticleSpawn same;
    world_read_spawn(text.c_str(), same);
    EXPECT_EQ(same.count, 12);
    EXPECT_EQ(same.colour, 0x80FF0000u);
    sys_token_drop(&burst);

    // Only position.y is set, so the 9 must arrive in the bullet while the impulse and both
    // handles read as defaults and not as whatever lies behind the smaller block.
    EffectSpawn short_block;
    short_block.position.y = 9.0f;
    text = spawn_text(short_block.header);
    BulletSpawn fromShort;
    world_read_spawn(text.c_str(), fromShort);
    EXPECT_EQ(fromShort.position.y, 9.0f);
    EXPECT_EQ(fromShort.impulse.x, 0.0f);
    EXPECT_EQ(fromShort.shooter.id(), 0u);
    EXPECT_EQ(fromShort.target.id(), 0u);
    sys_token_drop(&short_block);
    EXPECT_EQ(sys_token_count(), before);
}

} // namespace
