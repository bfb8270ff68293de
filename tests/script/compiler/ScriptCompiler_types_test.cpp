/*
 * Checks the text forms of types and method signatures without running the parser. type_node
 * builds the trees by hand, with names stored in the same pool that is passed to the compiler,
 * because the nodes hold only pool indexes. The results come back as allocated text, which taken
 * copies and frees.
 */
#include "script/compiler/ScriptCompiler.h"

#include "tests/script/compiler/CompilerFixture.h"
#include "tests/script/script_fatal.h"
#include "tests/support/WorkFolder.h"

#include <gtest/gtest.h>

namespace {

// Types built as the parser builds them, names in pool.
ATree* type_node(ConstantPool& pool, int code, const char* dotted = nullptr, int dims = 0) {
    auto* type = new ATree(JT_TYPE, static_cast<std::uint32_t>(code));
    if (dotted != nullptr) {
        auto* name = new ATree(JT_NAME);
        std::string text = dotted;
        std::size_t start = 0;
        // Splits at the dots, so a.b.Car gives three JT_IDENT children in order. For the last part
        // dot is npos, and the oversized length makes substr take everything that is left.
        for (;;) {
            std::size_t dot = text.find('.', start);
            std::string part = text.substr(start, dot - start);
            name->addChild(
                new ATree(JT_IDENT, static_cast<std::uint32_t>(pool.addUtf8(part.c_str()))));
            if (dot == std::string::npos) {
                break;
            }
            start = dot + 1;
        }
        type->addChild(name);
    }
    if (dims > 0) {
        type->addChild(new ATree(JT_DIMS, static_cast<std::uint32_t>(dims)));
    }
    return type;
}

// Takes over the text and releases it, so a result must not be passed twice. Null becomes a
// visible word, since a std::string cannot be built from it.
std::string taken(char* text) {
    std::string copy = text != nullptr ? text : "(null)";
    sys_free(text);
    return copy;
}

TEST(ScriptCompilerTypes, DescriptorsOfDeclaredTypes) {
    ConstantPool pool;
    ScriptCompiler compiler(nullptr);
    struct Row {
        int code;
        const char* name;
        int dims;
        const char* descriptor;
    };
    // Dimensions go in front as one bracket each, so code 2 with two of them gives [[I. Named
    // types turn their dots into slashes between L and a semicolon.
    static const Row rows[] = {
        {2, nullptr, 2, "[[I"},         {3, nullptr, 0, "F"},    {7, nullptr, 0, "V"},
        {4, "a.b.Car", 0, "La.b.Car;"}, {5, "Car", 1, "[LCar;"}, {6, "Runnable", 0, "LRunnable;"},
    };
    for (const Row& row : rows) {
        ATree* type = type_node(pool, row.code, row.name, row.dims);
        EXPECT_EQ(taken(compiler.getTypeName(&pool, type)), row.descriptor);
        delete type;
    }
}

TEST(ScriptCompilerTypes, SignaturesOfMethodsAndConstructors) {
    ConstantPool pool;
    ScriptCompiler compiler(nullptr);
    ATree params(JT_PARAMS);
    auto* x = new ATree(JT_VAR, static_cast<std::uint32_t>(pool.addUtf8("x")));
    x->addChild(type_node(pool, 2));
    auto* c = new ATree(JT_VAR, static_cast<std::uint32_t>(pool.addUtf8("c")));
    c->addChild(type_node(pool, 4, "Car"));
    params.addChild(x);
    params.addChild(c);
    ATree* floatType = type_node(pool, 3);
    EXPECT_EQ(taken(compiler.methodSignature(&pool, &params, floatType)), "(ILCar;)F");
    ATree none(JT_PARAMS);
    EXPECT_EQ(taken(compiler.methodSignature(&pool, &none, nullptr)), "()");
    EXPECT_EQ(taken(compiler.methodSignature(&pool, nullptr, nullptr)), "()");
    // This type was never added to a parent, and methodSignature does not take it over, so it is
    // deleted here. A null return type in the calls above leaves nothing after the closing
    // parenthesis.
    delete floatType;
}

TEST(ScriptCompilerTypes, BooleanIsNoType) {
    EXPECT_VM_FATAL(
        {
            ConstantPool pool;
            ScriptCompiler compiler(nullptr);
            ATree* type = type_node(pool, 1);
            compiler.getTypeName(&pool, type);
        },
        "!JavaMachine::getTypeName: unknown type encountered 1");
}

} // namespace
