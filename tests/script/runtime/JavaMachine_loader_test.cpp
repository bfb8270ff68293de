#include "script/runtime/JavaMachine.h"

#include "resources/GameTypeData.h"
#include "resources/Resource.h"
#include "resources/ResourceFactory.h"
#include "resources/ResourceServices.h"
#include "resources/res_types.h"
#include "script/runtime/ConstantPool.h"
#include "tests/script/script_machine.h"

#include <string>
#include <vector>

namespace {

// Stands in for the game type resource until its own type exists: a loaded
// record that hands its class stream to the script machine at its first
// acquire, as loading it would, and notes the order of acquires.
std::vector<std::uint32_t> acquired;

class ScriptTypeStandIn : public Resource {
public:
    explicit ScriptTypeStandIn(const ResourceDescriptor& descriptor) : Resource(&descriptor) {}
    ResourceData* getData(float) override {
        acquired.push_back(id);
        if (data.scriptClass == nullptr && !stream.empty()) {
            data.scriptClass =
                res_services.addClass(stream.data(), static_cast<int>(stream.size()));
        }
        return &data;
    }
    GameTypeData data;
    std::vector<std::uint8_t> stream;
};

Resource* stand_in_factory(const ResourceDescriptor& descriptor, const Bound*, uint32_t) {
    return new ScriptTypeStandIn(descriptor);
}

// "system.rpk" (index 0) holds a root at 1 with a folder "Lang" (2) of
// classes at 43, 35, 37 and 44 ("Sub" extends "Base" stored at 44); "pkg.rpk"
// (index 1) hangs a class Foo and a folder "path" with Bar under 1.
class LoaderTest : public MachineTest {
public:
    void SetUp() override {
        MachineTest::SetUp();
        script_touch_file("pkg.rpk");
        previous = res_type_factory(UC_TGAME);
        res_set_type_factory(UC_TGAME, stand_in_factory);
        acquired.clear();
        ASSERT_EQ(res_engine.registerPackage("system.rpk"), 0u);
        ASSERT_EQ(res_engine.registerPackage("pkg.rpk"), 1u);
        Resource* root = make(1, nullptr, "system", {});
        Resource* lang = make(2, root, "Lang", {});
        make(43, lang, "Vector3", {{"Vector3", "Object", {}, {}, {}}});
        make(35, lang, "Ypr", {{"Ypr", "Object", {}, {}, {}}});
        make(37, lang, "Base", {{"Base", "Object", {}, {}, {}}});
        ScriptClassSpec sub{"Sub", "Base", {}, {}, {}, "system.rpk", 37};
        make(44, lang, "Sub", {sub});
        make(0x10001, root, "Foo", {{"Foo", "Object", {}, {}, {}}});
        Resource* path = make(0x10002, root, "path", {});
        make(0x10003, path, "Bar", {{"Bar", "Object", {}, {}, {}}});
        ScriptClassSpec main{"Main", "Object", {}, {}, {}};
        main.imports = {{"pkg", "Foo", false}, {"pkg", "path", true}};
        mainClass = load({main});
        ASSERT_NE(mainClass, nullptr);
    }
    void TearDown() override {
        MachineTest::TearDown();
        res_set_type_factory(UC_TGAME, previous);
    }
    Resource* make(std::uint32_t id, Resource* parent, const char* alias,
                   const std::vector<ScriptClassSpec>& classes) {
        ResourceDescriptor descriptor;
        descriptor.type = UC_TGAME;
        descriptor.id = id;
        descriptor.alias = alias;
        auto* record = static_cast<ScriptTypeStandIn*>(
            res_engine.createChild(id, 0, descriptor, nullptr, 0, parent));
        if (!classes.empty()) {
            record->stream = script_fixture_stream_of(classes);
        }
        record->setLoaded(1);
        return record;
    }
    Class* withImports(const char* name, std::vector<ScriptImportSpec> imports) {
        ScriptClassSpec spec{name, "Object", {}, {}, imports};
        return load({spec});
    }

    ResourceFactory previous = nullptr;
    Class* mainClass = nullptr;
};

} // namespace

