/*
 * Compiles the syntax tree of one source file in passes: each class declaration becomes a unit
 * with its own pools, trees, fields and methods, superclass chains are checked for cycles, code is
 * generated, and the units are written to one class file. A pass covers all units before the next
 * begins, so generation can look up fields of classes declared further down. The first failure
 * skips what remains, and nothing is written. Names in the trees move from the compile pool to the
 * unit's name pool after declaration, then to its final pool after generation, so each step must
 * read them from the matching pool.
 */
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "script/compiler/ATree.h"
#include "script/compiler/ClassChunkWriter.h"
#include "script/compiler/CodeWalker.h"
#include "script/compiler/CompileUnit.h"
#include "script/compiler/CompilerHost.h"
#include "script/compiler/CompilerText.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/TreeTable.h"
#include "script/runtime/vm_fatal.h"

namespace {

CompileUnit* unit_of(T_ListNode* node) {
    return static_cast<CompileUnit*>(node);
}

int modifiers_of(const ATree* node) {
    const ATree* modifiers = node->findChild(JT_MODIFIERS);
    return modifiers != nullptr ? modifiers->getPayload() : 0;
}

// The CPN_CLASS of descriptor in the unit's final pool, with the resource
// reference of where the class is stored; the names of the unit's class tree
// are texts of treeNames.
int class_entry(CompilerHost* host, CompileUnit* unit, ConstantPool* treeNames,
                const char* descriptor) {
    // treeNames must be the pool the class tree's names belong to at the time of the call. During
    // declaration that is still the compile pool, because the class tree is moved last.
    ConstantPool* final = unit->finalPool;
    int name = final->addUtf8(descriptor);
    std::uint32_t id =
        host != nullptr ? host->resolveImport(unit->classTree, treeNames, descriptor) : 0;
    // An id of 0 means no resource was found for the class; the entry is still made, with -1 as
    // its reference.
    int resRef = id != 0 ? host->addResRefForId(final, id) : -1;
    return final->addClass(name, resRef);
}

// Moves the names of tree from source to target, and re-points its resource
// literals: the resource each names gives the reference in target.
void import_tree(CompilerHost* host, ATree* tree, ConstantPool* source, ConstantPool* target) {
    if (tree == nullptr) {
        return;
    }
    // A resource payload is an index that means something only in source, so it goes through the
    // resource id: index in source, id, new reference in target. A payload of -1 has no reference
    // and is left alone; a literal whose id is 0 becomes -1 and is therefore skipped by the next
    // move.
    for (ATree* node = tree; node != nullptr; node = node->nextInPreOrder(tree)) {
        if (node->getType() != JT_RESOURCE || node->getPayload() == -1) {
            continue;
        }
        std::uint32_t id = host != nullptr ? host->resolveResRef(source, node->getPayload()) : 0;
        int moved = id != 0 ? host->addResRefForId(target, id) : -1;
        node->setPayload(static_cast<std::uint32_t>(moved));
    }
    target->importNameTexts(tree, source);
}

// Every JT_TYPE node of tree becomes a JT_TYPE_REF naming its descriptor in
// the final pool. False after a fatal error.
bool replace_types(ScriptCompiler* compiler, CompileUnit* unit, ATree* tree) {
    // The names are read from the name pool but the descriptors go into the final pool, so this
    // runs after the first move of names and before the second. An int array of one dimension, for
    // example, becomes a reference to the text "[I".
    ATree* node = tree;
    while (node != nullptr) {
        if (node->getType() != JT_TYPE) {
            node = node->nextInPreOrder(tree);
            continue;
        }
        char* descriptor = compiler->getTypeName(unit->namePool, node);
        if (descriptor == nullptr) {
            return false;
        }
        auto* ref = new ATree(JT_TYPE_REF,
                              static_cast<std::uint32_t>(unit->finalPool->addUtf8(descriptor)));
        sys_free(descriptor);
        if (ref == nullptr) {
            vm_fatal("JavaMachine::compileHook: out of memory");
            return false;
        }
        ref->setLine(node->getLine());
        if (node == tree) {
            // Trees are method or expression roots, never bare types.
            delete ref;
            return true;
        }
        node->replaceWith(ref);
        delete node;
        // The old node is gone, so the walk goes on from its replacement, which is in the same
        // place in the tree.
        node = ref->nextInPreOrder(tree);
    }
    return true;
}

// A root class's constructor "()" does not call a superclass: its leading
// super() statement goes.
void drop_root_super_call(CompileUnit* unit) {
    for (int i = 0; i < unit->methods->count(); ++i) {
        const MethodEntry* entry = unit->methods->at(i);
        const char* name = unit->finalPool->getUtf8(entry->name);
        const char* signature = unit->finalPool->getUtf8(entry->signature);
        // Constructor signatures have nothing after the ")", so "()" matches just the constructor
        // without parameters.
        if (name == nullptr || signature == nullptr ||
            sys_strcmp_case(name, "<init>", false) != 0 ||
            sys_strcmp_case(signature, "()", false) != 0) {
            continue;
        }
        ATree* method = unit->tree(entry->code);
        ATree* body = method != nullptr ? method->findChild(JT_BLOCK) : nullptr;
        ATree* first = body != nullptr ? body->firstChild() : nullptr;
        // The statement is recognised by its shape: a JT_IF whose first child is a call operator
        // with a JT_SUPER_CALL below it. A body that is empty or begins with anything else is left
        // as it is.
        ATree* call = first != nullptr && first->getType() == JT_IF ? first->firstChild() : nullptr;
        if (call != nullptr && call->getType() == JT_OP && call->getPayload() == JT_OP_CALL &&
            call->findChild(JT_SUPER_CALL) != nullptr) {
            delete first;
        }
        // The search ends at the first constructor without parameters, whether or not a statement
        // was removed.
        return;
    }
}

} // namespace

