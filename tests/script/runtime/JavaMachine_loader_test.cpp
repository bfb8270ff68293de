#include "script/runtime/JavaMachine.h"

#include "resources/Resource.h"
#include "script/runtime/ConstantPool.h"
#include "tests/script/script_machine.h"
#include "tests/script/script_packages.h"
#include "tests/support/HexFixture.h"

#include <string>
#include <vector>

namespace {

// The writer-made "system.rpk" (index 0: a root at 1 with the folder "Lang"
// at 2, holding Object 43, Native 35, String 37, Thread 5, Base 44, Sub 45
// extending Base, Plain 46 without a class, and Ping 47 and Pong 48 extending
// each other) and "pkg.rpk" (index 1: its
// dependency 1 is system.rpk, under whose root it hangs Foo at 1 and the
// folder "path" at 2 with Bar at 3). Main, loaded from a stream, imports
// pkg:Foo and pkg:path.*.
class LoaderTest : public MachineTest {
public:
    void placeFiles() override {
        script_place_package(script_test_package("system.rpk"), "system.rpk");
        script_place_package(script_test_package("pkg.rpk"), "pkg.rpk");
    }
    void start() override {
        ASSERT_EQ(res_engine.idInPackage("system.rpk", 1), 1u);
        ASSERT_EQ(res_engine.idInPackage("pkg.rpk", 1), 0x10001u);
        script_mark_game_types_loaded(res_engine.root());
        ScriptClassSpec main{"Main", "Object", {}, {}, {}, "system.rpk", 43};
        main.imports = {{"pkg", "Foo", false}, {"pkg", "path", true}};
        mainClass = load({main});
        ASSERT_NE(mainClass, nullptr);
        script_acquired_types().clear();
    }
    Class* withImports(const char* name, std::vector<ScriptImportSpec> imports) {
        ScriptClassSpec spec{name, "Object", {}, {}, imports};
        return load({spec});
    }

    ScriptTypeStandInScope standIn;
    Class* mainClass = nullptr;
};

const std::vector<std::uint32_t>& acquired() {
    return script_acquired_types();
}

} // namespace

// Each class loads its superclass through its pool when that is not loaded
// yet, so a wrong order would show as extra acquires.
TEST_F(LoaderTest, BootstrapAcquiresTheThreeSystemEntriesInOrder) {
    machine->bootstrap();
    EXPECT_EQ(acquired(), (std::vector<std::uint32_t>{43, 35, 37}));
    Class* object = machine->findClass("Object");
    Class* native = machine->findClass("LNative;");
    Class* string = machine->findClass("String");
    ASSERT_NE(object, nullptr);
    ASSERT_NE(native, nullptr);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(string->getSuperclass(), native);
    EXPECT_EQ(native->getSuperclass(), object);
    // Each pool names its store, which the package translates back.
    EXPECT_EQ(object->resourceId, 43u);
    EXPECT_EQ(native->resourceId, 35u);
    EXPECT_EQ(string->resourceId, 37u);
    EXPECT_EQ(machine->findClass("Thread"), nullptr);
}

TEST_F(LoaderTest, FindClassOnlySearchesTheLoadedClasses) {
    EXPECT_EQ(machine->findClass("Base"), nullptr);
    EXPECT_EQ(machine->findClass("LBase;"), nullptr);
    EXPECT_EQ(machine->findClass("[LBase;"), nullptr);
    EXPECT_TRUE(acquired().empty());
    EXPECT_EQ(machine->findClass("LMain;"), mainClass);
}

