#pragma once

#include "platform/T_VmList.h"
#include "script/runtime/IoObject.h"

#include <cstdint>

// Tags of the constant-pool entries. Tag 6 does not exist.
enum {
    CPN_UTF8 = 0,
    CPN_INTEGER = 1,
    CPN_FLOAT = 2,
    CPN_RESREF = 3,
    CPN_CLASS = 4,
    CPN_FIELDREF = 5,
    CPN_NAMETYPE = 7,
};

// One tagged constant of a ConstantPool. The meaning of a, b and c follows the
// tag:
//   CPN_UTF8      the owned text (text) and its length in b
//   CPN_INTEGER   a: the value
//   CPN_FLOAT     a: the IEEE single bits
//   CPN_RESREF    a: index of the resource in its package, b: Utf8 index of
//                 the package name or -1
//   CPN_CLASS     a: Utf8 index of the descriptor, b: index of the CPN_RESREF
//                 naming where the class is stored, or -1
//   CPN_FIELDREF  a: index of a CPN_CLASS, b: index of a CPN_NAMETYPE, c: the
//                 resolved field slot (0x40000000 set for a static), -1 until
//                 resolved; c is never stored
//   CPN_NAMETYPE  a: Utf8 index of the name, b: Utf8 index of the descriptor
// The serialised form is the payload alone; the pool writes the tag before it.
// Entries are owned by their pool and never change once added, except c.
class PoolEntry : public T_VmListNode, public IoObject {
public:
    // An entry of a known tag with empty fields (-1 in c).
    explicit PoolEntry(int tag);
    ~PoolEntry() override;

    // Takes a copy of length bytes of text and terminates it. Result: 0, or -1
    // when the heap cannot hold it (the entry stays empty).
    int setText(const char* source, int length);

    // Whether tag is one of the tags above.
    static bool isKnownTag(std::uint32_t tag);

    int ioSize() const override;
    int ioWrite(std::uint8_t* buffer) const override;
    int ioRead(const std::uint8_t* buffer, int available) override;

    int tag;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t c = -1;
    char* text = nullptr;
};