void ScriptCompiler::compileHook(ATree* root, ConstantPool* compilePool,
                                 const char* directoryPrefix) {
    ATree* types = root != nullptr ? root->findChild(JT_TYPES) : nullptr;
    if (types == nullptr) {
        vm_fatal("JavaMachine::compileHook: invalid arguments");
        delete root;
        delete compilePool;
        return;
    }
    auto* compilation = new Compilation;
    if (compilation == nullptr) {
        vm_fatal("JavaMachine::compileHook: out of memory");
        delete root;
        delete compilePool;
        return;
    }
    // At the front: lookups see this file's classes and those of every
    // compilation still running beneath it.
    if (T_ListNode* newest = running.first()) {
        newest->insertBefore(compilation);
    } else {
        running.append(compilation);
    }
    ATree* imports = root->findChild(JT_IMPORTS);
    bool ok = true;
    for (ATree* declaration = types->firstChild(); declaration != nullptr && ok;
         declaration = declaration->nextSibling()) {
        // Declarations of another kind are passed over and produce no unit.
        if (declaration->getType() == JT_CLASS) {
            ok = declareClass(compilation, declaration, imports, compilePool);
        }
    }
    // Both can go now, even after a failure: the units hold detached member trees and their own
    // copies of the imports, and a completed declaration has moved its names out of the compile
    // pool.
    delete root;
    delete compilePool;
    // This has to come before generation, because findField follows superclasses without a step
    // limit. With A extending B and B extending A, a lookup of a field neither declares would
    // never end.
    for (T_ListNode* node = compilation->units.first(); node != nullptr && ok;
         node = node->next()) {
        ok = checkAncestry(unit_of(node));
    }
    for (T_ListNode* node = compilation->units.first(); node != nullptr && ok;
         node = node->next()) {
        ok = generateCode(unit_of(node));
    }
    if (ok) {
        writeUnits(compilation, directoryPrefix);
    }
    // Reached on success and failure alike, so the classes stay visible to lookups through all
    // passes and no longer.
    endCompilation(compilation);
}

