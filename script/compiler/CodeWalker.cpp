/*
 * Prepares a method body or field initializer for running by rewriting its tree in place. One
 * pre-order walk gives each local variable a numbered slot, turns names into slot or field
 * references, and inserts the nodes that pop locals wherever a block, loop or method is left. Open
 * blocks sit on the scopes stack; next is the first free slot and most the highest count reached,
 * and slots are handed out strictly in stack order. Errors are reported through vm_fatal and set
 * failed, which ends the walk.
 */
#include "script/compiler/CodeWalker.h"

#include "platform/sys_text.h"
#include "script/compiler/ATree.h"
#include "script/compiler/CompileUnit.h"
#include "script/compiler/CompilerHost.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/MethodEntry.h"
#include "script/runtime/vm_fatal.h"

namespace {

constexpr int kStatic = 0x08;

} // namespace

// One compile-time scope: the block that opened it and its variables in the
// order declared, named by name-pool texts; only "this" carries a type. The
// compiler keeps its own small record rather than a runtime Block, so it
// needs nothing of the running machine.
struct CodeWalker::Scope {
    ATree* block = nullptr;
    // Parallel lists: entry i of both describes the same variable, and i is also its offset from
    // the scope's first slot.
    T_Container names;
    T_Container types;

    int count() const { return names.count(); }
    int indexOf(const char* name) const {
        for (int i = 0; name != nullptr && i < names.count(); ++i) {
            if (sys_strcmp_case(static_cast<const char*>(names.get(i)), name, false) == 0) {
                return i;
            }
        }
        return -1;
    }
    bool add(const char* name, const char* type) {
        if (names.push(const_cast<char*>(name)) != 0) {
            return false;
        }
        if (types.push(const_cast<char*>(type)) != 0) {
            // Takes the name back so that both lists keep the same length.
            names.pop();
            return false;
        }
        return true;
    }
    const char* typeAt(int position) const { return static_cast<const char*>(types.get(position)); }
};

CodeWalker::CodeWalker(ScriptCompiler* owner, CompileUnit* compiled)
    : compiler(owner), unit(compiled) {}

CodeWalker::~CodeWalker() {
    // Scopes are still open here when a walk stopped on an error.
    while (scopes.count() > 0) {
        delete static_cast<Scope*>(scopes.pop());
    }
}

int CodeWalker::walkMethod(ATree* method, const MethodEntry* entry) {
    inMethod = true;
    inConstructor = method->getType() == JT_CONSTRUCTOR;
    isStatic = (entry->flags & kStatic) != 0;
    // The return type is the text behind the closing parenthesis: "(II)V" gives "V". Without a
    // signature it is empty, which checkReturn treats as void.
    const char* signature = unit->finalPool->getUtf8(entry->signature);
    const char* close = signature != nullptr ? sys_strchr(signature, ')') : nullptr;
    returnType = close != nullptr ? close + 1 : "";
    next = 0;
    most = 0;
    // Parameters are kept aside until the first non-empty block opens, since they share the scope
    // of the method body.
    params = method->findChild(JT_PARAMS);
    bodyPending = true;
    if (!walk(method)) {
        return -1;
    }
    return most;
}

ATree* CodeWalker::walkInitializer(ATree* tree) {
    inMethod = false;
    inConstructor = false;
    next = 0;
    most = 0;
    // A holder gives the tree a parent, so a name standing alone can be
    // replaced like any other.
    ATree holder(JT_BLOCK);
    holder.addChild(tree);
    bool done = walk(&holder);
    ATree* result = holder.firstChild();
    if (result != nullptr) {
        // Detached so that holder's destructor does not delete it. The walker owns the tree from
        // here on: on failure it is deleted, and on success the result may be a different node
        // from the one passed in.
        result->detach();
    }
    if (!done) {
        delete result;
        return nullptr;
    }
    return result;
}

