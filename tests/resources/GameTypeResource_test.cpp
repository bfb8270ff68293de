/*
 * Loads game types from small data strings and checks which services the loader calls, in what
 * order and with what arguments. The data mixes text lines (native, script, description) with
 * tagged chunks: KCLA carries a script class, and KCFG a native type's name and its descriptor.
 * The requested detail decides how much of this is carried out. Results are read from the type's
 * data and from res_stand_ins.calls, which is cleared between loads within a test so that counts
 * and indices start again.
 */
#include "resources/GameTypeResource.h"

#include "platform/sys_text.h"
#include "platform/sys_token.h"
#include "tests/resources/TypeTestEngine.h"

#include <fstream>
#include <string>

namespace {

using GameType_ = TypeTest;

// Writes a four-byte tag, the body size as four little-endian bytes, then the body; a body of 8
// bytes is preceded by 08 00 00 00. The tag must have at least four characters.
std::string chunk(const char* tag, const std::string& body) {
    std::string out(tag, 4);
    uint32_t size = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>(size >> (8 * i)));
    }
    return out + body;
}

GameTypeData& data_of(Resource* record) {
    return static_cast<GameTypeResource*>(record)->data;
}

TEST_F(GameType_, AClassChunkHandsExactlyItsBytesOnceAndLoadsFully) {
    // The body holds a NUL, a byte above 127 and the tag itself, so it arrives whole only if the
    // length is used, and a loader that searched for tags would add a second class.
    std::string body("\x01\x02\0KCLA\xff", 8);
    Resource* record = loaded(UC_TGAME, 0x00010008, chunk("KCLA", body));
    ASSERT_EQ(res_stand_ins.count("addClass"), 1);
    EXPECT_EQ(res_stand_ins.last("addClass")->text, body);
    EXPECT_EQ(data_of(record).scriptClass, reinterpret_cast<Class*>(res_stand_ins.classes));
    EXPECT_TRUE(record->isLoaded());
    EXPECT_EQ(record->detail, 1.0f);
    EXPECT_EQ(res_stand_ins.calls.size(), 1u);
    // Without data the type is loaded at detail 0; loading again gives 1.0.
    Resource* empty = loaded(UC_TGAME, 0x00010009, "");
    EXPECT_TRUE(empty->isLoaded());
    EXPECT_EQ(empty->detail, 0.0f);
    EXPECT_EQ(empty->load(nullptr, 1.0f), 1.0f);
}

struct NativeRow {
    float detail;
    bool created;
    bool loaded;
};

TEST_F(GameType_, ANativeLineCreatesAndLoadsByDetail) {
    // Creating needs less detail than loading: 0.7 creates the native type without loading it, and
    // 0.4 does neither.
    static const NativeRow rows[] = {{1.0f, true, true}, {0.7f, true, false}, {0.4f, false, false}};
    uint32_t id = 0x00010010;
    for (const NativeRow& row : rows) {
        res_stand_ins.calls.clear();
        Resource* record =
            loaded(UC_TGAME, id++, "native object car.cfg 3\r\n", nullptr, row.detail);
        SCOPED_TRACE(row.detail);
        EXPECT_EQ(res_stand_ins.count("createNativeType"), row.created ? 1 : 0);
        EXPECT_EQ(res_stand_ins.count("loadNativeType"), row.loaded ? 1 : 0);
        EXPECT_EQ(data_of(record).nativeType != nullptr, row.created);
        if (row.created) {
            const StandInCall* call = res_stand_ins.last("createNativeType");
            EXPECT_EQ(call->text, "object");
            // The arguments start right after the name, so the blank in front is kept while the
            // line end is dropped.
            EXPECT_EQ(call->arguments, " car.cfg 3");
            EXPECT_EQ(call->what, record);
        }
    }
}

TEST_F(GameType_, AnUnknownNativeNameChangesNothing) {
    // createNativeType now knows no type, so there is nothing to keep or to load.
    res_stand_ins.knowsType = false;
    Resource* record = loaded(UC_TGAME, 0x00010010, "native nothing\r\n");
    EXPECT_EQ(data_of(record).nativeType, nullptr);
    EXPECT_EQ(res_stand_ins.count("loadNativeType"), 0);
}