bool ScriptCompiler::declareClass(Compilation* compilation, ATree* declaration, ATree* imports,
                                  ConstantPool* compilePool) {
    auto* unit = new CompileUnit;
    if (unit == nullptr) {
        vm_fatal("JavaMachine::compileHook: out of memory");
        return false;
    }
    // Linked before it is filled in, so that an early return below leaves the unit to be deleted
    // with the compilation.
    compilation->units.append(unit);
    // Each unit needs its own copy, since moving the names rewrites the tree in place; a tree
    // shared by two classes would be moved twice.
    unit->classTree = imports != nullptr ? ATree::copy(imports) : new ATree(JT_IMPORTS);
    ConstantPool* final = unit->finalPool;

    CompilerText self;
    self.appendChar('L');
    // A class declared as Car gives the descriptor "LCar;", the same form getTypeName makes for
    // the superclass, so unitNamed can compare the two.
    self.append(compilePool->getUtf8(declaration->getPayload()));
    self.appendChar(';');
    unit->thisIndex = class_entry(host, unit, compilePool, self.text());
    if (sys_strcmp_case(self.text(), "LObject;", false) == 0) {
        // A negative index marks the root class: it ends the ancestry loops and selects the
        // removal of the super() call.
        unit->superIndex = -1;
    } else {
        const ATree* extends = declaration->findChild(JT_TYPE);
        char* parent = extends != nullptr ? getTypeName(compilePool, extends) : nullptr;
        // A null parent is a failure only when a superclass was written; without one the class
        // extends Object.
        if (extends != nullptr && parent == nullptr) {
            return false;
        }
        unit->superIndex =
            class_entry(host, unit, compilePool, parent != nullptr ? parent : "LObject;");
        sys_free(parent);
    }

    ATree* member = declaration->firstChild();
    while (member != nullptr) {
        // Read ahead because detaching a method below cuts it off from its siblings.
        ATree* following = member->nextSibling();
        std::uint32_t kind = member->getType();
        if (kind == JT_FIELDS) {
            const ATree* type = member->findChild(JT_TYPE);
            int flags = modifiers_of(member);
            // The variables come first among the children; the loop stops at the first child of
            // another type. "int a, b" gives two entries with the same flags and the descriptor
            // "I".
            for (ATree* var = member->firstChild(); var != nullptr && var->getType() == JT_VAR;
                 var = var->nextSibling()) {
                char* descriptor = getTypeName(compilePool, type);
                if (descriptor == nullptr) {
                    return false;
                }
                auto* field = new FieldEntry;
                if (field == nullptr) {
                    sys_free(descriptor);
                    vm_fatal("JavaMachine::compileHook: out of memory");
                    return false;
                }
                field->flags = flags;
                field->name = final->addUtf8(compilePool->getUtf8(var->getPayload()));
                field->descriptor = final->addUtf8(descriptor);
                sys_free(descriptor);
                // Any initialiser expression is compiled, whatever its form.
                if (ATree* initializer = var->firstChild()) {
                    // Detached so that it outlives the source tree. Tree numbers start at 1, which
                    // leaves 0 to mean a field without an initialiser.
                    field->initializer = unit->addTree(initializer->detach());
                }
                unit->fields->append(field);
            }
        } else if (kind == JT_METHOD || kind == JT_CONSTRUCTOR) {
            // A method taking a float and returning an int gets "(F)I"; a constructor with the
            // same parameter gets "(F)", as it passes no return type.
            char* signature =
                methodSignature(compilePool, member->findChild(JT_PARAMS),
                                kind == JT_METHOD ? member->findChild(JT_TYPE) : nullptr);
            if (signature == nullptr) {
                return false;
            }
            auto* method = new MethodEntry;
            if (method == nullptr) {
                sys_free(signature);
                vm_fatal("JavaMachine::compileHook: out of memory");
                return false;
            }
            method->flags = modifiers_of(member);
            method->name = final->addUtf8(
                kind == JT_METHOD ? compilePool->getUtf8(member->getPayload()) : "<init>");
            method->signature = final->addUtf8(signature);
            sys_free(signature);
            // The whole declaration is kept for now, because the walk needs more than the body;
            // generateCode later reduces it to its block.
            method->code = unit->addTree(member->detach());
            unit->methods->append(method);
        }
        member = following;
    }
    // Tree numbers run from 1 without gaps, so the first null ends the loop. It must follow the
    // member loop, which adds the trees, and precede the deletion of the compile pool.
    for (int number = 1; unit->tree(number) != nullptr; ++number) {
        import_tree(host, unit->tree(number), compilePool, unit->namePool);
    }
    import_tree(host, unit->classTree, compilePool, unit->namePool);
    return true;
}

