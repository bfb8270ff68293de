/*
 * Ties a native registration to its names in the machine's string pool and to a signature built
 * from its descriptor.
 */
#include "script/runtime/NativeEntry.h"

#include "script/runtime/JavaMachine.h"
#include "script/runtime/Signature.h"
#include "script/runtime/StringPool.h"

NativeEntry::NativeEntry(JavaMachine* owner, const char* classText, const char* methodText,
                         const char* descriptor)
    : machine(owner), className(owner->strings()->add(classText)),
      methodName(owner->strings()->add(methodText)), signature(new Signature(owner, descriptor)) {}

// Gives back both names taken in the constructor, so the machine's string pool must still exist.
NativeEntry::~NativeEntry() {
    machine->strings()->release(className);
    machine->strings()->release(methodName);
    delete signature;
}