bool CodeWalker::walk(ATree* boundary) {
    ATree* node = boundary->firstChild();
    while (node != nullptr) {
        bool descend = false;
        // enter may replace the node it is given, so the walk must go on from the node it returns.
        node = enter(node, &descend);
        if (node == nullptr || failed) {
            return false;
        }
        if (descend && node->firstChild() != nullptr) {
            node = node->firstChild();
            continue;
        }
        // Climb to the next node in pre-order, ending the scope of every
        // block left on the way.
        while (node != boundary && node->nextSibling() == nullptr) {
            node = node->parent();
            if (node != boundary) {
                // The pops that leave adds go to the end of a block whose children are already
                // done, so the walk does not visit them.
                leave(node);
            }
        }
        if (node == boundary) {
            break;
        }
        node = node->nextSibling();
    }
    return !failed;
}

ATree* CodeWalker::enter(ATree* node, bool* descend) {
    *descend = false;
    switch (node->getType()) {
    case JT_PARAMS:
        return node;
    case JT_BLOCK:
        if (!inMethod) {
            vm_fatal("JavaMachine::compileHook: block found in field initializer code");
            failed = true;
            return nullptr;
        }
        // An empty block opens no scope, and the climb in walk never calls leave for it.
        if (node->firstChild() == nullptr) {
            return node;
        }
        *descend = enterBlock(node);
        return *descend ? node : nullptr;
    case JT_LOCALS:
        *descend = true;
        return enterLocals(node) ? node : nullptr;
    case JT_NAME:
        return resolveName(node);
    case JT_BREAK:
    case JT_CONTINUE:
        return enterJump(node) ? node : nullptr;
    case JT_RETURN_VALUE:
        if (inConstructor) {
            vm_fatal("'return (expr)' statement in constructor");
            failed = true;
            return nullptr;
        }
        insertReturnTail(node);
        *descend = true;
        return node;
    case JT_RETURN:
        insertReturnTail(node);
        return node;
    default:
        *descend = true;
        return node;
    }
}

bool CodeWalker::enterBlock(ATree* block) {
    auto* scope = new Scope;
    if (scope != nullptr) {
        scope->block = block;
    }
    if (scope == nullptr || scopes.push(scope) != 0) {
        delete scope;
        vm_fatal("JavaMachine::compileHook: out of memory");
        failed = true;
        return false;
    }
    // Only the method body goes further; nested blocks start with an empty scope.
    if (!bodyPending) {
        return true;
    }
    // The method body: "this", then the parameters from the last to the
    // first.
    bodyPending = false;
    if (!isStatic) {
        const PoolEntry* self = unit->finalPool->getEntry(unit->thisIndex);
        const char* descriptor = self != nullptr ? unit->finalPool->getUtf8(self->a) : nullptr;
        scope->add("this", descriptor);
        ++next;
    }
    T_Container order;
    for (ATree* var = params != nullptr ? params->firstChild() : nullptr; var != nullptr;
         var = var->nextSibling()) {
        order.push(var);
    }
    // Popping reverses the declared order. For parameters (a, b) of an instance method, "this"
    // gets slot 0, b slot 1 and a slot 2; in a static method b gets 0 and a gets 1.
    while (order.count() > 0) {
        auto* var = static_cast<ATree*>(order.pop());
        const char* name = unit->namePool->getUtf8(var->getPayload());
        if (scope->indexOf(name) >= 0) {
            vm_fatal("compiler: parameter name already exists");
            failed = true;
            return false;
        }
        scope->add(name, nullptr);
        ++next;
    }
    // Has to run before the body is walked, because insertReturnTail later puts nodes behind the
    // return, which would then no longer be the last statement.
    return checkReturn(block);
}

bool CodeWalker::checkReturn(ATree* body) {
    // Only the body's last statement is examined. A non-void method that ends in anything but a
    // return with a value is refused, even if every path inside that last statement returns.
    ATree* last = body->firstChild();
    while (last != nullptr && last->nextSibling() != nullptr) {
        last = last->nextSibling();
    }
    if (last == nullptr) {
        return true;
    }
    if (inConstructor && returnType[0] != '\0') {
        vm_fatal("return type in constructor declaration");
        failed = true;
        return false;
    }
    if (returnType[0] == '\0' || sys_strcmp_case(returnType, "V", false) == 0) {
        if (last->getType() == JT_RETURN_VALUE) {
            vm_fatal("void method returning a value");
            failed = true;
            return false;
        }
        if (last->getType() != JT_RETURN) {
            // Added before the walk goes into the body, so this return is visited later and gets
            // its pops and exit node like a written one. If makeNode fails, addChild ignores the
            // null and failed carries the error.
            body->addChild(makeNode(JT_RETURN, 0, last));
        }
        return !failed;
    }
    if (last->getType() == JT_RETURN_VALUE) {
        return true;
    }
    vm_fatal(last->getType() == JT_RETURN ? "method not returning a value"
                                          : "missing 'return (expr)'");
    failed = true;
    return false;
}

