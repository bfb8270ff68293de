#pragma once

#include "script/compiler/CompilerHost.h"
#include "script/runtime/ClassChunks.h"

#include <cstdint>
#include <string>
#include <vector>

class ScriptCompiler;

// The class loader of the package build: the classes are the entries of the
// package's "lang" folder, found by name without regard to case, and a
// class's fields come from its class file "lang\Name.class" in the working
// folder, compiled first from "lang\src\Name.java" when it is missing (a
// nested compilation). Resource references name "system.rpk", as the game
// registers it, so no class file holds a build path.
class PackHost : public CompilerHost {
public:
    struct ClassEntry {
        std::string name;
        std::uint32_t id;
    };

    explicit PackHost(std::vector<ClassEntry> entries) : classes(std::move(entries)) {}
    ~PackHost() override;
    void setCompiler(ScriptCompiler* owner) { compiler = owner; }

    std::uint32_t resolveImport(const ATree* classTree, ConstantPool* pool,
                                const char* typeName) override;
    int addResRefForId(ConstantPool* pool, std::uint32_t id) override;
    std::uint32_t resolveResRef(ConstantPool* pool, int index) override;
    int loadedField(ConstantPool* pool, int classIndex, const char* name,
                    FieldFacts* facts) override;
    int loadedFieldCount(ConstantPool* pool, int classIndex, int kind) override;

private:
    struct Loaded {
        std::string descriptor;
        ClassChunks records;
    };
    // The records of the class descriptor names, read (and compiled) on
    // first use; null for a class that is not in the folder.
    Loaded* load(const std::string& descriptor);
    Loaded* superclassOf(Loaded* loaded);
    int countKind(Loaded* loaded, int kind, int before);

    std::vector<ClassEntry> classes;
    std::vector<Loaded*> loadedClasses;
    ScriptCompiler* compiler = nullptr;
};
