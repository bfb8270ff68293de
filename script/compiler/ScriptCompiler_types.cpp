/*
 * Writes types and method signatures as descriptor text from tree nodes. Both public methods
 * collect into a CompilerText through append_type and give the finished text to the caller with
 * take. When append_type fails they return null and the partial text is dropped.
 */
#include "platform/sys_memory.h"
#include "script/compiler/ATree.h"
#include "script/compiler/CompilerText.h"
#include "script/compiler/ScriptCompiler.h"
#include "script/runtime/ConstantPool.h"
#include "script/runtime/vm_fatal.h"

namespace {

// Appends the descriptor of type to out; false after the fatal error.
bool append_type(CompilerText& out, ConstantPool* pool, const ATree* type) {
    // Dimensions come before the element type: an int with two dimensions becomes "[[I".
    if (const ATree* dims = type->findChild(JT_DIMS)) {
        for (int i = 0; i < dims->getPayload(); ++i) {
            out.appendChar('[');
        }
    }
    int code = type->getPayload();
    switch (code) {
    case 2:
        out.appendChar('I');
        return true;
    case 3:
        out.appendChar('F');
        return true;
    case 7:
        out.appendChar('V');
        return true;
    case 4:
    case 5:
    case 6: {
        // Identifier parts are joined with dots, not slashes, so java, lang, String becomes
        // "Ljava.lang.String;". Children of other kinds are skipped, and a type without a name
        // node gives "L;".
        out.appendChar('L');
        const ATree* name = type->findChild(JT_NAME);
        bool first = true;
        for (const ATree* part = name != nullptr ? name->firstChild() : nullptr; part != nullptr;
             part = part->nextSibling()) {
            if (part->getType() != JT_IDENT) {
                continue;
            }
            if (!first) {
                out.appendChar('.');
            }
            out.append(pool->getUtf8(part->getPayload()));
            first = false;
        }
        out.appendChar(';');
        return true;
    }
    default:
        // Brackets may already be in out at this point, so callers must not use the text after
        // false.
        vm_fatal("JavaMachine::getTypeName: unknown type encountered %d", code);
        return false;
    }
}

} // namespace

char* ScriptCompiler::getTypeName(ConstantPool* pool, const ATree* type) {
    CompilerText out;
    if (type == nullptr || !append_type(out, pool, type)) {
        return nullptr;
    }
    return out.take();
}

// An int and a float parameter with a void return give "(IF)V". Null params leave the parentheses
// empty, a parameter without a type node adds nothing, and a null returnType ends the text at ")".
char* ScriptCompiler::methodSignature(ConstantPool* pool, const ATree* params,
                                      const ATree* returnType) {
    CompilerText out;
    out.appendChar('(');
    for (const ATree* var = params != nullptr ? params->firstChild() : nullptr; var != nullptr;
         var = var->nextSibling()) {
        const ATree* type = var->findChild(JT_TYPE);
        if (type != nullptr && !append_type(out, pool, type)) {
            return nullptr;
        }
    }
    out.appendChar(')');
    if (returnType != nullptr && !append_type(out, pool, returnType)) {
        return nullptr;
    }
    return out.take();
}
