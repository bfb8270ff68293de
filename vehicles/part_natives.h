#pragma once

#include "script/runtime/NativeEntry.h"

class JavaMachine;

constexpr int CAR_PART_NATIVE_COUNT = 20;

// One registration of the part type's natives: the class descriptor, the
// method, its descriptor and its code (the float form for an "F" result).
// A row whose function is not built yet registers without code; calling it
// is the script machine's fatal error "Code missing for native method".
struct PartNativeRow {
    const char* className;
    const char* methodName;
    const char* descriptor;
    NativeFunction function;
    NativeFloatFunction floatFunction;
};

// The natives of the scripts' Part and DynoData classes, in registration
// order. Their code joins the rows as it is built.
extern PartNativeRow car_part_natives[CAR_PART_NATIVE_COUNT];

// Registers every row with machine, once per machine: a machine that holds
// the first row's registration already gets nothing. Null does nothing.
void car_register_part_natives(JavaMachine* machine);
