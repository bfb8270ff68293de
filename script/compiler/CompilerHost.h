#pragma once

#include <cstdint>

class ATree;
class ConstantPool;

// What a loaded class's field tells the compiler.
struct FieldFacts {
    int flags = 0;                    // modifier bits; 0x08 static
    const char* descriptor = nullptr; // owned by the class's pool
    int slot = -1;                    // position in a statics or instance block
};

// What the compiler asks of the class loader and the resource engine above
// it. The script machine answers in the game; build tools and tests put their
// own loaders in its place. Every entry is called on the game thread, during
// a compilation, and may itself compile another source (a class that loads
// through its game type's "script" line); the running compilation stays
// intact across such a call.
class CompilerHost {
public:
    virtual ~CompilerHost() = default;

    // The resource id where the class typeName ("Car" or "LCar;") is stored:
    // through "system" "lang", then the imports of classTree, whose names are
    // texts of pool. 0 when not found.
    virtual std::uint32_t resolveImport(const ATree* classTree, ConstantPool* pool,
                                        const char* typeName) = 0;
    // Finds or adds in pool the CPN_RESREF of resource id: the name its
    // package is registered under (as a Utf8) and the id's low half.
    virtual int addResRefForId(ConstantPool* pool, std::uint32_t id) = 0;
    // The resource id pool's CPN_RESREF at index names; 0 when it names none.
    virtual std::uint32_t resolveResRef(ConstantPool* pool, int index) = 0;

    // The field name of the loaded class that pool's CPN_CLASS at classIndex
    // names, looked up through its ancestors; the class is loaded (and may be
    // compiled) when it is not loaded yet. 1 with facts filled, 0 when the
    // class has no such field. A class that cannot be loaded is the loader's
    // fatal error.
    virtual int loadedField(ConstantPool* pool, int classIndex, const char* name,
                            FieldFacts* facts) = 0;
    // The number of fields of kind (0 instance, 0x08 static) in that loaded
    // class and all its ancestors.
    virtual int loadedFieldCount(ConstantPool* pool, int classIndex, int kind) = 0;
};