bool ScriptCompiler::generateCode(CompileUnit* unit) {
    for (int number = 1; unit->tree(number) != nullptr; ++number) {
        if (!replace_types(this, unit, unit->tree(number))) {
            return false;
        }
    }
    if (unit->superIndex < 0) {
        // Has to precede the walks: it looks for the block below the method node, and afterwards
        // the tree under that number is the block itself.
        drop_root_super_call(unit);
    }
    for (int i = 0; i < unit->methods->count(); ++i) {
        MethodEntry* entry = unit->methods->at(i);
        ATree* method = unit->tree(entry->code);
        CodeWalker walker(this, unit);
        int locals = walker.walkMethod(method, entry);
        if (locals < 0) {
            return false;
        }
        entry->locals = locals;
        ATree* body = method->findChild(JT_BLOCK);
        // The body is detached before the method node is deleted, so it survives as the stored
        // code. A method without a body gets an empty block, which keeps its tree number filled.
        unit->setTree(entry->code, body != nullptr ? body->detach() : new ATree(JT_BLOCK));
        delete method;
    }
    for (int i = 0; i < unit->fields->count(); ++i) {
        const FieldEntry* field = unit->fields->at(i);
        if (field->initializer == 0) {
            continue;
        }
        CodeWalker walker(this, unit);
        ATree* tree = walker.walkInitializer(unit->tree(field->initializer));
        if (tree == nullptr) {
            return false;
        }
        // The walk returns the root to keep, so it is stored again under the same number.
        unit->setTree(field->initializer, tree);
    }
    // Left until the walks are done, since they work on trees whose names are still in the name
    // pool.
    for (int number = 1; unit->tree(number) != nullptr; ++number) {
        import_tree(host, unit->tree(number), unit->namePool, unit->finalPool);
    }
    import_tree(host, unit->classTree, unit->namePool, unit->finalPool);
    return true;
}

void ScriptCompiler::writeUnits(Compilation* compilation, const char* directoryPrefix) {
    int handle = 0;
    bool opened = false;
    bool complete = true;
    CompilerText path;
    for (T_ListNode* node = compilation->units.first(); node != nullptr; node = node->next()) {
        CompileUnit* unit = unit_of(node);
        // Just the first unit names and opens the file; the chunks of later units follow in the
        // same file.
        if (!opened) {
            // The file is named after the first class: "L" and ";" go.
            const PoolEntry* self = unit->finalPool->getEntry(unit->thisIndex);
            const char* descriptor = self != nullptr ? unit->finalPool->getUtf8(self->a) : nullptr;
            path.append(directoryPrefix);
            if (descriptor != nullptr && sys_strlen(descriptor) >= 2) {
                // Copies the descriptor without its first and last characters: "LCar;" has length
                // 5, so 3 characters are taken, and the prefix "X\" gives "X\Car.class".
                path.append(descriptor + 1, sys_strlen(descriptor) - 2);
            }
            path.append(".class");
            handle = path.failed() ? 0 : sys_file_open_write(path.text());
            opened = true;
        }
        // The trees now belong to this loop and are deleted at its end, so nothing may need the
        // unit's code after this.
        TreeTable* trees = unit->takeTrees();
        ClassChunks chunks;
        chunks.classTree = unit->classTree;
        chunks.pool = unit->finalPool;
        chunks.trees = trees;
        chunks.fields = unit->fields;
        chunks.methods = unit->methods;
        chunks.thisIndex = unit->thisIndex;
        chunks.superIndex = unit->superIndex;
        int size = trees != nullptr ? vm_class_chunks_size(&chunks, 1) : -1;
        auto* bytes = size > 0 ? static_cast<std::uint8_t*>(sys_alloc(size)) : nullptr;
        // The size computed beforehand must match both the bytes produced and the bytes written. A
        // mismatch in one unit condemns the whole file, though the loop still goes through the
        // rest.
        if (bytes == nullptr || handle == 0 || vm_write_class_chunks(&chunks, 1, bytes) != size ||
            sys_file_write(handle, bytes, size) != size) {
            complete = false;
        }
        sys_free(bytes);
        delete trees;
    }
    if (handle != 0) {
        sys_file_close(handle);
        // A class file is whole or absent: the caller takes a missing file
        // for a failed compilation, a partial one would be trusted later.
        if (!complete) {
            sys_file_delete(path.text());
        }
    }
}

void ScriptCompiler::endCompilation(Compilation* compilation) {
    // Unlinked first, so the running list does not hold a deleted compilation.
    compilation->unlink();
    delete compilation;
}