TEST_F(LoaderTest, BootstrapAcquiresTheThreeSystemEntriesInOrder) {
    machine->bootstrap();
    EXPECT_EQ(acquired, (std::vector<std::uint32_t>{43, 35, 37}));
    EXPECT_NE(machine->findClass("Vector3"), nullptr);
    EXPECT_NE(machine->findClass("LYpr;"), nullptr);
    EXPECT_EQ(machine->findClass("Ypr")->resourceId, 0u); // its pool names no store
}

TEST_F(LoaderTest, FindClassOnlySearchesTheLoadedClasses) {
    EXPECT_EQ(machine->findClass("Vector3"), nullptr);
    EXPECT_EQ(machine->findClass("LVector3;"), nullptr);
    EXPECT_EQ(machine->findClass("[LVector3;"), nullptr);
    EXPECT_TRUE(acquired.empty());
    EXPECT_EQ(machine->findClass("LMain;"), mainClass);
}

TEST_F(LoaderTest, LookupTriesSystemLangThenTheImports) {
    struct Row {
        const char* name;
        std::uint32_t id;
    };
    const Row rows[] = {{"Vector3", 43}, {"LFoo;", 0x10001}, {"Bar", 0x10003}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        acquired.clear();
        Class* found = machine->lookupClass(mainClass, row.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(acquired, (std::vector<std::uint32_t>{row.id}));
        // The asking class's pool now records it.
        ConstantPool* pool = mainClass->getPool();
        int entry = pool->findClass(pool->findUtf8(found->getName()));
        ASSERT_GE(entry, 0);
        EXPECT_EQ(pool->resolveResRef(pool->getClass_ResRef(entry)), row.id);
        EXPECT_EQ(machine->lookupClass(mainClass, row.name), found);
    }
    EXPECT_EQ(machine->resolveImport(nullptr, nullptr, "LBar;"), 0u);
    EXPECT_EQ(machine->resolveName("system", "lang", "vector3"), 43u);
    EXPECT_EQ(machine->resolveName("pkg", "", "foo"), 0x10001u);
    EXPECT_EQ(machine->resolveName("system", "lang.deeper", "Vector3"), 0u);
}

TEST_F(LoaderTest, ASuperclassLoadsBeforeItsSubclass) {
    Class* sub = machine->lookupClass(mainClass, "Sub");
    ASSERT_NE(sub, nullptr);
    Class* base = machine->findClass("Base");
    ASSERT_EQ(sub->getSuperclass(), base);
    EXPECT_EQ(acquired, (std::vector<std::uint32_t>{44, 37}));
    T_ListNode* at = machine->classList()->first();
    while (at != base && at != sub) {
        at = at->next();
    }
    EXPECT_EQ(at, base);
}

TEST_F(LoaderTest, LoaderFailuresEndWithTheirMessages) {
    machine->file = "LMain;";
    machine->line = 4;
    EXPECT_VM_FATAL(machine->lookupClass(mainClass, "Nope"),
                    "!JavaMachine::getClass: class \"LNope;\" not found in file \"LMain;\" at "
                    "line 4");
    EXPECT_VM_FATAL(machine->getClass(nullptr, 0), "!JavaMachine::loadclass: invalid input");
    EXPECT_VM_FATAL(machine->getClass(mainClass->getPool(), -1),
                    "!JavaMachine::loadclass: invalid input");
    Class* unpackaged = withImports("Loose", {{nullptr, "Loose2", false}});
    EXPECT_VM_FATAL(machine->lookupClass(unpackaged, "Loose2"), "!This is not implemented yet:)");
    // An import that does not apply is never consulted.
    EXPECT_VM_FATAL(machine->lookupClass(unpackaged, "Other"),
                    "!JavaMachine::getClass: class \"LOther;\" not found in file \"LMain;\" at "
                    "line 4");
    Class* missing = withImports("Lost", {{"pkg", "path", true}, {"nope", "Foo", true}});
    EXPECT_VM_FATAL(machine->lookupClass(missing, "Nothing"),
                    "!JavaMachine::resolveName: package \"nope.rpk\"unknown");
}
