#pragma once

#include "platform/T_Container.h"

class JavaMachine;
class Thread;

// A method type descriptor "(" parameter types ")" return type, for example
// "(LString;I)LString;", with its types parsed on first use. Signatures built
// from the arguments of a call have no return type ("(" types ")").
// The text is pooled in the machine's string pool and never released, so it
// lives as long as the machine; the parsed types are interned in the machine's
// name pool, so they compare by pointer.
class Signature {
public:
    Signature(JavaMachine* machine, const char* descriptor);
    // The argument signature of a call: pops the argument count from thread's
    // stack and reads "(" + the types of that many values below it, deepest
    // first, + ")"; the values stay. The text stops at 255 characters; a count
    // beyond the stack reads the values there are.
    explicit Signature(Thread* thread);
    ~Signature();
    Signature(const Signature&) = delete;
    Signature& operator=(const Signature&) = delete;

    // Parses the text into the parameter types and then the return type, which
    // is null when the text ends with ")". A character that starts no type is
    // the fatal error "Signature::buildCache: unrecognizable type".
    void buildCache();
    int paramCount() {
        if (cache == nullptr) {
            buildCache();
        }
        return cache != nullptr && cache->count() > 0 ? cache->count() - 1 : 0;
    }
    // The interned descriptor of the parameter at position, null when there is
    // no such parameter.
    const char* paramType(int position) {
        if (position < 0 || position >= paramCount()) {
            return nullptr;
        }
        return static_cast<const char*>(cache->get(position));
    }
    // The interned return type, or null when there is none.
    const char* returnType() {
        int params = paramCount();
        return cache != nullptr ? static_cast<const char*>(cache->get(params)) : nullptr;
    }
    // Whether the parameter lists agree: the texts compared from the start up
    // to and including this signature's ")"; return types are ignored.
    bool equals(const Signature& other) const;
    // Whether both hold the same pooled text (return type included).
    bool sameText(const Signature& other) const { return text == other.text; }
    // The pooled text as received.
    const char* getDescriptor() const { return text; }
    // "(" + parameter types + ")" + return type, "V" when there is none;
    // rebuilt from the parsed types and pooled. For messages.
    const char* getText();

private:
    // Appends a type to the cache. Result: 0, or -1 when the heap is full.
    int cacheType(const char* interned);

    JavaMachine* machine;
    const char* text;
    T_Container* cache = nullptr;
};
