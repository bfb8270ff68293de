#pragma once

#include <cstdint>

class ATree;
class NativeEntry;
class Signature;
class TreeCode;

// One method or constructor (named "<init>") of a class's "MTHD" table.
// Serialised as five u32 words in this order; the signature object is made on
// first use by the class model and owned by the entry.
struct MethodEntry {
    static constexpr int kIoSize = 20;

    MethodEntry() = default;
    ~MethodEntry();
    MethodEntry(const MethodEntry&) = delete;
    MethodEntry& operator=(const MethodEntry&) = delete;

    std::int32_t flags = 0;     // modifier bits; 0x08 static, 0x40 native
    std::int32_t name = 0;      // Utf8 index
    std::int32_t signature = 0; // Utf8 index of the descriptor
    std::int32_t code = 0;      // 1-based position in the tree table
    std::int32_t locals = 0;    // local slots the body needs
    Signature* parsedSignature = nullptr;
    // The name's text, once looked up in the class's pool.
    const char* nameText = nullptr;
    // The code tree and its compiled code once the method has been called;
    // body 1 for a tree without children (or none), 2 for one with.
    ATree* tree = nullptr;
    TreeCode* compiled = nullptr;
    std::int8_t body = 0;
    // A native method's registration once found: registrations are only
    // appended and live as long as the machine, so the first match stays.
    NativeEntry* native = nullptr;
    // The descriptor's parameter types (interned) once a call has read them,
    // for methods of up to kKeptParams parameters; keptParams -1 until then.
    static constexpr int kKeptParams = 6;
    std::int8_t keptParams = -1;
    const char* paramTypes[kKeptParams] = {};

    void ioWrite(std::uint8_t* buffer) const;
    void ioRead(const std::uint8_t* buffer);
};
