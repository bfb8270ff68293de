/*
 * Turns class descriptions kept in plain structs into the bytes of a class stream. code_stream
 * first builds each class without code, then CodeParser turns every initialiser and body text into
 * a tree, adding names to that class's pool, and the number of the tree is stored in its field or
 * method. The stream is written only after all trees are attached, and the built classes are
 * deleted afterwards. Of the text, only the node kinds are checked; the rest must be well formed.
 */
#pragma once

// Classes whose method bodies and field initialisers are code trees written
// as text, for the interpreter, bridge and collector tests:
//
//   KIND[:int][@line]["text"][(child, child, ...)]
//
// KIND is a node kind without "JT_" (BLOCK, OP, LOCAL_REF, ...); ":int" the
// integer payload (":1.5" a float for FLOAT); "text" a name payload, added to
// the class's pool (for FIELD_REF "Class.field" makes a FieldRef constant,
// unresolved). A node without "@line" takes its parent's line.

#include "script/compiler/ATree.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/TreeTable.h"
#include "tests/fixtures/script_class_builder.h"
#include "tests/fixtures/script_class_stream.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The texts are held as bare pointers, so they must live until code_stream has run; string
// literals do.
struct CodeField {
    int flags;
    const char* name;
    const char* descriptor;
    // Null leaves the field without an initialiser tree.
    const char* initializer = nullptr;
};

struct CodeMethod {
    int flags;
    const char* name;
    const char* signature;
    const char* body = nullptr; // null: no tree (native or empty)
    // Passed on as given and not worked out from the body, so it has to cover every local the body
    // uses.
    int locals = 0;
};

struct CodeClass {
    const char* name;
    const char* superName;
    std::vector<CodeField> fields;
    std::vector<CodeMethod> methods;
};

// Looks a kind up by its exact name. A misspelt kind aborts with a message, because a node of the
// wrong kind would only show up later as a puzzling test failure. A kind used in a test text needs
// a row here.
inline std::uint32_t code_kind(const std::string& name) {
    struct Kind {
        const char* name;
        std::uint32_t type;
    };
    static const Kind kinds[] = {
        {"NAME", JT_NAME},
        {"IDENT", JT_IDENT},
        {"NULL", JT_NULL},
        {"BOOL", JT_BOOL},
        {"INT", JT_INT},
        {"FLOAT", JT_FLOAT},
        {"CHAR", JT_CHAR},
        {"STRING", JT_STRING},
        {"RESOURCE", JT_RESOURCE},
        {"LOCALS", JT_LOCALS},
        {"BLOCK", JT_BLOCK},
        {"ASSIGN", JT_ASSIGN},
        {"OP", JT_OP},
        {"FIELD_ACCESS", JT_FIELD_ACCESS},
        {"ARGS", JT_ARGS},
        {"RETURN", JT_RETURN},
        {"CALL_NAME", JT_CALL_NAME},
        {"METHOD_NAME", JT_METHOD_NAME},
        {"NEW_INIT", JT_NEW_INIT},
        {"EMPTY", JT_EMPTY},
        {"THEN", JT_THEN},
        {"IF", JT_IF},
        {"ELSE", JT_ELSE},
        {"LOOP", JT_LOOP},
        {"LOOP_END", JT_LOOP_END},
        {"BREAK", JT_BREAK},
        {"EXTRA_DIMS", JT_EXTRA_DIMS},
        {"INDEX", JT_INDEX},
        {"THIS_CALL", JT_THIS_CALL},
        {"SUPER_CALL", JT_SUPER_CALL},
        {"SUPER_METHOD_NAME", JT_SUPER_METHOD_NAME},
        {"CONTINUE_AT", JT_CONTINUE_AT},
        {"CONTINUE", JT_CONTINUE},
        {"RETURN_VALUE", JT_RETURN_VALUE},
        {"TYPE_REF", JT_TYPE_REF},
        {"LOCAL_REF", JT_LOCAL_REF},
        {"LOCAL_DEF", JT_LOCAL_DEF},
        {"LOCAL_POP", JT_LOCAL_POP},
        {"METHOD_EXIT", JT_METHOD_EXIT},
        {"CTOR_EXIT", JT_CTOR_EXIT},
        {"FIELD_REF", JT_FIELD_REF},
    };
    for (const Kind& kind : kinds) {
        if (name == kind.name) {
            return kind.type;
        }
    }
    std::fprintf(stderr, "script_code: unknown kind %s\n", name.c_str());
    std::abort();
}

// A recursive parser with one read position shared by all levels: each call to parse takes exactly
// one node with its children and leaves the position just behind it.
class CodeParser {
public:
    // The source is not copied and the pool is held by reference, so both must outlive the parser.
    CodeParser(const char* source, ConstantPool& classPool) : at(source), pool(classPool) {}

