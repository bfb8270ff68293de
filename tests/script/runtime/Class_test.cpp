/*
 * Checks what a Class is built from and what it answers afterwards: its place under a superclass,
 * field slots, statics, method lookup and initialisers. The tests describe classes as
 * ScriptClassSpec values and pass them to load in one stream, a superclass ahead of its subclass.
 * Records that have to be wrong go through damagedStream and straight into the machine's addClass.
 * Lookups return an entry together with the class that owns it, because an entry's indices have
 * meaning only in that class's own pool.
 */
#include "script/runtime/Class.h"

#include "platform/sys_text.h"
#include "script/runtime/Block.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/Signature.h"
#include "tests/fixtures/script_class_stream.h"
#include "tests/script/script_machine.h"

#include <string>

namespace {

class ClassTest : public MachineTest {
public:
    // Base { static int s1; int a; static int s2; int b; }
    // Sub extends Base { int c; static int s3; }
    void loadBaseAndSub() {
        // The flag 0x08 marks a static field. Static and instance fields alternate on purpose, so
        // that a slot counted over both kinds would come out wrong.
        ScriptClassSpec base{"Base",
                             "Object",
                             {{0x08, "s1", "I"}, {0, "a", "I"}, {0x08, "s2", "F"}, {0, "b", "I"}},
                             {},
                             {}};
        ScriptClassSpec sub{"Sub", "Base", {{0, "c", "LString;"}, {0x08, "s3", "I"}}, {}, {}};
        first = load({base, sub});
    }
    // The stream of one class whose records damage changes first.
    template <typename Damage>
    std::vector<std::uint8_t> damagedStream(const ScriptClassSpec& spec, Damage damage) {
        ClassChunks chunks = script_fixture_build(spec);
        damage(chunks);
        std::vector<std::uint8_t> bytes = script_fixture_stream(&chunks, 1);
        script_fixture_delete(chunks);
        return bytes;
    }
    // Set by loadBaseAndSub to the class that load returns, which is Base; null before that.
    Class* first = nullptr;
};

// The names in the order of their positions, so one comparison checks both content and slots.
std::vector<std::string> names_of(Block* block) {
    std::vector<std::string> names;
    for (int i = 0; i < block->count(); ++i) {
        names.push_back(block->getAt(i)->getName());
    }
    return names;
}

} // namespace

TEST_F(ClassTest, AStreamOfTwoClassesBuildsBothAndReturnsTheFirst) {
    // Counted first because the list already holds the machine's own classes, such as Object and
    // String.
    int before = 0;
    for (T_ListNode* n = machine->classList()->first(); n != nullptr; n = n->next()) {
        ++before;
    }
    loadBaseAndSub();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->getName(), "LBase;");
    // A class is found under the plain name as well as under the form "LObject;" used below.
    Class* sub = machine->findClass("Sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->getSuperclass(), first);
    EXPECT_EQ(first->getSuperclass(), machine->findClass("LObject;"));
    // The answer is the ancestor itself, or null, and not a bool.
    EXPECT_EQ(sub->isSubclassOf("Object"), machine->findClass("Object"));
    EXPECT_EQ(first->isSubclassOf("Sub"), nullptr);
    EXPECT_EQ(sub->isSubclassOf("Nope"), nullptr);
    EXPECT_EQ(first->resourceId, 0u);
    int after = 0;
    for (T_ListNode* n = machine->classList()->first(); n != nullptr; n = n->next()) {
        ++after;
    }
    EXPECT_EQ(after, before + 2);
}

TEST_F(ClassTest, FieldSlotsCountStaticsAndInstanceFieldsApartRootFirst) {
    loadBaseAndSub();
    Class* sub = machine->findClass("Sub");
    // A class's block of statics starts with those of its ancestors, followed by its own.
    EXPECT_EQ(names_of(sub->getStatics()), (std::vector<std::string>{"s1", "s2", "s3"}));
    EXPECT_EQ(names_of(first->getStatics()), (std::vector<std::string>{"s1", "s2"}));
    EXPECT_NE(sub->getStatic("s1"), first->getStatic("s1")); // each class has its own copy
    EXPECT_EQ(sub->getStatic("s2")->getType(), vm_types.floatType);
    struct Row {
        const char* field;
        int slot;
    };
    // Statics and instance fields are numbered apart, and a subclass goes on from its ancestor's
    // numbers. Base takes static slots 0 and 1 for s1 and s2, and instance slots 0 and 1 for a and
    // b, so both s3 and c of Sub get 2.
    const Row rows[] = {{"s1", 0}, {"a", 0}, {"s2", 1}, {"b", 1}, {"c", 2}, {"s3", 2}};
    for (const Row& row : rows) {
        FieldRef found = sub->getField(row.field);
        ASSERT_TRUE(found) << row.field;
        // The slot is asked of the owner, as the entry belongs to the class that declares it and
        // not to the one searched.
        EXPECT_EQ(found.owner->fieldSlot(found.entry), row.slot) << row.field;
    }
    EXPECT_EQ(sub->getField("c").owner, sub);
    EXPECT_EQ(sub->getField("a").owner, first);
    EXPECT_FALSE(sub->getField("nope"));
    // getOwnField stays in the class itself, where getField above went on to Base.
    EXPECT_EQ(sub->getOwnField("a"), nullptr);
    // Both counts include the ancestors: a, b, c here and s1, s2, s3 on the next line.
    EXPECT_EQ(sub->countFields(0), 3);
    EXPECT_EQ(sub->countFields(0x08), 3);
    EXPECT_EQ(machine->findClass("String")->countFields(0), 1); // Native's "ptr"

    Instance* object = sub->newInstance();
    EXPECT_EQ(names_of(object->getVariables()), (std::vector<std::string>{"a", "b", "c"}));
    // An instance holds no statics, yet asking it for one gives the class's own variable, the same
    // object and not a copy.
    EXPECT_EQ(object->getVariable("s3"), sub->getStatic("s3"));
    // Compares pointers, not texts; it holds because type names are interned.
    EXPECT_EQ(object->getVariable("c")->getType(), machine->internName(nullptr, "LString;"));
}

