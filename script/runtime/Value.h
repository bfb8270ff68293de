#pragma once

#include "platform/T_VmList.h"
#include "platform/sys_blocks.h"

#include <cstdint>

class Instance;
class JavaMachine;
class Variable;

// Every datum of the script machine: an interned type descriptor ("I", "F",
// "V", "L;", "L" + class + ";" or "[" + element) and one payload. The payload
// is pointer-wide so it can hold an Instance*; ints and floats use its low 32
// bits. A Value is a list element so that argument lists can link values; it
// belongs to whoever holds it (a value stack, then its popper).
class Value : public T_VmListNode {
public:
    // From an interned type (for example vm_types.intType); payload 0.
    explicit Value(const char* internedType) : valueType(internedType) {}
    // From a descriptor text, interned by the machine; payload 0.
    Value(JavaMachine* machine, const char* descriptor);
    // Type and payload of other, which may be a Variable; the copy is always a
    // plain Value in no list.
    Value(const Value& other);
    Value& operator=(const Value&) = delete;

    // Values and variables come from the per-thread small-block lists (the
    // size of a deleted one comes back through the virtual destructor).
    static void* operator new(std::size_t bytes) { return sys_block_take(bytes); }
    static void operator delete(void* block, std::size_t bytes) { sys_block_give(block, bytes); }

    int kind() const override;

    const char* getType() const { return valueType; }
    void setType(const char* internedType) { valueType = internedType; }

    std::int32_t getInt() const { return static_cast<std::int32_t>(lowBits()); }
    void setInt(std::int32_t value) { payload = static_cast<std::uint32_t>(value); }
    float getFloat() const;
    void setFloat(float value);
    Instance* getInstance() const { return reinterpret_cast<Instance*>(payload); }
    void setInstance(Instance* instance) { payload = reinterpret_cast<std::uintptr_t>(instance); }
    // The whole payload, for copies between values.
    std::uintptr_t getPayload() const { return payload; }
    void setPayload(std::uintptr_t bits) { payload = bits; }
    // Element index of the array this value holds (Instance::getArrayElement
    // and its bounds errors). A null payload is the fatal error
    // "Value::getArrayItem: empty value"; a value that holds no array (an int,
    // or an object of another class) "Value::getArrayItem: not an array
    // (type T)". Null after an error.
    Variable* getArrayItem(int index) const;

private:
    std::uint32_t lowBits() const { return static_cast<std::uint32_t>(payload); }

    const char* valueType;
    std::uintptr_t payload = 0;
};
