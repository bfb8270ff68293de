#pragma once

#include "script/runtime/Value.h"

// A Value with a name: what class statics, instance fields, locals, parameters
// and array elements are made of. The name is not owned: a Utf8 text of the
// declaring class's pool, the literal "length" or "ptr" of an array, or null
// for locals, parameters and array elements. A variable belongs to exactly one
// holder (a Block, a frame's locals or an array's elements); pushing it on a
// value stack does not hand it over.
class Variable : public Value {
public:
    Variable(const char* internedType, const char* variableName)
        : Value(internedType), name(variableName) {}

    int kind() const override;
    const char* getName() const { return name; }

private:
    const char* name;
};
