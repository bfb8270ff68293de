/*
 * Turns method descriptors into pooled text and splits that text into interned types on demand.
 * One constructor takes a finished descriptor, the other builds one from the values on a thread's
 * stack. The parsed list holds the parameters first and the return type, or a null in its place,
 * last; the inline accessors count on that layout. Comparing parameter lists works on the raw text
 * and needs no parse.
 */
#include "script/runtime/Signature.h"

#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "script/runtime/CallFrame.h"
#include "script/runtime/JavaMachine.h"
#include "script/runtime/StringPool.h"
#include "script/runtime/Thread.h"
#include "script/runtime/Value.h"
#include "script/runtime/vm_fatal.h"

#include <cstring>

namespace {

// The length of the element descriptor at text ("I", "F" or "L...;"), 0 when
// there is none.
int element_length(const char* text) {
    if (*text == 'I' || *text == 'F') {
        return 1;
    }
    if (*text == 'L') {
        // The ';' belongs to the type: "LString;I" gives 7 + 1 = 8.
        const char* end = sys_strchr(text, ';');
        return end != nullptr ? static_cast<int>(end - text) + 1 : 0;
    }
    // 'V' and a second '[' end here too, so "[V" and "[[I" are not accepted as array types.
    return 0;
}

} // namespace

Signature::Signature(JavaMachine* owner, const char* descriptor)
    : machine(owner), text(owner->strings()->add(descriptor)) {}

Signature::Signature(Thread* thread) : machine(thread->getMachine()), text(nullptr) {
    Value count(nullptr);
    int wanted = thread->currentFrame()->valueStack()->popInto(&count) ? count.getInt() : 0;
    // Read after the count has been popped, so it covers just the values below it.
    int available = thread->stackCount();
    if (wanted > available) {
        wanted = available;
    }
    if (wanted < 0) {
        wanted = 0;
    }
    // One buffer of 256 bytes: the text keeps at most 255 characters.
    char built[256];
    int length = 0;
    auto append = [&built, &length](const char* part) {
        for (int i = 0; length < static_cast<int>(sizeof(built)) - 1 && part[i] != 0; ++i) {
            built[length++] = part[i];
        }
    };
    append("(");
    // With 5 values left and a count of 2, positions 3 and 4 are read.
    for (int i = available - wanted; i < available; ++i) {
        append(thread->stackAt(i)->getType());
    }
    append(")");
    built[length] = 0;
    text = machine->strings()->add(built, length);
}

Signature::~Signature() {
    delete cache;
}

int Signature::cacheType(const char* interned) {
    return cache->push(const_cast<char*>(interned));
}

void Signature::buildCache() {
    delete cache;
    cache = new T_Container;
    // An empty text leaves an empty cache rather than a null one, so paramCount does not parse
    // again.
    if (cache == nullptr || text == nullptr || text[0] == 0) {
        return;
    }
    for (const char* at = text + 1; *at != 0;) {
        int length = 0;
        switch (*at) {
        case 'I':
        case 'F':
        case 'V':
            length = 1;
            break;
        case 'L':
            length = element_length(at);
            break;
        case '[':
            length = element_length(at + 1);
            length = length > 0 ? length + 1 : 0;
            break;
        case ')':
            ++at;
            // For "(I)" the null fills the return type's place; without it paramCount would give 0
            // instead of 1.
            if (*at == 0) {
                cacheType(nullptr);
            }
            continue;
        default:
            break;
        }
        if (length == 0) {
            vm_fatal("Signature::buildCache: unrecognizable type");
            return;
        }
        cacheType(machine->internName(nullptr, at, length));
        at += length;
    }
}

bool Signature::equals(const Signature& other) const {
    const char* mine = text;
    const char* theirs = other.text;
    if (mine == nullptr || theirs == nullptr) {
        return mine == theirs;
    }
    for (int i = 0;; ++i) {
        if (mine[i] != theirs[i]) {
            return false;
        }
        // Both characters are equal here, so testing one text is enough: "(I)V" and "(I)F" agree
        // at the ')'.
        if (mine[i] == ')' || mine[i] == 0) {
            return true;
        }
    }
}

const char* Signature::getText() {
    int params = paramCount();
    const char* result = returnType();
    if (result == nullptr) {
        result = "V";
    }
    // The 2 is for the parentheses; "(I)V" comes to 2 + 1 + 1 = 4.
    int length = 2 + sys_strlen(result);
    for (int i = 0; i < params; ++i) {
        length += sys_strlen(paramType(i));
    }
    char* built = static_cast<char*>(sys_alloc(length + 1));
    if (built == nullptr) {
        return nullptr;
    }
    built[0] = '(';
    built[1] = 0;
    for (int i = 0; i < params; ++i) {
        sys_strcat(built, paramType(i));
    }
    sys_strcat(built, ")");
    sys_strcat(built, result);
    // The pool makes its own copy, so the work buffer can be freed right after.
    const char* pooled = machine->strings()->add(built, length);
    sys_free(built);
    return pooled;
}
