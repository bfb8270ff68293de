/*
 * Answers the compiler's questions about classes outside the source at hand: which id a type name
 * has, and which slot and flags a field has. Field queries turn a constant pool index into a
 * descriptor, load that class and walk up its superclasses. Loading goes through a cache owned by
 * the host, and may start a nested compilation that comes back into this same host. The compiler
 * must therefore be set before a class file is missing; without it such a class counts as not
 * loaded.
 */
#include "tools/scriptpack/PackHost.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "script/compiler/ATree.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/ClassChunkReader.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/TreeTable.h"

#include "platform/sys_text.h"
#include <cstring>

namespace {

// Keeps the tables of the first class read and deletes those of later ones, since the sink owns
// what it is handed. The kept tables pass on to the Loaded record.
class FirstClass : public ClassChunkSink {
public:
    void takeClass(const ClassChunks& chunks) override {
        if (!taken) {
            first = chunks;
            taken = true;
            return;
        }
        delete chunks.classTree;
        delete chunks.pool;
        delete chunks.trees;
        delete chunks.fields;
        delete chunks.methods;
    }
    ClassChunks first;
    bool taken = false;
};

// Turns "LThing;" into "Thing"; a name without the final semicolon stays as it is, and null gives
// an empty name.
std::string simple_name(const char* typeName) {
    std::string name = typeName != nullptr ? typeName : "";
    if (!name.empty() && name.back() == ';') {
        name = name.substr(1, name.size() - 2);
    }
    return name;
}

// The tag is checked first because only in a class entry is field a taken as the index of the
// name's text.
std::string class_text(ConstantPool* pool, int index) {
    const PoolEntry* entry = pool != nullptr ? pool->getEntry(index) : nullptr;
    const char* text =
        entry != nullptr && entry->tag == CPN_CLASS ? pool->getUtf8(entry->a) : nullptr;
    return text != nullptr ? text : "";
}

} // namespace

PackHost::~PackHost() {
    for (Loaded* loaded : loadedClasses) {
        delete loaded->records.classTree;
        delete loaded->records.pool;
        delete loaded->records.trees;
        delete loaded->records.fields;
        delete loaded->records.methods;
        delete loaded;
    }
}

std::uint32_t PackHost::resolveImport(const ATree*, ConstantPool*, const char* typeName) {
    std::string name = simple_name(typeName);
    for (const ClassEntry& entry : classes) {
        if (sys_strcmp_case(entry.name.c_str(), name.c_str(), true) == 0) {
            return entry.id;
        }
    }
    // No entry may use id 0, as callers take it for "not found".
    return 0;
}

int PackHost::addResRefForId(ConstantPool* pool, std::uint32_t id) {
    return pool->addResRef(pool->addUtf8("system.rpk"), static_cast<int>(id & 0xFFFFu));
}

std::uint32_t PackHost::resolveResRef(ConstantPool* pool, int index) {
    const PoolEntry* entry = pool->getEntry(index);
    return entry != nullptr && entry->tag == CPN_RESREF ? static_cast<std::uint32_t>(entry->a) : 0;
}

PackHost::Loaded* PackHost::load(const std::string& descriptor) {
    for (Loaded* loaded : loadedClasses) {
        if (loaded->descriptor == descriptor) {
            return loaded;
        }
    }
    std::string name = simple_name(descriptor.c_str());
    // Checked before any file access, so a name outside the package never starts a compilation.
    if (resolveImport(nullptr, nullptr, descriptor.c_str()) == 0) {
        return nullptr;
    }
    std::string base = "lang\\" + name;
    std::string path = base + ".class";
    if (!sys_file_exists(path.c_str()) && compiler != nullptr) {
        // compileSource gets a writable buffer holding the path without extension, followed by 16
        // zero bytes that end the string and leave spare room.
        std::vector<char> text(base.begin(), base.end());
        text.resize(text.size() + 16, '\0');
        compiler->compileSource(text.data());
    }
    void* bytes = nullptr;
    int size = sys_file_read_all(path.c_str(), &bytes);
    FirstClass sink;
    if (size > 0) {
        vm_read_class_chunks(static_cast<std::uint8_t*>(bytes), size, sink);
    }
    sys_free(bytes);
    // Failures are not cached, so the next request for this descriptor tries again.
    if (!sink.taken) {
        return nullptr;
    }
    auto* loaded = new Loaded{descriptor, sink.first};
    loadedClasses.push_back(loaded);
    return loaded;
}

PackHost::Loaded* PackHost::superclassOf(Loaded* loaded) {
    if (loaded->records.superIndex < 0) {
        return nullptr;
    }
    return load(class_text(loaded->records.pool, loaded->records.superIndex));
}

// Kind is 0 or 8, the masked flag value itself; the two kinds are numbered separately.
int PackHost::countKind(Loaded* loaded, int kind, int before) {
    int count = 0;
    for (int i = 0; loaded->records.fields != nullptr && i < before; ++i) {
        count += (loaded->records.fields->at(i)->flags & 8) == kind ? 1 : 0;
    }
    return count;
}

int PackHost::loadedField(ConstantPool* pool, int classIndex, const char* name, FieldFacts* facts) {
    for (Loaded* loaded = load(class_text(pool, classIndex)); loaded != nullptr;
         loaded = superclassOf(loaded)) {
        FieldTable* fields = loaded->records.fields;
        for (int i = 0; fields != nullptr && i < fields->count(); ++i) {
            const char* own = loaded->records.pool->getUtf8(fields->at(i)->name);
            if (own == nullptr || std::strcmp(own, name) != 0) {
                continue;
            }
            int kind = fields->at(i)->flags & 8;
            // Inherited fields take the lower slots. With two fields of kind 0 in the superclass
            // and own flags 0, 8, 0, the third own field gets 1 + 2 = slot 3.
            int slot = countKind(loaded, kind, i);
            for (Loaded* up = superclassOf(loaded); up != nullptr; up = superclassOf(up)) {
                slot += countKind(up, kind,
                                  up->records.fields != nullptr ? up->records.fields->count() : 0);
            }
            facts->flags = fields->at(i)->flags;
            facts->descriptor = loaded->records.pool->getUtf8(fields->at(i)->descriptor);
            facts->slot = slot;
            return 1;
        }
    }
    return 0;
}

int PackHost::loadedFieldCount(ConstantPool* pool, int classIndex, int kind) {
    int count = 0;
    for (Loaded* loaded = load(class_text(pool, classIndex)); loaded != nullptr;
         loaded = superclassOf(loaded)) {
        count += countKind(loaded, kind,
                           loaded->records.fields != nullptr ? loaded->records.fields->count() : 0);
    }
    return count;
}
