/*
 * Builds a script class from its loaded records, or as an array class, and answers lookups of its
 * fields, methods, code and statics. Both constructors settle the name and superclass first and
 * end in initStaticChain, which enters the class in the machine's list and runs the static
 * initialisers. Name lookups walk from the class towards the root, while statics and instance
 * fields are laid out from the root down. Answers that depend on which classes are loaded are kept
 * with the machine's classGeneration and ignored once it has moved on; layouts and compiled code
 * are made once and stay.
 */
#include "script/runtime/Class.h"

#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "script/compiler/ATree.h"
#include "script/runtime/Block.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/Instance.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/Signature.h"
#include "script/runtime/Thread.h"
#include "script/runtime/TreeCode.h"
#include "script/runtime/TreeTable.h"
#include "script/runtime/Value.h"
#include "script/runtime/ValueOperators.h"
#include "script/runtime/Variable.h"
#include "script/runtime/vm_fatal.h"

#include <cstring>

namespace {

// Deeper chains than this are not followed (a class file cannot make one
// without a superclass cycle, which the loader never builds).
constexpr int kMaxDepth = 256;

} // namespace

Class::Class(JavaMachine* owner, ATree* tree, ConstantPool* classPool, TreeTable* codeTrees,
             FieldTable* fieldTable, MethodTable* methodTable, int thisIndex, int superIndex)
    : trees(codeTrees), fields(fieldTable), methods(methodTable), classTree(tree), machine(owner),
      pool(classPool) {
    // The name must be the interned text, because initStatics compares it with field types by
    // pointer.
    name = machine->internName(nullptr, pool->getUtf8(pool->getClass(thisIndex)));
    resourceId = pool->resolveResRef(pool->getClass_ResRef(thisIndex));
    // A negative index means there is no superclass. Otherwise it must be set before
    // initStaticChain, which follows the superclass links to find the statics to copy.
    if (superIndex >= 0) {
        superclass = machine->getSuperclass(name, pool, superIndex);
    }
    initStaticChain("THRD-CLASSVAR-INI", true);
}

Class::Class(JavaMachine* owner, const char* arrayDescriptor)
    : name(arrayDescriptor), machine(owner), pool(new ConstantPool) {
    // getClass takes the superclass as a class entry of a pool, so the array's own pool must hold
    // an entry for "LObject;". It is added here when the lookup does not find one.
    int objectName = pool->findUtf8("LObject;");
    int objectClass = objectName >= 0 ? pool->findClass(objectName) : -1;
    if (objectClass < 0) {
        std::uint32_t id = machine->resolveImport(nullptr, pool, "LObject;");
        objectClass = pool->addClass(pool->addUtf8("LObject;"), pool->addResRefForId(id));
    }
    superclass = machine->getClass(pool, objectClass);
    initStaticChain("THRD-ACLASSVAR-INI", false);
}

Class::~Class() {
    // The length of compiled is trees->count(), so this loop has to run before trees is deleted.
    for (int i = 0; compiled != nullptr && i < trees->count(); ++i) {
        delete compiled[i];
    }
    sys_free(compiled);
    sys_free(compileFailed);
    if (layout != nullptr) {
        sys_free(layout->fields);
        delete layout;
    }
    delete classTree;
    delete trees;
    delete fields;
    delete methods;
    delete statics;
    delete pool;
}

// Makes the statics block and fills it by calling initStatics for each class of the chain,
// ancestors first, on a temporary thread that is stopped and deleted at the end. For array classes
// the recursion check is off.
void Class::initStaticChain(const char* threadName, bool checkRecursion) {
    auto* thread = new Thread(machine, 10, VM_THREAD_TEMPORARY, threadName);
    statics = new Block(machine);
    // The class is listed before its initialisers run, so script code started by them already
    // meets it in the machine's list. Raising the generation makes the method hits and thread
    // answers kept by other classes stale.
    machine->classList()->append(this);
    ++machine->classGeneration;
    Class* chain[kMaxDepth];
    int count = chainFromRoot(chain, kMaxDepth);
    for (int i = 0; i < count; ++i) {
        initStatics(chain[i], thread, checkRecursion);
    }
    thread->stop();
    delete thread;
}

int Class::depth() {
    int n = 0;
    for (Class* at = this; at != nullptr && n < kMaxDepth; at = at->superclass) {
        ++n;
    }
    return n;
}

