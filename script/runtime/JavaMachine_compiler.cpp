/*
 * Lets the script compiler ask the machine for class and constant-pool facts through CompilerHost,
 * and passes the machine's compile requests on to its compiler. Imports and loaded classes are
 * looked up by the machine, while resource references go straight to the pool the compiler hands
 * in.
 */
#include "script/runtime/vm_compiler_host.h"

#include "script/compiler/CompilerHost.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/Class.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/JavaMachine.h"

namespace {

class MachineCompilerHost : public CompilerHost {
public:
    explicit MachineCompilerHost(JavaMachine* owner) : machine(owner) {}

    std::uint32_t resolveImport(const ATree* classTree, ConstantPool* pool,
                                const char* typeName) override {
        return machine->resolveImport(classTree, pool, typeName);
    }
    int addResRefForId(ConstantPool* pool, std::uint32_t id) override {
        return pool->addResRefForId(id);
    }
    std::uint32_t resolveResRef(ConstantPool* pool, int index) override {
        return pool->resolveResRef(index);
    }
    // Looking up the class may load it. A missing class or field gives 0 and leaves facts
    // untouched.
    int loadedField(ConstantPool* pool, int classIndex, const char* name,
                    FieldFacts* facts) override {
        Class* clazz = machine->getClass(pool, classIndex);
        FieldRef found = clazz != nullptr ? clazz->getField(name) : FieldRef();
        if (!found) {
            return 0;
        }
        facts->flags = found.entry->flags;
        // The descriptor index counts in the pool of the class that owns the field, so reading it
        // from the pool argument could give unrelated text.
        facts->descriptor = found.owner->getPool()->getUtf8(found.entry->descriptor);
        facts->slot = found.owner->fieldSlot(found.entry);
        return 1;
    }
    int loadedFieldCount(ConstantPool* pool, int classIndex, int kind) override {
        Class* clazz = machine->getClass(pool, classIndex);
        return clazz != nullptr ? clazz->countFields(kind) : 0;
    }

private:
    JavaMachine* machine;
};

} // namespace

// The caller owns the host, which keeps a bare pointer to the machine and must not be used after
// it is gone.
CompilerHost* vm_new_compiler_host(JavaMachine* machine) {
    return new MachineCompilerHost(machine);
}

int JavaMachine::compileSource(char* path) {
    return scriptCompiler->compileSource(path);
}

int JavaMachine::compileAll(char* folder) {
    return scriptCompiler->compileAll(folder);
}
