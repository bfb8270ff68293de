#include "script/runtime/Block.h"

#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fatal.h"

namespace {

Variable* variable_of(T_ListNode* node) {
    return static_cast<Variable*>(node);
}

bool same_name(const char* a, const char* b) {
    return a != nullptr && b != nullptr && sys_strcmp_case(a, b, false) == 0;
}

} // namespace

Block::Block(JavaMachine* owner) : variables(new T_VmList), machine(owner) {}

Block::~Block() {
    dropIndex();
    delete variables;
}

void Block::dropIndex() {
    sys_free(index);
    index = nullptr;
}

void Block::countLookup() {
    ++lookups;
    if (index != nullptr || variableCount == 0 || lookups <= threshold + 10) {
        return;
    }
    index = static_cast<Variable**>(sys_alloc(variableCount * static_cast<int>(sizeof(Variable*))));
    if (index == nullptr) {
        return;
    }
    int i = 0;
    for (T_ListNode* node = variables->first(); node != nullptr; node = node->next()) {
        index[i++] = variable_of(node);
    }
    threshold = 0;
    lookups = 0;
}

bool Block::add(Variable* variable) {
    if (variable != nullptr) {
        if (getAt(indexOf(variable->getName())) != nullptr) {
            vm_fatal("redefinition of block variable \"%s\"", variable->getName());
            return false;
        }
        variables->append(variable);
        ++variableCount;
    }
    dropIndex();
    lookups = 0;
    threshold = 1;
    return true;
}

int Block::indexOf(const char* name) {
    countLookup();
    if (index != nullptr) {
        for (int i = 0; i < variableCount; ++i) {
            if (same_name(index[i]->getName(), name)) {
                return i;
            }
        }
        return -1;
    }
    int i = 0;
    for (T_ListNode* node = variables->first(); node != nullptr; node = node->next(), ++i) {
        if (same_name(variable_of(node)->getName(), name)) {
            return i;
        }
    }
    return -1;
}

Variable* Block::getAt(int position) {
    countLookup();
    if (position < 0 || position >= variableCount) {
        return nullptr;
    }
    if (index != nullptr) {
        return index[position];
    }
    T_ListNode* node = variables->first();
    for (int i = 0; i < position; ++i) {
        node = node->next();
    }
    return variable_of(node);
}

Variable* Block::get(const char* name) {
    return getAt(indexOf(name));
}