// Fills the array from its end, since the links lead only upwards: for C derived from B derived
// from A the count is 3, and C goes to 2, B to 1 and A to 0. If the chain is longer than room, the
// classes nearest the root are left out.
int Class::chainFromRoot(Class** chain, int room) {
    int count = depth();
    if (count > room) {
        count = room;
    }
    Class* at = this;
    for (int i = count - 1; i >= 0; --i, at = at->superclass) {
        chain[i] = at;
    }
    return count;
}

// Every class runs the initialisers of its ancestors' statics again for its own copies. The name
// and type indices belong to the declaring class's pool, so they are read through owner and not
// through this class.
void Class::initStatics(Class* owner, Thread* thread, bool checkRecursion) {
    FieldTable* table = owner->fields;
    for (int i = 0; table != nullptr && i < table->count(); ++i) {
        FieldEntry* field = table->at(i);
        if ((field->flags & VM_ACC_STATIC) == 0) {
            continue;
        }
        const char* type = machine->internName(nullptr, owner->pool->getUtf8(field->descriptor));
        auto* variable = new Variable(type, owner->pool->getUtf8(field->name));
        // A variable the block does not accept still belongs to this function, so it is deleted,
        // and its initialiser does not run.
        if (!statics->add(variable)) {
            delete variable;
            continue;
        }
        ATree* initializer = owner->codeTree(field->initializer);
        if (initializer == nullptr) {
            continue;
        }
        // Both texts are interned, so equal types are equal pointers. name is that of the class
        // being built, not of owner: a class that merely inherits a static of its superclass's
        // type does not trip this check.
        if (checkRecursion && type == name) {
            vm_fatal("Class::Class: self-contained recursive structure in%s", type);
            return;
        }
        // The initialiser runs in the declaring class's context, so its own
        // static references reach that class's copies.
        auto* frame = new CallFrame(thread, owner, initializer, nullptr, 0, nullptr);
        thread->runInitializer(frame, initializer, variable);
        delete frame;
    }
}

Class* Class::isSubclassOf(const char* className) {
    // The name is resolved once and the chain is then compared by Class pointer. A class that is
    // not loaded gives null without a walk.
    Class* target = machine->findClass(className);
    if (target == nullptr) {
        return nullptr;
    }
    int n = 0;
    for (Class* at = this; at != nullptr && n < kMaxDepth; at = at->superclass, ++n) {
        if (at == target) {
            return target;
        }
    }
    return nullptr;
}

// The nearest declaration wins, so a field hides an ancestor's field of the same name. The owner
// is returned with the entry because the entry's indices only have meaning in that class's pool.
FieldRef Class::getField(const char* fieldName) {
    FieldRef found;
    if (fieldName == nullptr) {
        vm_fatal("Class::getField: bad parameters");
        return found;
    }
    int n = 0;
    for (Class* at = this; at != nullptr && n < kMaxDepth; at = at->superclass, ++n) {
        if (FieldEntry* entry = at->getOwnField(fieldName)) {
            found.owner = at;
            found.entry = entry;
            return found;
        }
    }
    return found;
}

FieldEntry* Class::getOwnField(const char* fieldName) {
    if (fieldName == nullptr) {
        vm_fatal("Class::getField: bad parameters.");
        return nullptr;
    }
    // A name that is not in the pool cannot belong to a field of this class, so a negative index
    // skips the loop.
    int index = pool->findUtf8(fieldName);
    for (int i = 0; index >= 0 && fields != nullptr && i < fields->count(); ++i) {
        if (fields->at(i)->name == index) {
            return fields->at(i);
        }
    }
    return nullptr;
}

int Class::countFields(int kind) {
    int count = 0;
    int n = 0;
    for (Class* at = this; at != nullptr && n < kMaxDepth; at = at->superclass, ++n) {
        for (int i = 0; at->fields != nullptr && i < at->fields->count(); ++i) {
            // The masked flag is compared with kind itself, so kind must be 0 or VM_ACC_STATIC
            // (8); passing 1 for "static" would count nothing.
            if ((at->fields->at(i)->flags & VM_ACC_STATIC) == kind) {
                ++count;
            }
        }
    }
    return count;
}

// The entry must come from this class's own table, so call this on the owner that getField
// returned. With two instance fields in the ancestors and a table of static s, then x and y, y
// gets 2 + 1 = 3, because s is of the other kind. An entry that is not in the table gives the slot
// after the last one.
int Class::fieldSlot(const FieldEntry* entry) {
    int kind = entry->flags & VM_ACC_STATIC;
    int slot = superclass != nullptr ? superclass->countFields(kind) : 0;
    for (int i = 0; fields != nullptr && i < fields->count() && fields->at(i) != entry; ++i) {
        if ((fields->at(i)->flags & VM_ACC_STATIC) == kind) {
            ++slot;
        }
    }
    return slot;
}

