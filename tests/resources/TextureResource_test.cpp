/*
 * Drives texture resources against fake renderer entries that log their calls in the shared
 * `calls` and hand out addresses in a small buffer in place of textures. The fixture installs the
 * fakes after the base set-up, clears the log and writes one-byte source files into the test's own
 * folder. The tests build records from description text, run loads, detail requests, copies,
 * backups or unloads, and compare the log and the record's fields with expected values.
 */
#include "resources/TextureResource.h"

#include "resources/ResourceRef.h"
#include "resources/res_create.h"
#include "tests/resources/TypeTestEngine.h"

#include <cstring>

namespace {

// What the renderer's texture entries were asked.
struct TextureCalls {
    std::vector<std::string> calls;
    int kind = 0;
    int flags = 0;
    // This and `background` start at -1, a value no request in these tests passes, so a missing
    // request shows up in the comparison.
    float asked = -1.0f;
    int background = -1;
    // What `request` returns as the detail reached; a test changes it to play a renderer that has
    // loaded more.
    float answer = 0.5f;
    bool clones = true;
    // Only the addresses of these bytes are used, as texture pointers; nothing is read through
    // them.
    char fake[8] = {};
    int made = 0;
};

TextureCalls calls;

RenderTexture* create_texture(int kind, int flags) {
    calls.calls.push_back("create");
    calls.kind = kind;
    calls.flags = flags;
    // The first eight textures get distinct addresses, then the slots repeat. Slot 7 is also what
    // `clone_texture` returns, so the eighth texture made would equal a clone.
    return reinterpret_cast<RenderTexture*>(&calls.fake[calls.made++ % 8]);
}
float request(RenderTexture*, const char* name, float detail, int background) {
    calls.calls.push_back(std::string("request ") + name);
    calls.asked = detail;
    calls.background = background;
    return calls.answer;
}
float next_level(RenderTexture*) {
    return 0.25f;
}
RenderTexture* clone_texture(RenderTexture* texture) {
    calls.calls.push_back("clone");
    (void)texture;
    return calls.clones ? reinterpret_cast<RenderTexture*>(&calls.fake[7]) : nullptr;
}
void copy_texture(RenderTexture*, RenderTexture*) {
    calls.calls.push_back("copy");
}
int switch_target(RenderTexture*, int target) {
    // Logs the two directions under different names, so a test can see that a switch to the target
    // is followed by a switch back.
    calls.calls.push_back(target != 0 ? "target" : "own");
    return 1;
}
void delete_texture(RenderTexture*) {
    calls.calls.push_back("delete");
}

class TextureResourceTest : public TypeTest {
protected:
    void SetUp() override {
        // The base goes first because it sets up the working folder that the files below are
        // written to.
        TypeTest::SetUp();
        // The log is a global and outlives a test, so calls of the previous one have to be dropped
        // here.
        calls = TextureCalls();
        res_services.createTexture = create_texture;
        res_services.requestTextureDetail = request;
        res_services.textureNextLevelDetail = next_level;
        res_services.cloneTexture = clone_texture;
        res_services.copyTexture = copy_texture;
        res_services.switchTextureTarget = switch_target;
        res_services.deleteTexture = delete_texture;
        for (const char* name : {"a.ptx", "b.PTX", "c.itx", "d.png", "e.tga"}) {
            std::ofstream(name).put('x');
        }
    }
    // A texture record loaded from its description, queued or at once.
    TextureResource* loadedTexture(const std::string& text, bool everything,
                                   uint32_t id = 0x00010001) {
        auto* record = static_cast<TextureResource*>(
            make(UC_TEXTURE, id, nullptr, 0, static_cast<uint32_t>(text.size())));
        // A requested detail of 1000 makes the load ask the renderer at once, with background 0;
        // with 1 the first load only creates the texture. It is put back to 1 afterwards, so later
        // calls on the record start from the same value either way.
        record->requestedDetail = everything ? 1000.0f : 1.0f;
        record->load(text.data(), 1.0f);
        record->requestedDetail = 1.0f;
        return record;
    }
};

TEST_F(TextureResourceTest, TheKindComesFromTheLastThreeLettersInLowerCase) {
    // 16 is the answer for other endings and for names under three letters, such as "tx". "ptx"
    // alone gives 18, so no dot is needed before the ending.
    static const struct {
        const char* name;
        int kind;
    } rows[] = {{"a.ptx", 18}, {"b.PTX", 18}, {"c.itx", 17}, {"d.png", 16},
                {"e.tga", 16}, {"x", 16},     {"tx", 16},    {"ptx", 18}};
    for (const auto& row : rows) {
        EXPECT_EQ(res_texture_kind(row.name), row.kind) << row.name;
    }
    uint32_t id = 0x00010001;
    for (const char* name : {"a.ptx", "b.PTX", "c.itx", "d.png"}) {
        loadedTexture(std::string("sourcefile ") + name + "\r\nflags 1\r\n", false, id++);
        // The kind handed to the renderer must be the one worked out from the source name, while
        // the flags come from the description.
        EXPECT_EQ(calls.kind, res_texture_kind(name)) << name;
        EXPECT_EQ(calls.flags, 1) << name;
    }
}

// A rising request closes a tenth of the gap (less near full detail), a
// falling one scales the detail; the level-of-detail factors map it first.
TEST_F(TextureResourceTest, RequestedDetailMovesSmoothlyTowardsItsTarget) {
    // Row 1: the gap is 0.5 and 0.0275 of it is closed, a tenth being 0.05. Row 3: 1.0 * 0.5 +
    // 0.25 makes the target 0.75, so half the gap gives half the step, 0.01375. Row 4: the step
    // from 0 is 0.1, a tenth of 1, so a mapped target of 2 counts as 1. Row 2 falls: 0.8 * 0.76 =
    // 0.608.
    static const struct {
        const char* text;
        float detail;
        float asked;
        float requested;
    } rows[] = {
        {"sourcefile a.ptx\r\n", 0.5f, 1.0f, 0.5275f},
        {"sourcefile a.ptx\r\n", 0.8f, 0.0f, 0.608f},
        {"sourcefile a.ptx\r\nlod_amp 0.5\r\nlod_bias 0.25\r\n", 0.5f, 1.0f, 0.51375f},
        {"sourcefile a.ptx\r\nlod_bias 2\r\n", 0.0f, 0.0f, 0.1f},
    };
    uint32_t id = 0x00010001;
    for (const auto& row : rows) {
        TextureResource* record = loadedTexture(row.text, false, id++);
        record->detail = row.detail;
        // Dates the last request one frame back, so the rows all start from the same state.
        record->requestFrame = world_frame_counter - 1;
        record->requestDetail(row.asked);
        EXPECT_NEAR(record->requestedDetail, row.requested, 1e-6f) << row.text;
    }
}

TEST_F(TextureResourceTest, LoadsAskTheRendererForTheMappedDetail) {
    TextureResource* queued = loadedTexture("sourcefile a.ptx\r\nlod_amp 0.5\r\n", false);
    EXPECT_EQ(queued->detail, 0.0f);
    EXPECT_EQ(calls.calls, std::vector<std::string>{"create"});
    // The two values of 0.5 have different sources: the detail asked for is 1.0 times lod_amp 0.5,
    // while the result is the fake's answer. Null data is enough here because the description was
    // read by the first load.
    EXPECT_EQ(queued->load(nullptr, 1.0f), 0.5f);
    EXPECT_EQ(calls.calls.back(), "request a.ptx");
    EXPECT_EQ(calls.asked, 0.5f);
    EXPECT_EQ(calls.background, 1);
    EXPECT_EQ(queued->nextLevelDetail(), 0.25f);

    calls.answer = 1.0f;
    TextureResource* immediate = loadedTexture("sourcefile a.ptx\r\n", true, 0x00010002);
    EXPECT_EQ(immediate->detail, 1.0f);
    EXPECT_EQ(calls.asked, 1.0f);
    EXPECT_EQ(calls.background, 0);

    // A missing file: no texture, loaded at detail 0, never failed.
    TextureResource* missing = loadedTexture("sourcefile missing.ptx\r\n", true, 0x00010003);
    EXPECT_TRUE(missing->isLoaded());
    EXPECT_EQ(missing->detail, 0.0f);
    EXPECT_EQ(missing->data.texture, nullptr);
    EXPECT_EQ(missing->data.stream, nullptr);
    EXPECT_EQ(missing->state & RES_STATE_LOAD_FAILED, 0u);
    // Without a texture both calls give 0 and not the fakes' 1.0 and 0.25, so neither value is
    // taken from the renderer.
    EXPECT_EQ(missing->load(nullptr, 1.0f), 0.0f);
    EXPECT_EQ(missing->nextLevelDetail(), 0.0f);
}

TEST_F(TextureResourceTest, ClonesAndBackups) {
    TextureResource* record = loadedTexture("sourcefile a.ptx\r\nflags 3\r\n", true);
    TextureData copy;
    record->data.word = 7;
    EXPECT_EQ(record->data.copyTo(&copy), 1);
    EXPECT_EQ(copy.word, 7u);
    EXPECT_EQ(copy.flags, 3);
    EXPECT_NE(copy.texture, nullptr);
    calls.clones = false;
    TextureData refused;
    // A refused clone still counts as a copy: the result is 1 and the texture is null. Only a
    // source without a texture gives 0, as `empty` shows below.
    EXPECT_EQ(record->data.copyTo(&refused), 1);
    EXPECT_EQ(refused.texture, nullptr);
    TextureData empty;
    EXPECT_EQ(empty.copyTo(&copy), 0);
    EXPECT_EQ(empty.saveBackup(), 0);

    calls.clones = true;
    calls.calls.clear();
    EXPECT_EQ(record->data.saveBackup(), 1);
    // The backup is a clone that is then filled by a copy, and the copy has to lie between the
    // switch to the target and the switch back.
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"clone", "target", "copy", "own"}));
    calls.calls.clear();
    // With 0 the backup survives for another restore, and no new clone is made. With 1 its
    // deletion is the last call and the pointer is cleared.
    record->data.restoreBackup(0);
    EXPECT_EQ(calls.calls, (std::vector<std::string>{"target", "copy", "own"}));
    EXPECT_NE(record->data.backup, nullptr);
    record->data.restoreBackup(1);
    EXPECT_EQ(record->data.backup, nullptr);
    EXPECT_EQ(calls.calls.back(), "delete");

    // A clone of a texture resource without a texture object is refused.
    ResourceRef parent;
    Resource* bare = res_create_texture(parent, nullptr, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_STREQ(bare->alias, "_texture");
    EXPECT_EQ(bare->clone(), nullptr);
}

TEST_F(TextureResourceTest, ABudgetUnloadKeepsARunTimeTexture) {
    TextureResource* record = loadedTexture("sourcefile a.ptx\r\n", true);
    // Set by hand, since a record loaded from a description would otherwise give way to the
    // budget. `unload(0)` then returns 1 for still loaded, and only the forced `unload(1)` deletes
    // the texture.
    record->flags |= RIF_UNREPRODUCABLE;
    EXPECT_EQ(record->unload(0), 1);
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->unload(1), 0);
    EXPECT_FALSE(record->isLoaded());
    EXPECT_EQ(record->data.texture, nullptr);
    EXPECT_EQ(calls.calls.back(), "delete");
}

} // namespace