bool CodeWalker::enterLocals(ATree* locals) {
    Scope* scope = innermost();
    for (ATree* var = locals->firstChild(); var != nullptr && var->getType() == JT_VAR;
         var = var->nextSibling()) {
        const char* name = unit->namePool->getUtf8(var->getPayload());
        // Looks at the innermost scope only, so a variable may hide one of the same name in an
        // outer block.
        if (scope == nullptr || scope->indexOf(name) >= 0) {
            vm_fatal("compiler: local name already exists");
            failed = true;
            return false;
        }
        scope->add(name, nullptr);
        // The node's name index gives way to its slot; from here on the name is known only to the
        // scope. With next at 3, two variables get slots 3 and 4 and next becomes 5. All of them
        // are in scope before the walk goes below this node.
        var->setType(JT_LOCAL_DEF);
        var->setPayload(static_cast<std::uint32_t>(next));
        ++next;
    }
    return true;
}

bool CodeWalker::enterJump(ATree* jump) {
    if (!inMethod) {
        vm_fatal("JavaMachine::compileHook: break/continue found field initializer code");
        failed = true;
        return false;
    }
    int count = 0;
    const ATree* up = jump->parent();
    // Counts the variables of the blocks between the jump and its nearest loop. Blocks around the
    // loop stay open and are not counted.
    for (; up != nullptr && up->getType() != JT_LOOP; up = up->parent()) {
        if (up->getType() == JT_BLOCK) {
            if (Scope* scope = scopeOf(up)) {
                count += scope->count();
            }
        }
    }
    if (up == nullptr) {
        vm_fatal("a lonely 'break' found");
        failed = true;
        return false;
    }
    // With next at 5 and two variables to drop, slots 4 and 3 are popped ahead of the jump, in
    // that order. next itself stays as it is, because the statements after the jump are still in
    // the same scopes.
    for (int i = 1; i <= count; ++i) {
        ATree* pop = makeNode(JT_LOCAL_POP, next - i, jump);
        if (pop == nullptr) {
            return false;
        }
        jump->insertBefore(pop);
    }
    return true;
}

void CodeWalker::insertReturnTail(ATree* node) {
    ATree* last = node;
    // A return leaves every scope at once, so all slots go, highest first: next = 3 gives pops for
    // 2, 1 and 0, then the exit node. Moving last along keeps them in that order behind the
    // return.
    for (int slot = next - 1; slot >= 0; --slot) {
        ATree* pop = makeNode(JT_LOCAL_POP, slot, node);
        if (pop == nullptr) {
            return;
        }
        last->insertAfter(pop);
        last = pop;
    }
    if (ATree* exit = makeNode(inConstructor ? JT_CTOR_EXIT : JT_METHOD_EXIT, 0, node)) {
        last->insertAfter(exit);
    }
}

void CodeWalker::leave(ATree* node) {
    Scope* scope = innermost();
    // Other nodes the walk climbs through have no scope to end.
    if (node->getType() != JT_BLOCK || scope == nullptr || scope->block != node) {
        return;
    }
    // next shrinks only in this method, so recording the peak just before that catches the highest
    // value.
    if (next > most) {
        most = next;
    }
    int count = scope->count();
    // For a block with two variables and next at 5, this pops slots 4 and 3 and leaves next at 3,
    // ready for reuse by the following block.
    for (int i = 1; i <= count; ++i) {
        node->addChild(makeNode(JT_LOCAL_POP, next - i, node));
    }
    next -= count;
    delete static_cast<Scope*>(scopes.pop());
}

bool CodeWalker::findLocal(const char* text, int* slot, const char** type) {
    int outside = scopedCount();
    for (int i = scopes.count() - 1; i >= 0; --i) {
        auto* scope = static_cast<Scope*>(scopes.get(i));
        // Now the number of variables in the scopes further out, which is this scope's first slot.
        // With 3 outer and 2 inner variables, the second inner one is at 1 + 3 = slot 4. Searching
        // from the inside out lets inner names hide outer ones.
        outside -= scope->count();
        int position = scope->indexOf(text);
        if (position >= 0) {
            *slot = position + outside;
            *type = scope->typeAt(position);
            return true;
        }
    }
    return false;
}