MethodRef Class::getMethodRef(const char* methodName, Signature* arguments) {
    MethodRef found;
    if (methodName == nullptr || arguments == nullptr) {
        vm_fatal("Class::getMethodRef: bad parameters");
        return found;
    }
    int n = 0;
    // getmethod makes both its passes on one class before the walk goes up, so a match by
    // conversion in a subclass wins over an exact match in an ancestor.
    for (Class* at = this; at != nullptr && n < kMaxDepth; at = at->superclass, ++n) {
        if (MethodEntry* entry = at->getmethod(methodName, arguments)) {
            found.owner = at;
            found.entry = entry;
            return found;
        }
    }
    return found;
}

Signature* Class::makeSignature(MethodEntry* entry) {
    // The signature index refers to this class's pool, so the entry must be one of this class's
    // methods. The result is stored in the entry, and methodSignature returns it from then on.
    entry->parsedSignature = new Signature(machine, pool->getUtf8(entry->signature));
    return entry->parsedSignature;
}

const char* Class::methodName(MethodEntry* entry) {
    if (entry->nameText == nullptr) {
        entry->nameText = pool->getUtf8(entry->name);
    }
    return entry->nameText;
}

// arguments must not be null; getMethodRef checks that before it calls.
MethodEntry* Class::getmethod(const char* methodName, Signature* arguments) {
    if (methodName == nullptr) {
        vm_fatal("Class::getmethod: null pointer.");
        return nullptr;
    }
    int index = pool->findUtf8(methodName);
    if (index < 0 || methods == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < methods->count(); ++i) {
        MethodEntry* entry = methods->at(i);
        if (entry->name == index && methodSignature(entry)->equals(*arguments)) {
            return entry;
        }
    }
    // No exact match, so conversions are tried. Table order decides here: of two overloads that
    // both accept the arguments, the earlier one is returned even if the later one is closer.
    int count = arguments->paramCount();
    for (int i = 0; i < methods->count(); ++i) {
        MethodEntry* entry = methods->at(i);
        Signature* declared = methodSignature(entry);
        if (entry->name != index || declared->paramCount() != count) {
            continue;
        }
        bool accepted = true;
        for (int p = count - 1; p >= 0 && accepted; --p) {
            accepted = machine->isAssignable(arguments->paramType(p), declared->paramType(p));
        }
        if (accepted) {
            return entry;
        }
    }
    return nullptr;
}

// Types are compared by pointer and must therefore be interned, while the name is compared as
// text. Unused slots have a null entry and are skipped. Since keepMethod stores no list longer
// than kCallTypes, the count test also keeps the type loop inside hit.types.
MethodRef Class::foundMethod(const char* methodName, const char* const* types, int count) const {
    unsigned generation = machine->classGeneration;
    for (const MethodHit& hit : methodHits) {
        if (hit.method.entry == nullptr || hit.count != count || hit.generation != generation) {
            continue;
        }
        bool same = true;
        for (int i = 0; i < count && same; ++i) {
            same = hit.types[i] == types[i];
        }
        if (same && std::strcmp(hit.name, methodName) == 0) {
            return hit.method;
        }
    }
    return MethodRef{};
}

void Class::keepMethod(const char* methodName, const char* const* types, int count,
                       const MethodRef& method) {
    // Longer names and argument lists are rare and simply not kept.
    if (count < 0 || count > kCallTypes || sys_strlen(methodName) >= kMethodHitText) {
        return;
    }
    // The slots are used in turn: the ninth result kept overwrites the first. The length test
    // above leaves room for the terminating zero, as 31 characters plus the zero fill the 32
    // bytes.
    MethodHit& hit = methodHits[nextMethodHit];
    nextMethodHit = (nextMethodHit + 1) % kMethodHits;
    sys_strcpy(hit.name, methodName);
    for (int i = 0; i < count; ++i) {
        hit.types[i] = types[i];
    }
    hit.count = count;
    hit.generation = machine->classGeneration;
    hit.method = method;
}

// Tree numbers start at 1, so number 1 is position 0. Number 0 gives null, which callers such as
// initStatics take as "no initialiser".
ATree* Class::codeTree(int number) const {
    if (trees == nullptr || number < 1 || number > trees->count()) {
        return nullptr;
    }
    return trees->at(number - 1);
}