    ATree* parse(int line) {
        skip();
        std::string kind;
        while (*at == '_' || (*at >= 'A' && *at <= 'Z')) {
            kind += *at++;
        }
        auto* node = new ATree(code_kind(kind));
        node->setLine(line);
        if (*at == ':') {
            ++at;
            char* end = nullptr;
            // The node type decides how the number is read, so the kind has to be parsed before
            // it.
            if (node->getType() == JT_FLOAT) {
                node->setFloatPayload(std::strtof(at, &end));
            } else {
                // Base 0 also accepts hexadecimal such as 0x10, but it reads a leading 0 as octal,
                // so 010 means 8.
                node->setPayload(static_cast<std::uint32_t>(std::strtol(at, &end, 0)));
            }
            at = end;
        }
        if (*at == '@') {
            ++at;
            char* end = nullptr;
            // Overwriting the parameter is what hands the new line down to the children parsed
            // below.
            line = static_cast<int>(std::strtol(at, &end, 10));
            node->setLine(line);
            at = end;
        }
        if (*at == '"') {
            std::string text;
            ++at;
            // There are no escapes, so a text cannot contain a quote and its closing quote must be
            // present.
            while (*at != '"') {
                text += *at++;
            }
            ++at;
            // A text replaces a payload given with ":int", since a node has only one.
            node->setPayload(static_cast<std::uint32_t>(namePayload(node->getType(), text)));
        }
        skip();
        if (*at == '(') {
            ++at;
            skip();
            while (*at != ')' && *at != 0) {
                node->addChild(parse(line));
                skip();
                // The comma is optional; blanks alone also separate children.
                if (*at == ',') {
                    ++at;
                }
            }
            ++at;
        }
        return node;
    }

private:
    // Returns the pool index that becomes the node's payload: a plain text entry for most kinds, a
    // field reference for FIELD_REF.
    int namePayload(std::uint32_t type, const std::string& text) {
        if (type != JT_FIELD_REF) {
            return pool.addUtf8(text.c_str());
        }
        // "Foo.count" becomes the class "LFoo;" and the name "count". The type is given as "I"
        // whatever the field really is.
        std::size_t dot = text.find('.');
        std::string owner = "L" + text.substr(0, dot) + ";";
        int classIndex = pool.addClass(pool.addUtf8(owner.c_str()), -1);
        int nameType =
            pool.addNameType(pool.addUtf8(text.substr(dot + 1).c_str()), pool.addUtf8("I"));
        return pool.addFieldRef(classIndex, nameType);
    }
    // Skips blanks and newlines but not tabs. It is called around a node, not inside it, so "INT
    // :5" would lose its number.
    void skip() {
        while (*at == ' ' || *at == '\n') {
            ++at;
        }
    }

    const char* at;
    ConstantPool& pool;
};

inline std::vector<std::uint8_t> code_stream(const std::vector<CodeClass>& classes) {
    std::vector<ClassChunks> built;
    for (const CodeClass& code : classes) {
        ScriptClassSpec spec{code.name, code.superName, {}, {}, {}};
        for (const CodeField& field : code.fields) {
            spec.fields.push_back({field.flags, field.name, field.descriptor});
        }
        for (const CodeMethod& method : code.methods) {
            // No ready-made tree is asked for here; the parsed body is attached once the class has
            // been built.
            spec.methods.push_back(
                {method.flags, method.name, method.signature, SCRIPT_FIXTURE_NONE, method.locals});
        }
        ClassChunks chunks = script_fixture_build(spec);
        for (std::size_t i = 0; i < code.fields.size(); ++i) {
            if (code.fields[i].initializer != nullptr) {
                CodeParser parser(code.fields[i].initializer, *chunks.pool);
                // Fields are matched by position, so the built list must keep the order of the
                // description. The number from append is what links the field to its tree.
                chunks.fields->at(static_cast<int>(i))->initializer =
                    chunks.trees->append(parser.parse(1));
            }
        }
        for (std::size_t i = 0; i < code.methods.size(); ++i) {
            if (code.methods[i].body != nullptr) {
                // Each body gets its own parser but shares the pool of its class, and its lines
                // start at 1.
                CodeParser parser(code.methods[i].body, *chunks.pool);
                chunks.methods->at(static_cast<int>(i))->code =
                    chunks.trees->append(parser.parse(1));
            }
        }
        built.push_back(chunks);
    }
    std::vector<std::uint8_t> bytes =
        script_fixture_stream(built.data(), static_cast<int>(built.size()));
    // The chunks are freed only now because the stream was written from them.
    for (ClassChunks& chunks : built) {
        script_fixture_delete(chunks);
    }
    return bytes;
}
