#include "platform/sys_text.h"
#include "script/compiler/CompileUnit.h"
#include "script/compiler/CompilerHost.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/vm_fatal.h"

namespace {

constexpr int kStatic = 0x08;

CompileUnit* unit_of(T_ListNode* node) {
    return static_cast<CompileUnit*>(node);
}

// The Utf8 text of pool's CPN_CLASS at index; null when it is none. Read
// without the typed getter, whose mismatch is fatal: an index that names no
// class simply has no fields here.
const char* class_name(ConstantPool* pool, int index) {
    const PoolEntry* entry = pool != nullptr ? pool->getEntry(index) : nullptr;
    if (entry == nullptr || entry->tag != CPN_CLASS) {
        return nullptr;
    }
    return pool->getUtf8(entry->a);
}

int count_kind(const FieldTable* fields, int kind, int before) {
    int count = 0;
    for (int i = 0; i < before; ++i) {
        if ((fields->at(i)->flags & kStatic) == kind) {
            ++count;
        }
    }
    return count;
}

} // namespace

ScriptCompiler::ScriptCompiler(CompilerHost* compilerHost) : host(compilerHost) {}

ScriptCompiler::~ScriptCompiler() = default;

int ScriptCompiler::runningCount() const {
    int count = 0;
    for (T_ListNode* node = running.first(); node != nullptr; node = node->next()) {
        ++count;
    }
    return count;
}

CompileUnit* ScriptCompiler::unitNamed(const char* descriptor) {
    if (descriptor == nullptr) {
        return nullptr;
    }
    for (T_ListNode* entry = running.first(); entry != nullptr; entry = entry->next()) {
        auto* compilation = static_cast<Compilation*>(entry);
        for (T_ListNode* node = compilation->units.first(); node != nullptr; node = node->next()) {
            CompileUnit* unit = unit_of(node);
            const char* own = class_name(unit->finalPool, unit->thisIndex);
            if (own != nullptr && sys_strcmp_case(own, descriptor, false) == 0) {
                return unit;
            }
        }
    }
    return nullptr;
}

bool ScriptCompiler::checkAncestry(CompileUnit* unit) {
    int units = 0;
    for (T_ListNode* entry = running.first(); entry != nullptr; entry = entry->next()) {
        auto* compilation = static_cast<Compilation*>(entry);
        for (T_ListNode* node = compilation->units.first(); node != nullptr; node = node->next()) {
            ++units;
        }
    }
    // The unit is named when its chain comes back to it; a chain longer than
    // there are units runs round a cycle above the unit, and a class on it is
    // named.
    CompileUnit* up = unit;
    for (int steps = 0; up->superIndex >= 0; ++steps) {
        CompileUnit* parent = unitNamed(class_name(up->finalPool, up->superIndex));
        if (parent == nullptr) {
            return true;
        }
        if (parent == unit || steps > units) {
            const char* name = class_name(parent->finalPool, parent->thisIndex);
            vm_fatal("JavaMachine::compileHook: cyclic inheritance involving \"%s\"",
                     name != nullptr ? name : "");
            return false;
        }
        up = parent;
    }
    return true;
}

int ScriptCompiler::findField(ConstantPool* pool, int classIndex, const char* name,
                              FieldFacts* facts) {
    if (name == nullptr) {
        return 0;
    }
    CompileUnit* unit = unitNamed(class_name(pool, classIndex));
    if (unit == nullptr) {
        return host != nullptr ? host->loadedField(pool, classIndex, name, facts) : 0;
    }
    // Found among the running compilations: the later of two declarations of
    // one name wins, then the superclass chain.
    CompileUnit* owner = nullptr;
    int position = -1;
    while (unit != nullptr && owner == nullptr) {
        for (int i = unit->fields->count() - 1; i >= 0; --i) {
            const FieldEntry* field = unit->fields->at(i);
            const char* text = unit->finalPool->getUtf8(field->name);
            if (text != nullptr && sys_strcmp_case(text, name, false) == 0) {
                owner = unit;
                position = i;
                break;
            }
        }
        if (owner != nullptr) {
            break;
        }
        if (unit->superIndex < 0) {
            return 0;
        }
        CompileUnit* parent = unitNamed(class_name(unit->finalPool, unit->superIndex));
        if (parent == nullptr) {
            return host != nullptr
                       ? host->loadedField(unit->finalPool, unit->superIndex, name, facts)
                       : 0;
        }
        unit = parent;
    }
    const FieldEntry* field = owner->fields->at(position);
    int kind = field->flags & kStatic;
    int slot = count_kind(owner->fields, kind, position);
    // Every ancestor that is still being compiled adds all its fields of the
    // kind; the first loaded one adds its whole ancestry's count.
    for (CompileUnit* up = owner; up->superIndex >= 0;) {
        CompileUnit* parent = unitNamed(class_name(up->finalPool, up->superIndex));
        if (parent == nullptr) {
            if (host != nullptr) {
                slot += host->loadedFieldCount(up->finalPool, up->superIndex, kind);
            }
            break;
        }
        slot += count_kind(parent->fields, kind, parent->fields->count());
        up = parent;
    }
    facts->flags = field->flags;
    facts->descriptor = owner->finalPool->getUtf8(field->descriptor);
    facts->slot = slot;
    return 1;
}

int ScriptCompiler::fieldFlags(ConstantPool* pool, int classIndex, const char* name) {
    FieldFacts facts;
    return findField(pool, classIndex, name, &facts) != 0 ? facts.flags : 0;
}

const char* ScriptCompiler::fieldDescriptor(ConstantPool* pool, int classIndex, const char* name) {
    FieldFacts facts;
    return findField(pool, classIndex, name, &facts) != 0 ? facts.descriptor : nullptr;
}

int ScriptCompiler::fieldSlot(ConstantPool* pool, int classIndex, const char* name) {
    FieldFacts facts;
    return findField(pool, classIndex, name, &facts) != 0 ? facts.slot : -1;
}