// The slow path behind treeCode: it makes the two arrays on the first call for a valid number,
// then compiles the tree unless that was already tried.
TreeCode* Class::compileTree(int number) {
    if (trees == nullptr || number < 1 || number > trees->count()) {
        return nullptr;
    }
    if (compiled == nullptr) {
        int count = trees->count();
        compiled = static_cast<TreeCode**>(sys_alloc(count * static_cast<int>(sizeof(TreeCode*))));
        compileFailed = static_cast<bool*>(sys_alloc(count * static_cast<int>(sizeof(bool))));
        // Both arrays must exist or neither, because later calls test only compiled before they
        // use compileFailed. After a failed allocation the next call tries again.
        if (compiled == nullptr || compileFailed == nullptr) {
            sys_free(compiled);
            sys_free(compileFailed);
            compiled = nullptr;
            compileFailed = nullptr;
            return nullptr;
        }
        for (int i = 0; i < count; ++i) {
            compiled[i] = nullptr;
            compileFailed[i] = false;
        }
        compiledCount = count;
    }
    int at = number - 1;
    if (compiled[at] == nullptr && !compileFailed[at]) {
        compiled[at] = TreeCode::compile(machine, this, trees->at(at));
        // A null result alone would look like a tree not yet compiled, so the failure is marked
        // and the tree is not compiled again on every call.
        compileFailed[at] = compiled[at] == nullptr;
    }
    return compiled[at];
}

// Only the roots held in the table match, by pointer; a node inside a tree gives null. The
// position is turned back into a 1-based number for treeCode.
TreeCode* Class::codeOfTree(const ATree* root) {
    for (int i = 0; root != nullptr && trees != nullptr && i < trees->count(); ++i) {
        if (trees->at(i) == root) {
            return treeCode(i + 1);
        }
    }
    return nullptr;
}

// Works in two passes over the chain: the first counts the instance fields to size the array, the
// second fills it. Statics are skipped in both, so the count and the entries written agree.
Class::InstanceLayout* Class::instanceLayout() {
    if (layout != nullptr) {
        return layout;
    }
    layout = new InstanceLayout;
    Class* chain[kMaxDepth];
    int depth = chainFromRoot(chain, kMaxDepth);
    int total = 0;
    for (int c = 0; c < depth; ++c) {
        FieldTable* table = chain[c]->fields;
        for (int i = 0; table != nullptr && i < table->count(); ++i) {
            total += (table->at(i)->flags & VM_ACC_STATIC) == 0 ? 1 : 0;
        }
    }
    layout->fields = static_cast<InstanceField*>(
        sys_alloc((total > 0 ? total : 1) * static_cast<int>(sizeof(InstanceField))));
    for (int c = 0; c < depth && layout->fields != nullptr; ++c) {
        Class* owner = chain[c];
        FieldTable* table = owner->fields;
        for (int i = 0; table != nullptr && i < table->count(); ++i) {
            FieldEntry* field = table->at(i);
            if ((field->flags & VM_ACC_STATIC) != 0) {
                continue;
            }
            // Root first and in table order, the position reached here is the one fieldSlot
            // computes for the field in its declaring class. Changing one order without the other
            // would mix up the variables.
            InstanceField& made = layout->fields[layout->count++];
            made.type = machine->internName(nullptr, owner->pool->getUtf8(field->descriptor));
            made.name = owner->pool->getUtf8(field->name);
            made.owner = owner;
            made.initializer = owner->codeTree(field->initializer);
            layout->anyInitializer = layout->anyInitializer || made.initializer != nullptr;
        }
    }
    return layout;
}

bool Class::derivesFromThread() {
    // threadKnown is needed besides the generation, because threadGeneration starts at 0 and could
    // equal the machine's counter before anything was worked out.
    if (!threadKnown || threadGeneration != machine->classGeneration) {
        threadDerived = isSubclassOf("LThread;") != nullptr;
        threadGeneration = machine->classGeneration;
        threadKnown = true;
    }
    return threadDerived;
}

Variable* Class::getStaticAt(int position) {
    return statics != nullptr ? statics->getAt(position) : nullptr;
}

// An inherited static found here is this class's own copy, so writing to it leaves the ancestor's
// variable unchanged.
Variable* Class::getStatic(const char* staticName) {
    return statics != nullptr ? statics->get(staticName) : nullptr;
}

int Class::callStatic(Thread* thread, const char* methodName) {
    return thread->callMethod(this, nullptr, methodName);
}

Instance* Class::newInstance() {
    auto* instance = new Instance;
    instance->initialize(this, 0);
    return instance;
}