TEST_F(GameType_, AScriptLineCompilesThenAddsTheNamedFile) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the loader opens it.
    std::ofstream("Hello.class", std::ios::binary) << std::string("\xCA\xFE\0\x01", 4);
    Resource* record =
        loaded(UC_TGAME, 0x00010011, "script Hello.class\r\nscript NoDot\r\n", nullptr, 0.6f);
    // Both calls come from the first line. A name without a dot causes none, not even a compile.
    ASSERT_EQ(res_stand_ins.calls.size(), 2u);
    EXPECT_EQ(res_stand_ins.calls[0].name, "compileSource");
    EXPECT_EQ(res_stand_ins.calls[0].text, "Hello");
    EXPECT_EQ(res_stand_ins.calls[1].name, "addClass");
    EXPECT_EQ(res_stand_ins.calls[1].text, std::string("\xCA\xFE\0\x01", 4));
    EXPECT_NE(data_of(record).scriptClass, nullptr);
    res_stand_ins.calls.clear();
    // 0.5 is not enough for a script line, while 0.6 above was.
    loaded(UC_TGAME, 0x00010012, "script Hello.class\r\n", nullptr, 0.5f);
    EXPECT_TRUE(res_stand_ins.calls.empty());
}

TEST_F(GameType_, ADescriptionKeepsTheTextAfterTheKeywordWithoutItsLineEnd) {
    // The blank line is passed over, the keyword matches in capitals, and the unknown key after it
    // is ignored.
    Resource* record = loaded(UC_TGAME, 0x00010013, "\r\nDESCRIPTION A car\r\nother key\r\n");
    ASSERT_NE(data_of(record).description, nullptr);
    EXPECT_STREQ(data_of(record).description, " A car");
    record->unload(0);
    EXPECT_EQ(data_of(record).description, nullptr);
    EXPECT_FALSE(record->isLoaded());
}

TEST_F(GameType_, AConfigChunkNamesItsDescriptorInMemoryUntilTheTypeUnloads) {
    std::string descriptor = "mesh car.msh\r\nmass 1200\r\n";
    std::string data =
        "description d\r\n" + chunk("KCFG", std::string("car\0", 4) + descriptor) + "native x\r\n";
    res_stand_ins.knowsType = true;
    // The chunk body is the name up to its NUL, then the descriptor. The native type gets "-" in
    // place of a file name, followed by a token and a length that lead to the copy in memory.
    Resource* record =
        loaded(UC_TGAME, 0x00010014, chunk("KCFG", std::string("car\0", 4) + descriptor));
    const StandInCall* call = res_stand_ins.last("createNativeType");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->text, "car");
    int token = 0;
    int length = 0;
    ASSERT_EQ(sys_sscanf(call->arguments.c_str(), "- %d %d", &token, &length), 2);
    // Scanning would accept extra blanks or trailing text, so the string is rebuilt to pin down
    // its exact form.
    EXPECT_EQ(call->arguments, "- " + std::to_string(token) + " " + std::to_string(length));
    EXPECT_EQ(length, static_cast<int>(descriptor.size()));
    const char* copy = static_cast<const char*>(sys_token_get(token, TOKEN_TEXT));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy), descriptor); // NUL-ended
    EXPECT_EQ(res_stand_ins.count("loadNativeType"), 1);
    record->unload(0);
    // The token is valid only while the type is loaded; unloading releases the copy behind it.
    EXPECT_EQ(sys_token_get(token, TOKEN_TEXT), nullptr);
    ASSERT_EQ(res_stand_ins.calls.size(), 4u);
    EXPECT_EQ(res_stand_ins.calls[2].name, "unloadNativeType");
    EXPECT_EQ(res_stand_ins.calls[3].name, "deleteNativeType");
    // A blank also ends the name, and text and chunks mix.
    res_stand_ins.calls.clear();
    loaded(UC_TGAME, 0x00010015, data);
    EXPECT_EQ(res_stand_ins.count("createNativeType"), 2);
    EXPECT_EQ(res_stand_ins.calls[0].text, "car");
    // Three calls come before this one: create and load for "car", then create for "x". The new
    // type therefore exists before the old one is unloaded.
    EXPECT_EQ(res_stand_ins.calls[3].name, "unloadNativeType"); // replaced by "x"
}

TEST_F(GameType_, AChunkThatRunsPastTheDataEndsTheWalk) {
    std::string data = chunk("KCLA", "abc");
    data[4] = 4; // one byte more than there is
    data += "description late\r\n";
    // The data is 11 + 18 = 29 bytes long, so the length byte becomes 33 while only 21 bytes
    // follow the header. The walk stops there and does not reach the description, yet the type
    // still counts as loaded.
    data[4] = static_cast<char>(3 + 1 + data.size());
    Resource* record = loaded(UC_TGAME, 0x00010016, data);
    EXPECT_EQ(res_stand_ins.count("addClass"), 0);
    EXPECT_EQ(data_of(record).description, nullptr);
    EXPECT_TRUE(record->isLoaded());
}

} // namespace