ATree* CodeWalker::resolveName(ATree* name) {
    int components = 0;
    for (ATree* part = name->firstChild(); part != nullptr; part = part->nextSibling()) {
        ++components;
    }
    // The method name of a call is looked up when the call runs, among the
    // methods of the class: it is never a local or a field.
    bool callName = name->parent() != nullptr && name->parent()->getType() == JT_CALL_NAME;
    // A call by a bare name leaves nothing to resolve here, so its node stays unchanged.
    int resolvable = callName ? components - 1 : components;
    ConstantPool* final = unit->finalPool;
    int currentClass = unit->thisIndex;
    bool mayBeLocal = true;
    ATree* part = name->firstChild();
    for (int i = 0; i < resolvable && part != nullptr && part->getType() == JT_IDENT; ++i) {
        const char* text = unit->namePool->getUtf8(part->getPayload());
        ATree* made = nullptr;
        const char* type = nullptr;
        int slot = 0;
        // Only the first component can be a local, and it wins over a field of the same name; the
        // later ones are fields of the class reached so far.
        if (mayBeLocal && inMethod && findLocal(text, &slot, &type)) {
            made = makeNode(JT_LOCAL_REF, slot, part);
        } else {
            FieldFacts facts;
            if (compiler->findField(final, currentClass, text, &facts) != 0) {
                int nameType =
                    final->addNameType(final->addUtf8(text), final->addUtf8(facts.descriptor));
                made = makeNode(JT_FIELD_REF, final->addFieldRef(currentClass, nameType), part);
                // Taken from the pool because facts ends with this block, while type is still
                // needed below.
                type = final->getUtf8(final->findUtf8(facts.descriptor));
            }
        }
        // No error at this point: the unresolved component and those after it keep their
        // identifier nodes.
        if (made == nullptr) {
            break;
        }
        // A lone name is replaced as a whole, while a dotted name keeps its node and has its parts
        // replaced inside it.
        if (components == 1) {
            name->replaceWith(made);
            delete name;
            return made;
        }
        part->replaceWith(made);
        delete part;
        part = made->nextSibling();
        // Only a class type can be followed further. Locals other than "this" have no type here,
        // so what follows them stays unresolved.
        if (part == nullptr || type == nullptr || type[0] != 'L') {
            break;
        }
        // A class-typed component: the next ones are fields of that class.
        CompilerHost* host = compiler->getHost();
        std::uint32_t id =
            host != nullptr ? host->resolveImport(unit->classTree, unit->namePool, type) : 0;
        // Without a host or a resolved import the class entry is still added, with -1 as its
        // resource reference.
        int resRef = id != 0 ? host->addResRefForId(final, id) : -1;
        currentClass = final->addClass(final->addUtf8(type), resRef);
        mayBeLocal = false;
    }
    return name;
}

ATree* CodeWalker::makeNode(unsigned type, int payload, const ATree* near) {
    auto* node = new ATree(type, static_cast<std::uint32_t>(payload));
    if (node == nullptr) {
        vm_fatal("JavaMachine::compileHook: out of memory");
        failed = true;
        return nullptr;
    }
    // Inserted nodes take the line of the source node they stand for or beside.
    node->setLine(near != nullptr ? near->getLine() : 0);
    return node;
}

CodeWalker::Scope* CodeWalker::innermost() const {
    return scopes.count() > 0 ? static_cast<Scope*>(scopes.get(scopes.count() - 1)) : nullptr;
}

CodeWalker::Scope* CodeWalker::scopeOf(const ATree* block) const {
    for (int i = scopes.count() - 1; i >= 0; --i) {
        auto* scope = static_cast<Scope*>(scopes.get(i));
        if (scope->block == block) {
            return scope;
        }
    }
    return nullptr;
}

int CodeWalker::scopedCount() const {
    int count = 0;
    for (int i = 0; i < scopes.count(); ++i) {
        count += static_cast<Scope*>(scopes.get(i))->count();
    }
    return count;
}
