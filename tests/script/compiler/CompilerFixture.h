/*
 * Runs small script sources through the parser and the compiler, then reads the result back for
 * comparison. compile_text writes the text to a file, parses it and passes the tree and its
 * constant pool to the ScriptCompiler under test. TestCompilerHost stands in for the outside world
 * with tables that a test fills before compiling. The class file that comes out is read by
 * read_file_bytes and split into records, which a ReadClasses sink keeps so that tests can ask for
 * a method or an initialiser as tree text.
 */
#pragma once

#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "script/compiler/ATree.h"
#include "script/compiler/CompilerHost.h"
#include "script/compiler/Parser.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/ClassChunkReader.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/TreeTable.h"
#include "tests/script/compiler/ScriptSource.h"
#include "tests/script/compiler/TreeText.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A class the stand-in loader has "loaded": its descriptor, its superclass's
// (empty for none) and its fields in declaration order.
struct LoadedField {
    // Both strings are bare pointers, so they must outlive the entry; string literals do.
    const char* name;
    // Bit 8 splits the fields into two kinds, and each kind has its own slot numbering.
    int flags;
    const char* descriptor;
};
struct LoadedClass {
    std::string descriptor;
    std::string superDescriptor;
    std::vector<LoadedField> fields;
};

// The compiler's host for tests: simple names resolve to the ids given,
// every resource reference names "system.rpk", and fields come from the
// loaded classes given. A class that is not there has no fields.
class TestCompilerHost : public CompilerHost {
public:
    std::vector<std::pair<std::string, std::uint32_t>> ids;
    std::vector<LoadedClass> loaded;
    int loadedLookups = 0;
    // Called at every loaded-field lookup, while the compilation runs.
    std::function<void(ConstantPool* pool)> onLoadedField;

    std::uint32_t resolveImport(const ATree*, ConstantPool*, const char* typeName) override {
        std::string name = typeName;
        // A name in descriptor form loses its first and last character before the search: "LCar;"
        // is looked up as "Car".
        if (!name.empty() && name.back() == ';') {
            name = name.substr(1, name.size() - 2);
        }
        // The first match wins, so a second entry for the same simple name has no effect. An
        // unknown name gives 0.
        for (const auto& [simple, id] : ids) {
            if (simple == name) {
                return id;
            }
        }
        return 0;
    }
    int addResRefForId(ConstantPool* pool, std::uint32_t id) override {
        // The reference keeps only the low 16 bits: 0x00010005 is stored as number 5.
        // resolveResRef puts 0x00010000 back, so only ids with that upper half survive the round
        // trip.
        return pool->addResRef(pool->addUtf8("system.rpk"), static_cast<int>(id & 0xFFFFu));
    }
    std::uint32_t resolveResRef(ConstantPool* pool, int index) override {
        const PoolEntry* entry = pool->getEntry(index);
        return entry != nullptr && entry->tag == CPN_RESREF
                   ? 0x00010000u | static_cast<std::uint32_t>(entry->a)
                   : 0;
    }
    int loadedField(ConstantPool* pool, int classIndex, const char* name,
                    FieldFacts* facts) override {
        // Counted before the search, so lookups that find nothing count too.
        ++loadedLookups;
        // The hook runs before the search, so a change it makes to the pool or to loaded already
        // applies to this lookup.
        if (onLoadedField) {
            onLoadedField(pool);
        }
        // The search starts at the class itself and climbs, so a field hides one of the same name
        // in a superclass. A superDescriptor without an entry in loaded ends the climb; the chain
        // must not form a circle.
        for (const LoadedClass* c = find(pool, classIndex); c != nullptr;
             c = find(c->superDescriptor)) {
            // Goes backwards, so of two fields with one name in the same class the later one is
            // found.
            for (std::size_t i = c->fields.size(); i-- > 0;) {
                const LoadedField& field = c->fields[i];
                if (std::strcmp(field.name, name) == 0) {
                    facts->flags = field.flags;
                    facts->descriptor = field.descriptor;
                    // Slots of one kind run on from the topmost superclass downwards. With two
                    // plain fields above and own fields {flags 8, plain, plain}, the last one gets
                    // 2 + 1 = 3.
                    facts->slot =
                        countAbove(c, field.flags & 8) + countBefore(c, i, field.flags & 8);
                    return 1;
                }
            }
        }
        return 0;
    }
    // The total includes the superclasses, so it is also the first free slot of that kind for a
    // subclass. kind must be 0 or 8; an unknown class counts 0.
    int loadedFieldCount(ConstantPool* pool, int classIndex, int kind) override {
        const LoadedClass* c = find(pool, classIndex);
        return c != nullptr ? countAbove(c, kind) + countBefore(c, c->fields.size(), kind) : 0;
    }

private:
    const LoadedClass* find(const std::string& descriptor) const {
        for (const LoadedClass& c : loaded) {
            if (c.descriptor == descriptor) {
                return &c;
            }
        }
        return nullptr;
    }
    const LoadedClass* find(ConstantPool* pool, int classIndex) const {
        const PoolEntry* entry = pool->getEntry(classIndex);
        // A class entry holds the index of its descriptor text. Any other entry yields null, which
        // must not reach the std::string constructor below.
        const char* name =
            entry != nullptr && entry->tag == CPN_CLASS ? pool->getUtf8(entry->a) : nullptr;
        return name != nullptr ? find(std::string(name)) : nullptr;
    }
    static int countBefore(const LoadedClass* c, std::size_t end, int kind) {
        int count = 0;
        for (std::size_t i = 0; i < end; ++i) {
            count += (c->fields[i].flags & 8) == kind ? 1 : 0;
        }
        return count;
    }
    int countAbove(const LoadedClass* c, int kind) const {
        const LoadedClass* up = find(c->superDescriptor);
        return up != nullptr ? countAbove(up, kind) + countBefore(up, up->fields.size(), kind) : 0;
    }
};