TEST_F(ClassTest, MethodLookupTakesExactParametersFirstThenTheFirstAssignable) {
    ScriptClassSpec base{"Base", "Object", {}, {}, {}};
    base.methods = {{0, "f", "(I)I"}, {0, "f", "(LString;)I"}, {0, "g", "(F)V"}};
    // Sub declares g(I) first, so a search that took the first assignable method would stop there
    // for a float argument.
    ScriptClassSpec sub{"Sub", "Base", {}, {{0, "g", "(I)V"}, {0, "g", "(F)V"}}, {}};
    load({base, sub});
    Class* baseClass = machine->findClass("Base");
    Class* subClass = machine->findClass("Sub");
    auto signatureOf = [&](MethodEntry* entry, Class* owner) {
        return std::string(owner->getPool()->getUtf8(entry->signature));
    };
    Signature floatArgument(machine, "(F)");
    MethodRef f = subClass->getMethodRef("f", &floatArgument);
    ASSERT_TRUE(f);
    EXPECT_EQ(f.owner, baseClass);
    EXPECT_EQ(signatureOf(f.entry, f.owner), "(I)I");
    Signature stringArgument(machine, "(LString;)");
    EXPECT_EQ(signatureOf(subClass->getMethodRef("f", &stringArgument).entry, baseClass),
              "(LString;)I");
    // The exact g(F) of Sub wins over its earlier g(I).
    MethodRef g = subClass->getMethodRef("g", &floatArgument);
    EXPECT_EQ(g.owner, subClass);
    EXPECT_EQ(signatureOf(g.entry, subClass), "(F)V");
    Signature none(machine, "()");
    // With no arguments, neither one-parameter f fits.
    EXPECT_FALSE(subClass->getMethodRef("f", &none));
    EXPECT_FALSE(subClass->getMethodRef("absent", &floatArgument));
    EXPECT_VM_FATAL(subClass->getMethodRef(nullptr, &none), "!Class::getMethodRef: bad parameters");
    EXPECT_VM_FATAL(subClass->getmethod(nullptr, &none), "!Class::getmethod: null pointer.");
    EXPECT_VM_FATAL(subClass->getField(nullptr), "!Class::getField: bad parameters");
}

TEST_F(ClassTest, RepeatedLookupsFindWhatTheFirstSearchFound) {
    // More methods than a class keeps found, overloads told apart by their
    // arguments, and a name too long to keep.
    const std::string longName(40, 'x');
    ScriptClassSpec spec{"Many", "Object", {}, {}, {}};
    spec.methods = {
        {0, "f", "(I)I"}, {0, "f", "(F)I"}, {0, "f", "(LString;)I"}, {0, "g", "(I)V"},
        {0, "h", "(F)V"}, {0, "k", "(I)V"}, {0, "m", "(I)V"},        {0, longName.c_str(), "(I)V"}};
    load({spec});
    Class* many = machine->findClass("Many");
    ASSERT_NE(many, nullptr);
    struct Row {
        std::string name;
        const char* arguments;
        const char* found; // declared signature, null: none
    };
    // Where the arguments differ from the declared ones, the match is by assignment: g(F) finds
    // (I)V and h(I) finds (F)V. A String fits neither, so g(LString;) finds nothing, and a failed
    // search has to fail again on each pass.
    const Row rows[] = {
        {"f", "(I)", "(I)I"},      {"f", "(F)", "(F)I"}, {"f", "(LString;)", "(LString;)I"},
        {"g", "(I)", "(I)V"},      {"g", "(F)", "(I)V"}, {"h", "(F)", "(F)V"},
        {"h", "(I)", "(F)V"},      {"k", "(I)", "(I)V"}, {"m", "(I)", "(I)V"},
        {longName, "(I)", "(I)V"}, {"f", "()", nullptr}, {"g", "(LString;)", nullptr},
    };
    // The first pass has to search; the later ones may be answered from what was kept, and must
    // give the same results.
    for (int pass = 0; pass < 3; ++pass) {
        for (const Row& row : rows) {
            // The name in a buffer of its own, as a caller's changing text.
            char name[64];
            sys_strcpy(name, row.name.c_str());
            Signature arguments(machine, row.arguments);
            MethodEntry* entry = many->getmethod(name, &arguments);
            // Overwrites the buffer after the lookup. A remembered search that held on to the
            // caller's pointer would compare with "zz" on the next pass.
            sys_strcpy(name, "zz");
            if (row.found == nullptr) {
                EXPECT_EQ(entry, nullptr) << row.name << row.arguments << " pass " << pass;
                continue;
            }
            ASSERT_NE(entry, nullptr) << row.name << row.arguments << " pass " << pass;
            EXPECT_EQ(std::string(many->getPool()->getUtf8(entry->name)), row.name);
            EXPECT_STREQ(many->getPool()->getUtf8(entry->signature), row.found)
                << row.name << row.arguments << " pass " << pass;
        }
    }
}