TEST_F(LoaderTest, LookupTriesSystemLangThenTheImports) {
    struct Row {
        const char* name;
        std::uint32_t id;
        const char* package; // the name the asking pool records
    };
    const Row rows[] = {
        {"Base", 44, "system.rpk"}, {"LFoo;", 0x10001, "pkg.rpk"}, {"Bar", 0x10003, "pkg.rpk"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        script_acquired_types().clear();
        Class* found = machine->lookupClass(mainClass, row.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(acquired(), (std::vector<std::uint32_t>{row.id}));
        EXPECT_EQ(found->resourceId, row.id);
        // The asking class's pool now records where the class is stored.
        ConstantPool* pool = mainClass->getPool();
        int entry = pool->findClass(pool->findUtf8(found->getName()));
        ASSERT_GE(entry, 0);
        int store = pool->getClass_ResRef(entry);
        EXPECT_STREQ(pool->getUtf8(pool->getEntry(store)->b), row.package);
        EXPECT_EQ(pool->getEntry(store)->a, static_cast<int>(row.id & 0xFFFF));
        EXPECT_EQ(pool->resolveResRef(store), row.id);
        EXPECT_EQ(machine->lookupClass(mainClass, row.name), found);
    }
    EXPECT_EQ(machine->resolveImport(nullptr, nullptr, "LBar;"), 0u);
    // Names match without regard to case, from system.rpk's root whatever
    // the package.
    EXPECT_EQ(machine->resolveName("system", "lang", "base"), 44u);
    EXPECT_EQ(machine->resolveName("pkg", "", "foo"), 0x10001u);
    EXPECT_EQ(machine->resolveName("pkg", "PATH", "bar"), 0x10003u);
    EXPECT_EQ(machine->resolveName("system", "", "Foo"), 0x10001u);
    EXPECT_EQ(machine->resolveName("system", "lang.deeper", "Base"), 0u);
    EXPECT_EQ(machine->resolveName("system", "empty", "Base"), 0u);
}

TEST_F(LoaderTest, ASuperclassLoadsBeforeItsSubclass) {
    Class* sub = machine->lookupClass(mainClass, "Sub");
    ASSERT_NE(sub, nullptr);
    Class* base = machine->findClass("Base");
    ASSERT_EQ(sub->getSuperclass(), base);
    EXPECT_EQ(acquired(), (std::vector<std::uint32_t>{45, 44}));
    T_ListNode* at = machine->classList()->first();
    while (at != base && at != sub) {
        at = at->next();
    }
    EXPECT_EQ(at, base);
    // Instance slots count the root's fields first.
    EXPECT_EQ(sub->fieldSlot(sub->getOwnField("s")), 1);
    EXPECT_EQ(sub->countFields(0), 2);
}

// Loading a class loads its superclass first, so a class file whose class
// extends itself, or two that extend each other, once recursed until the
// stack ran out.
TEST_F(LoaderTest, ACycleOfSuperclassesIsRefused) {
    EXPECT_VM_FATAL(machine->lookupClass(mainClass, "Ping"),
                    "!JavaMachine::getClass: cyclic inheritance involving \"LPing;\"");
    ScriptClassSpec selfish{"Selfish", "Selfish", {}, {}, {}, "system.rpk", 49};
    EXPECT_VM_FATAL(load({selfish}),
                    "!JavaMachine::getClass: cyclic inheritance involving \"LSelfish;\"");
}

TEST_F(LoaderTest, LoaderFailuresEndWithTheirMessages) {
    machine->file = "LMain;";
    machine->line = 4;
    EXPECT_VM_FATAL(machine->lookupClass(mainClass, "Nope"),
                    "!JavaMachine::getClass: class \"LNope;\" not found in file \"LMain;\" at "
                    "line 4");
    // Found in the tree, but its game type holds no class.
    EXPECT_VM_FATAL(machine->lookupClass(mainClass, "Plain"),
                    "!JavaMachine::getClass: class \"LPlain;\" not found in file \"LMain;\" at "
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

namespace {

// The build's own data/system.rpk, which scriptpack compiled from the demo's
// system sources, registered as the game registers it.
class SystemPackageTest : public MachineTest {
public:
    void placeFiles() override {
        script_place_package(std::string(VARNOK_DATA_DIR) + "/system.rpk", "system.rpk");
    }
    void start() override {
        ASSERT_EQ(res_engine.idInPackage("system.rpk", 1), 1u);
        script_mark_game_types_loaded(res_engine.root());
        machine->bootstrap();
    }

    ScriptTypeStandInScope standIn;
};

} // namespace

TEST_F(SystemPackageTest, BootstrapLoadsObjectNativeAndStringFromTheirClassChunks) {
    EXPECT_EQ(script_acquired_types(), (std::vector<std::uint32_t>{43, 35, 37}));
    Class* object = machine->findClass("Object");
    Class* native = machine->findClass("Native");
    Class* string = machine->findClass("String");
    ASSERT_NE(object, nullptr);
    ASSERT_NE(native, nullptr);
    ASSERT_NE(string, nullptr);
    EXPECT_EQ(object->getSuperclass(), nullptr);
    EXPECT_EQ(native->getSuperclass(), object);
    EXPECT_EQ(string->getSuperclass(), native);
    EXPECT_EQ(object->countFields(0) + object->countFields(VM_ACC_STATIC), 0);
    // A String's text sits in "ptr" at 0, its only field.
    FieldRef ptr = string->getField("ptr");
    ASSERT_TRUE(ptr);
    EXPECT_EQ(ptr.owner, native);
    EXPECT_EQ(native->fieldSlot(ptr.entry), 0);
    EXPECT_EQ(string->countFields(0), 1);
    EXPECT_EQ(object->resourceId, 43u);
    EXPECT_EQ(native->resourceId, 35u);
    EXPECT_EQ(string->resourceId, 37u);
}

TEST_F(SystemPackageTest, LookupLoadsTheOtherSystemClasses) {
    ScriptClassSpec main{"Main", "Object", {}, {}, {}, "system.rpk", 43};
    Class* asking = load({main});
    ASSERT_NE(asking, nullptr);
    struct Row {
        const char* name;
        std::uint32_t id;
        const char* superName;
    };
    const Row rows[] = {{"Thread", 5, "LNative;"},
                        {"System", 6, "LObject;"},
                        {"ResourceRef", 7, "LNative;"},
                        {"GameRef", 8, "LResourceRef;"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Class* found = machine->lookupClass(asking, row.name);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->resourceId, row.id);
        ASSERT_NE(found->getSuperclass(), nullptr);
        EXPECT_STREQ(found->getSuperclass()->getName(), row.superName);
        EXPECT_EQ(machine->findClass(row.name), found);
    }
}

namespace {

class ClassFileFindingTest : public MachineTest {};

} // namespace

// Class streams of tests/fixtures/findings/class_file/ that the fuzzer found
// wanting: each ends with its message.
TEST_F(ClassFileFindingTest, FuzzFindingsEndWithTheirMessages) {
    struct Row {
        const char* file;
        const char* message;
    };
    static const Row rows[] = {
        // Once left the second field's variable to leak when the report returned.
        {"static_field_twice.hex", "!redefinition of block variable \"g\""},
    };
    for (const Row& row : rows) {
        const std::vector<std::uint8_t> bytes =
            read_hex_fixture(std::string(VARNOK_FINDINGS_DIR "/class_file/") + row.file);
        ASSERT_FALSE(bytes.empty()) << row.file;
        EXPECT_VM_FATAL(machine->addClass(bytes.data(), static_cast<int>(bytes.size())),
                        row.message)
            << row.file;
    }
}
