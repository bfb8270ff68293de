#pragma once

#include "platform/T_VmList.h"
#include "script/runtime/IoObject.h"
#include "script/runtime/PoolEntry.h"

#include <cstdint>

class ATree;
class JavaMachine;

// The constants of one class, addressed by their 0-based position. Find-or-add
// searches compare in list order and return the first equal entry; entries are
// never removed or reordered, so an index once handed out stays valid. The
// machine also keeps one pool as its set of interned names: equal texts share
// one Utf8 entry, so their pointers compare equal.
//
// Lookups by index go through an index array once the pool is read more often
// than it changes (more than 10 lookups beyond the entries added); every add
// drops the array again. Owned by its class (or the machine); not safe for
// concurrent use.
class ConstantPool : public T_VmListNode, public IoObject {
public:
    ConstantPool();
    ~ConstantPool() override;

    int count() const { return entryCount; }
    // The entry at index, or null for an index that is negative or not below
    // the count. One lookup.
    const PoolEntry* getEntry(int index);

    // Find or add a Utf8 equal in length and bytes. -1 for a null text (or a
    // heap that cannot hold the copy).
    int addUtf8(const char* text, int length);
    int addUtf8(const char* text);
    // Index of an equal Utf8 or -1.
    int findUtf8(const char* text) const;
    // The text of a Utf8 entry; null for another tag or an index that is not
    // an entry's.
    const char* getUtf8(int index);

    int addInteger(std::int32_t value);
    // Find or add a CPN_RESREF with both values equal.
    int addResRef(int packageUtf8, int indexInPackage);
    // Find or add the CPN_RESREF of a resource id: the name its package is
    // registered under as a Utf8 and the id's low half. The package is
    // unknown (b = -1) for id 0, a run-time id and an index that no package
    // is registered under.
    int addResRefForId(std::uint32_t id);
    // The resource id a CPN_RESREF names: its package is registered and opened
    // and its package-relative id translated. 0 for an index that is no
    // CPN_RESREF, an unknown package (b = -1) or one whose file is missing.
    std::uint32_t resolveResRef(int index);
    // Find a CPN_CLASS by name only (whatever its resref), else add one.
    int addClass(int nameIndex, int resRefIndex);
    // Index of the CPN_CLASS with that name, or -1.
    int findClass(int nameIndex) const;
    int addNameType(int nameIndex, int descriptorIndex);
    // A new field reference starts unresolved (-1).
    int addFieldRef(int classIndex, int nameTypeIndex);

    // Typed getters. An entry of another tag, or an index that names no entry,
    // is a fatal error with the getter's message; the result is then -1.
    int getClass(int index);
    int getClass_ResRef(int index);
    int getNameType_Name(int index);
    int getFieldRef_Class(int index);
    int getFieldRef_NameType(int index);
    int getFieldRef_Index(int index);
    // Stores the resolved slot of a field reference (0x40000000 added for a
    // static field); the same fatal error as getFieldRef_Index otherwise.
    void setFieldRef_Index(int index, int slot);
    // Looks the field of the FieldRef at index up on the class it names
    // (loaded through machine when needed) and stores its slot, 0x40000000
    // added for a static. Result: the slot, or -1 after the fatal error
    // "ConstantPool::resolveFieldRef: field "N" not found in class "D"".
    int resolveFieldRef(int index, JavaMachine* machine);
    // The name text of the FieldRef at index (null when it names none).
    const char* fieldRefName(int index);

    // Walks tree in pre-order and re-points its payloads (other than -1) from
    // source to this pool: every name payload to the index of the same text
    // here (-1 when the source entry is no Utf8), and every JT_RESOURCE
    // payload to this pool's CPN_RESREF of the resource id source's reference
    // resolves to (addResRefForId; a reference that names nothing gives one
    // of an unknown package).
    void importNames(ATree* tree, ConstantPool* source);
    // The name half of importNames alone, for callers that translate the
    // resource literals themselves.
    void importNameTexts(ATree* tree, ConstantPool* source);

    // Serialised form: u32 count, then per entry u32 tag and its payload.
    int ioSize() const override;
    int ioWrite(std::uint8_t* buffer) const override;
    // Reads into an empty pool. An unknown tag is the fatal error
    // "ConstantPool::ioRead: unknown CPN type: " and the tag; the result is
    // then IO_DAMAGED.
    int ioRead(const std::uint8_t* buffer, int available) override;

    // Whether the index array exists now (for tests of the lookup counting).
    bool hasIndex() const { return index != nullptr; }

private:
    // The entry at position, counted as one lookup; null when there is none.
    PoolEntry* lookup(int position);
    // Appends entry and drops the index. Result: its index.
    int append(PoolEntry* entry);
    // Index of the first entry match accepts, in list order; -1 for none.
    template <typename Match>
    int indexWhere(Match match) const;
    // Index of a Utf8 equal in length and bytes, or -1.
    int findUtf8(const char* text, int length) const;
    // First entry of tag whose a and b are equal to those given; -1 for none.
    int findPair(int tag, std::int32_t a, std::int32_t b) const;
    // Appends a new entry of tag with a and b, without searching.
    int appendPair(int tag, std::int32_t a, std::int32_t b);
    int addPair(int tag, std::int32_t a, std::int32_t b);
    // The entry at position when it has tag, else the fatal error message.
    PoolEntry* typed(int position, int tag, const char* message);
    // One field of typed's entry, or -1 after its fatal error.
    int typedField(int position, int tag, const char* message, std::int32_t PoolEntry::*field);
    void dropIndex();

    T_VmList* entries;
    int entryCount = 0;
    PoolEntry** index = nullptr;
    int lookups = 0;
    int changes = 0;
};