// The records of every class of a class stream, owned here.
class ReadClasses : public ClassChunkSink {
public:
    ~ReadClasses() override {
        // The records belong to this object, so a pointer from methodEntry is valid only as long
        // as it lives.
        for (ClassChunks& c : classes) {
            delete c.classTree;
            delete c.pool;
            delete c.trees;
            delete c.fields;
            delete c.methods;
        }
    }
    void takeClass(const ClassChunks& chunks) override { classes.push_back(chunks); }

    // The text of the method named name (first match) of class index.
    std::string method(int index, const char* name) {
        ClassChunks& c = classes.at(static_cast<std::size_t>(index));
        for (int i = 0; c.methods != nullptr && i < c.methods->count(); ++i) {
            const char* own = c.pool->getUtf8(c.methods->at(i)->name);
            if (own != nullptr && std::strcmp(own, name) == 0) {
                // code numbers the trees from 1, so code 1 is trees->at(0).
                return tree_text(c.trees->at(c.methods->at(i)->code - 1), c.pool);
            }
        }
        // A readable text instead of a failure, so that the mismatch shows up in the caller's
        // comparison.
        return "(no method)";
    }
    const MethodEntry* methodEntry(int index, const char* name) {
        ClassChunks& c = classes.at(static_cast<std::size_t>(index));
        for (int i = 0; c.methods != nullptr && i < c.methods->count(); ++i) {
            const char* own = c.pool->getUtf8(c.methods->at(i)->name);
            if (own != nullptr && std::strcmp(own, name) == 0) {
                return c.methods->at(i);
            }
        }
        return nullptr;
    }
    // The text of the initialiser tree of the field named name.
    std::string initializer(int index, const char* name) {
        ClassChunks& c = classes.at(static_cast<std::size_t>(index));
        for (int i = 0; c.fields != nullptr && i < c.fields->count(); ++i) {
            const char* own = c.pool->getUtf8(c.fields->at(i)->name);
            if (own != nullptr && std::strcmp(own, name) == 0) {
                int number = c.fields->at(i)->initializer;
                // Number 0 means that the field has no initialiser; other numbers count from 1, as
                // for method code.
                return number == 0 ? "(none)" : tree_text(c.trees->at(number - 1), c.pool);
            }
        }
        return "(no field)";
    }

    std::vector<ClassChunks> classes;
};

inline std::vector<std::uint8_t> read_file_bytes(const char* name) {
    void* buffer = nullptr;
    int size = sys_file_read_all(name, &buffer);
    std::vector<std::uint8_t> bytes;
    // An empty file or a failed read leaves the vector empty, and callers test for that.
    if (size > 0) {
        bytes.assign(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + size);
    }
    sys_free(buffer);
    return bytes;
}

// Parses text (as the file "in.java") and hands the tree to the compiler's
// back end with prefix; the class file it writes is then read back into
// classes (when classFile is given).
inline void compile_text(ScriptCompiler& compiler, const std::string& text, const char* prefix = "",
                         const char* classFile = nullptr, ReadClasses* classes = nullptr) {
    write_source("in.java", text);
    auto* pool = new ConstantPool;
    int handle = start_source("in.java", pool);
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(yyparse(), 0) << text;
    sys_file_close(handle);
    compiler.compileHook(vm_parser_take_root(), pool, prefix);
    if (classFile != nullptr && classes != nullptr) {
        std::vector<std::uint8_t> bytes = read_file_bytes(classFile);
        ASSERT_FALSE(bytes.empty()) << classFile;
        // Classes are appended, so a ReadClasses used for two compilations holds the first one's
        // classes in front.
        ASSERT_GT(vm_read_class_chunks(bytes.data(), static_cast<int>(bytes.size()), *classes), 0);
    }
}
