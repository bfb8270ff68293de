// Names of several components (a.b.c, Class.field, local.field): the
// variable they name, for a value or for the receiver of a call.
#include "script/compiler/ATree.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/Class.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Thread.h"
#include "script/runtime/Variable.h"

namespace {

constexpr std::int32_t kStaticSlot = 0x40000000;

bool is_reference(const char* type) {
    return type != nullptr && (type[0] == 'L' || type[0] == '[');
}

} // namespace

Variable* Thread::evalName(ATree** cursor, bool receiver) {
    ATree* part = *cursor;
    if (part == nullptr) {
        return nullptr;
    }
    Class* clazz = current->clazz;
    ConstantPool* pool = clazz->getPool();
    Variable* found = nullptr;
    switch (part->getType()) {
    case JT_LOCAL_REF:
        found = localSlot(part->getPayload());
        part = part->nextSibling();
        break;
    case JT_FIELD_REF:
        found = fieldRefVariable(part, current->thisInstance, nullptr);
        if (halted) {
            return nullptr;
        }
        part = part->nextSibling();
        break;
    case JT_IDENT: {
        const char* written = pool->getUtf8(part->getPayload());
        Class* named = machine->classFromNameNode(clazz, &part);
        if (named == nullptr) {
            fatalAt("Thread::evalName: class not found");
            return nullptr;
        }
        if (part == nullptr) {
            fatalAt("Thread::evalName: classname found alone");
            return nullptr;
        }
        if (receiver && part->nextSibling() == nullptr) {
            // The last component is the method name: a static call.
            *cursor = part;
            return nullptr;
        }
        const char* name = part->getType() == JT_FIELD_REF ? pool->fieldRefName(part->getPayload())
                                                           : pool->getUtf8(part->getPayload());
        found = named->getStatic(name);
        if (found == nullptr) {
            if (receiver) {
                *cursor = part;
                return nullptr;
            }
            fatalAt("field \"%s\" not found in class \"%s\"", name != nullptr ? name : "",
                    written != nullptr ? written : "");
            return nullptr;
        }
        part = part->nextSibling();
        break;
    }
    default:
        return nullptr;
    }
    while (part != nullptr && found != nullptr && !(receiver && part->nextSibling() == nullptr)) {
        if (!is_reference(found->getType())) {
            fatalAt("Thread::evalName: field access on primitive variable");
            return nullptr;
        }
        Instance* object = found->getInstance();
        if (object == nullptr) {
            if (receiver) {
                fatalAt("Thread::evalName: variable with null reference value, type:%s",
                        found->getType());
            } else {
                fatalAt("Thread::evalName: variable with NULL reference value");
            }
            return nullptr;
        }
        Variable* next = nullptr;
        if (part->getType() == JT_FIELD_REF) {
            int index = part->getPayload();
            int slot = pool->getFieldRef_Index(index);
            if (slot == -1) {
                slot = pool->resolveFieldRef(index, machine);
            }
            if (slot != -1 && (slot & kStaticSlot) != 0) {
                Class* owner = machine->getClass(pool, pool->getFieldRef_Class(index));
                next = owner != nullptr ? owner->getStaticAt(slot & ~kStaticSlot) : nullptr;
            } else if (slot != -1) {
                next = object->getVariableAt(slot);
            }
            if (halted) {
                return nullptr;
            }
        } else if (part->getType() == JT_IDENT) {
            next = object->getVariable(pool->getUtf8(part->getPayload()));
            if (next == nullptr && receiver) {
                *cursor = part;
                return found;
            }
        }
        found = next;
        part = part->nextSibling();
    }
    *cursor = part;
    return found;
}
