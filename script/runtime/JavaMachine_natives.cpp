/*
 * Registers engine functions as bodies of native script methods, with one overload for
 * pointer-wide results and one for floats.
 */
#include "script/runtime/JavaMachine.h"
#include "script/runtime/NativeEntry.h"

// Earlier registrations are not searched, so a duplicate is appended behind the existing entry,
// and the result is 1 either way.
int JavaMachine::addNative(const char* className, const char* methodName, const char* descriptor,
                           NativeFunction function) {
    auto* entry = new NativeEntry(this, className, methodName, descriptor);
    entry->function = function;
    natives->append(entry);
    return 1;
}

int JavaMachine::addNative(const char* className, const char* methodName, const char* descriptor,
                           NativeFloatFunction function) {
    auto* entry = new NativeEntry(this, className, methodName, descriptor);
    entry->floatFunction = function;
    natives->append(entry);
    return 1;
}