TEST_F(ClassTest, AFieldNameAnAncestorUsesIsARedefinition) {
    ScriptClassSpec base{"Base", "Object", {{0x08, "n", "I"}}, {}, {}};
    ScriptClassSpec sub{"Sub", "Base", {{0x08, "n", "I"}}, {}, {}};
    // The inherited static and the new one meet in Sub's single block of statics, so the message
    // is the block's own.
    EXPECT_VM_FATAL(load({base, sub}), "!redefinition of block variable \"n\"");
}

TEST_F(ClassTest, AStaticOfTheClassesOwnTypeWithAnInitialiserIsRecursive) {
    ScriptClassSpec foo{"Foo", "Object", {{0x08, "self", "LFoo;", SCRIPT_FIXTURE_TREE}}, {}, {}};
    EXPECT_VM_FATAL(load({foo}), "!Class::Class: self-contained recursive structure inLFoo;");
    // The type alone is no obstacle: the same field loads once it has no initialiser.
    foo.fields[0].initializer = SCRIPT_FIXTURE_NONE;
    Class* loaded = load({foo});
    ASSERT_NE(loaded, nullptr);
    // A pointer comparison again: the field's type and the class's name are one interned text.
    EXPECT_EQ(loaded->getStatic("self")->getType(), loaded->getName());
}

TEST_F(ClassTest, AnInitialiserNumberPastTheTreeTableCountsAsNone) {
    // The fourth value is the number of the initialiser's tree. The class has no trees 5 and 9, so
    // both fields keep the value 0.
    ScriptClassSpec foo{"Foo", "Object", {{0x08, "s", "I", 5}, {0, "i", "I", 9}}, {}, {}};
    Class* loaded = load({foo});
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->codeTree(5), nullptr);
    EXPECT_EQ(loaded->getStatic("s")->getInt(), 0);
    EXPECT_EQ(loaded->newInstance()->getVariable("i")->getInt(), 0);
}

TEST_F(ClassTest, NamesThatAreNoUtf8EntriesEndWithTheChunkNamed) {
    ScriptClassSpec foo{"Foo", "Object", {{0, "x", "I"}}, {{0, "m", "()V"}}, {}};
    struct Row {
        const char* message;
        void (*damage)(ClassChunks&);
    };
    // Each row breaks one index. 999 and -1 lie outside the pool, while thisIndex and superIndex
    // do name entries there, but class entries where a text is needed. The lambdas capture
    // nothing, which is what lets them convert to the plain function pointer in Row.
    const Row rows[] = {
        {"!JavaMachine::addClass: damaged chunk FILD",
         [](ClassChunks& c) { c.fields->at(0)->name = 999; }},
        {"!JavaMachine::addClass: damaged chunk FILD",
         [](ClassChunks& c) { c.fields->at(0)->descriptor = c.thisIndex; }},
        {"!JavaMachine::addClass: damaged chunk MTHD",
         [](ClassChunks& c) { c.methods->at(0)->signature = -1; }},
        {"!JavaMachine::addClass: damaged chunk MTHD",
         [](ClassChunks& c) { c.methods->at(0)->name = c.superIndex; }},
        {"!JavaMachine::addClass: damaged chunk CLSS", [](ClassChunks& c) { c.thisIndex = 0; }},
        {"!JavaMachine::addClass: damaged chunk CLSS", [](ClassChunks& c) { c.superIndex = 77; }},
    };
    for (const Row& row : rows) {
        std::vector<std::uint8_t> bytes = damagedStream(foo, row.damage);
        EXPECT_VM_FATAL(machine->addClass(bytes.data(), static_cast<int>(bytes.size())),
                        row.message);
    }
}
