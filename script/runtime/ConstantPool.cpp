/*
 * Keeps constants in one list whose order gives each entry its index, and finds, adds, reads,
 * writes and moves them between pools. The add methods search the list first and append only when
 * nothing equal is there. Reads by index go through lookup, which counts them and, once there are
 * enough since the last add, builds an array over the list; append drops that array. Trees taken
 * over from another pool get their payloads rewritten to indices of this one. Since even a read
 * can change the counters and the array, the getters by index are not const.
 */
#include "script/runtime/ConstantPool.h"

#include "platform/sys_byteorder.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "resources/ResourceEngine.h"
#include "script/compiler/ATree.h"
#include "script/runtime/vm_fatal.h"

#include <cstring>

namespace {

const char kClassMessage[] = "ConstantPool::getClass: not a Class constant";
const char kNameTypeMessage[] = "ConstantPool::getNameType_Name: not a CPN_NAMETYPE constant";
const char kFieldRefMessage[] = "ConstantPool::getFieldRef_Index: not a CPN_FIELDREF constant";

PoolEntry* entry_of(T_ListNode* node) {
    return static_cast<PoolEntry*>(node);
}

} // namespace

ConstantPool::ConstantPool() : entries(new T_VmList) {}

ConstantPool::~ConstantPool() {
    sys_free(index);
    delete entries;
}

// The array only borrows pointers to the list's entries, so freeing it deletes no entry; later
// lookups walk the list until it is built again.
void ConstantPool::dropIndex() {
    sys_free(index);
    index = nullptr;
}

PoolEntry* ConstantPool::lookup(int position) {
    ++lookups;
    // After an append the counters stand at 0 and 1, so the first 11 lookups walk the list and the
    // 12th (12 > 1 + 10) builds the array. A position out of range counts as well.
    if (index == nullptr && entryCount > 0 && lookups > changes + 10) {
        index =
            static_cast<PoolEntry**>(sys_alloc(entryCount * static_cast<int>(sizeof(PoolEntry*))));
        // Without memory the array stays null and the walk below still answers. The counters are
        // left as they are, so the next lookup tries again.
        if (index != nullptr) {
            int i = 0;
            for (T_ListNode* node = entries->first(); node != nullptr; node = node->next()) {
                index[i++] = entry_of(node);
            }
            lookups = 0;
            changes = 0;
        }
    }
    // Both ways of fetching below depend on this check: neither the array access nor the walk
    // tests for the end.
    if (position < 0 || position >= entryCount) {
        return nullptr;
    }
    if (index != nullptr) {
        return index[position];
    }
    T_ListNode* node = entries->first();
    for (int i = 0; i < position; ++i) {
        node = node->next();
    }
    return entry_of(node);
}

const PoolEntry* ConstantPool::getEntry(int position) {
    return lookup(position);
}

// The result is the count before the increment: with 3 entries present the new one gets index 3.
// The array has to go because it was sized for the old count.
int ConstantPool::append(PoolEntry* entry) {
    entries->append(entry);
    dropIndex();
    lookups = 0;
    changes = 1;
    return entryCount++;
}

// Walks the list directly, so a search neither counts as a lookup nor profits from the array; its
// cost grows with the pool.
template <typename Match>
int ConstantPool::indexWhere(Match match) const {
    int i = 0;
    for (T_ListNode* node = entries->first(); node != nullptr; node = node->next(), ++i) {
        if (match(entry_of(node))) {
            return i;
        }
    }
    return -1;
}

int ConstantPool::addUtf8(const char* text, int length) {
    if (text == nullptr || length < 0) {
        return -1;
    }
    int found = findUtf8(text, length);
    if (found >= 0) {
        return found;
    }
    auto* entry = new PoolEntry(CPN_UTF8);
    if (entry == nullptr) {
        return -1;
    }
    // The entry is not in the list yet, so after a failed copy it must be deleted here.
    if (entry->setText(text, length) != 0) {
        delete entry;
        return -1;
    }
    return append(entry);
}

int ConstantPool::addUtf8(const char* text) {
    return text == nullptr ? -1 : addUtf8(text, sys_strlen(text));
}

int ConstantPool::findUtf8(const char* text) const {
    return text == nullptr ? -1 : findUtf8(text, sys_strlen(text));
}

int ConstantPool::findUtf8(const char* text, int length) const {
    return indexWhere([text, length](const PoolEntry* entry) {
        // For a Utf8, b is the length in bytes. Testing it first tells "ab" from "abc" before
        // memcmp compares that many bytes.
        return entry->tag == CPN_UTF8 && entry->b == length &&
               std::memcmp(entry->text, text, static_cast<unsigned>(length)) == 0;
    });
}

const char* ConstantPool::getUtf8(int position) {
    if (position < 0) {
        return nullptr;
    }
    PoolEntry* entry = lookup(position);
    return entry != nullptr && entry->tag == CPN_UTF8 ? entry->text : nullptr;
}

int ConstantPool::findPair(int tag, std::int32_t a, std::int32_t b) const {
    return indexWhere([tag, a, b](const PoolEntry* entry) {
        return entry->tag == tag && entry->a == a && entry->b == b;
    });
}

int ConstantPool::appendPair(int tag, std::int32_t a, std::int32_t b) {
    auto* entry = new PoolEntry(tag);
    if (entry == nullptr) {
        return -1;
    }
    entry->a = a;
    entry->b = b;
    return append(entry);
}

int ConstantPool::addPair(int tag, std::int32_t a, std::int32_t b) {
    int found = findPair(tag, a, b);
    return found >= 0 ? found : appendPair(tag, a, b);
}

int ConstantPool::addInteger(std::int32_t value) {
    return addPair(CPN_INTEGER, value, 0);
}

int ConstantPool::addResRef(int packageUtf8, int indexInPackage) {
    // The arguments change places: the index within the package becomes a and the package's Utf8
    // becomes b, which is how resolveResRef reads them.
    return addPair(CPN_RESREF, indexInPackage, packageUtf8);
}

int ConstantPool::findClass(int nameIndex) const {
    return indexWhere([nameIndex](const PoolEntry* entry) {
        return entry->tag == CPN_CLASS && entry->a == nameIndex;
    });
}

// An existing entry keeps its own resref: if name 5 is present with resref -1, addClass(5, 7)
// returns that entry and the 7 is dropped.
int ConstantPool::addClass(int nameIndex, int resRefIndex) {
    int found = findClass(nameIndex);
    return found >= 0 ? found : appendPair(CPN_CLASS, nameIndex, resRefIndex);
}

int ConstantPool::addNameType(int nameIndex, int descriptorIndex) {
    return addPair(CPN_NAMETYPE, nameIndex, descriptorIndex);
}

// The search compares a and b but not c, so adding a reference that is already there returns the
// entry together with the slot stored in it.
int ConstantPool::addFieldRef(int classIndex, int nameTypeIndex) {
    return addPair(CPN_FIELDREF, classIndex, nameTypeIndex);
}

PoolEntry* ConstantPool::typed(int position, int tag, const char* message) {
    PoolEntry* entry = lookup(position);
    if (entry == nullptr || entry->tag != tag) {
        vm_fatal("%s", message);
        return nullptr;
    }
    return entry;
}

// The member pointer picks a, b or c, so one check of position and tag serves all the getters. A
// stored -1, such as the slot of an unresolved field reference, looks the same as the -1 of a
// failure.
int ConstantPool::typedField(int position, int tag, const char* message,
                             std::int32_t PoolEntry::*field) {
    PoolEntry* entry = typed(position, tag, message);
    return entry != nullptr ? entry->*field : -1;
}

int ConstantPool::getClass(int position) {
    return typedField(position, CPN_CLASS, kClassMessage, &PoolEntry::a);
}

int ConstantPool::getClass_ResRef(int position) {
    return typedField(position, CPN_CLASS, kClassMessage, &PoolEntry::b);
}

int ConstantPool::getNameType_Name(int position) {
    return typedField(position, CPN_NAMETYPE, kNameTypeMessage, &PoolEntry::a);
}

int ConstantPool::getFieldRef_Class(int position) {
    return typedField(position, CPN_FIELDREF, kFieldRefMessage, &PoolEntry::a);
}

int ConstantPool::getFieldRef_NameType(int position) {
    return typedField(position, CPN_FIELDREF, kFieldRefMessage, &PoolEntry::b);
}

int ConstantPool::getFieldRef_Index(int position) {
    return typedField(position, CPN_FIELDREF, kFieldRefMessage, &PoolEntry::c);
}

void ConstantPool::setFieldRef_Index(int position, int slot) {
    PoolEntry* entry = typed(position, CPN_FIELDREF, kFieldRefMessage);
    if (entry != nullptr) {
        entry->c = slot;
    }
}

// For a package registered as P, id 0x00020005 gives a = 5 and b = the index of P's Utf8, which is
// added before the reference. Id 0 gives a = 0 and b = -1.
int ConstantPool::addResRefForId(std::uint32_t id) {
    // Id 0 names no resource, though its index is that of the first package.
    ResourcePackage* package = id != 0 ? res_engine.packageOf(id) : nullptr;
    int name = package != nullptr && package != res_engine.dynamicPackage()
                   ? addUtf8(package->fileName)
                   : -1;
    return addResRef(name, static_cast<int>(id & 0xFFFFu));
}

std::uint32_t ConstantPool::resolveResRef(int position) {
    PoolEntry* entry = lookup(position);
    if (entry == nullptr || entry->tag != CPN_RESREF) {
        return 0;
    }
    const char* package = entry->b >= 0 ? getUtf8(entry->b) : nullptr;
    if (package == nullptr) {
        return 0;
    }
    return res_engine.idInPackage(package, static_cast<std::uint32_t>(entry->a));
}

// Payloads are replaced in place, so a tree may pass through here only once: a second pass would
// take this pool's indices for source's.
void ConstantPool::importNames(ATree* tree, ConstantPool* source) {
    // Pre-order without recursion: code trees nest as deep as the source does.
    for (ATree* node = tree; node != nullptr; node = node->nextInPreOrder(tree)) {
        if (node->getType() != JT_RESOURCE || node->getPayload() == -1) {
            continue;
        }
        // The resource id links the two pools. A reference that source cannot resolve gives id 0
        // and so ends as the entry a = 0, b = -1, not as payload -1.
        std::uint32_t id = source->resolveResRef(node->getPayload());
        node->setPayload(static_cast<std::uint32_t>(addResRefForId(id)));
    }
    importNameTexts(tree, source);
}

void ConstantPool::importNameTexts(ATree* tree, ConstantPool* source) {
    for (ATree* node = tree; node != nullptr; node = node->nextInPreOrder(tree)) {
        if ((node->getType() & JT_PAYLOAD_MASK) != JT_PAYLOAD_NAME || node->getPayload() == -1) {
            continue;
        }
        const PoolEntry* entry = source->lookup(node->getPayload());
        int moved = -1;
        if (entry != nullptr && entry->tag == CPN_UTF8) {
            // The stored length is passed on, so the text is matched by its full byte count and
            // not just up to a first zero byte.
            moved = addUtf8(entry->text, entry->b);
        }
        node->setPayload(static_cast<std::uint32_t>(moved));
    }
}

// An empty pool takes 4 bytes; a single entry with an 8-byte payload makes it 4 + 4 + 8 = 16.
int ConstantPool::ioSize() const {
    int size = 4;
    for (T_ListNode* node = entries->first(); node != nullptr; node = node->next()) {
        size += 4 + entry_of(node)->ioSize();
    }
    return size;
}

// The buffer must hold ioSize() bytes, as nothing is checked here. Entries go out in list order,
// because a position is what other entries and trees refer to.
int ConstantPool::ioWrite(std::uint8_t* buffer) const {
    sys_write_u32le(buffer, static_cast<std::uint32_t>(entryCount));
    int at = 4;
    for (T_ListNode* node = entries->first(); node != nullptr; node = node->next()) {
        PoolEntry* entry = entry_of(node);
        sys_write_u32le(buffer + at, static_cast<std::uint32_t>(entry->tag));
        at += 4;
        at += entry->ioWrite(buffer + at);
    }
    return at;
}

// Returns the bytes used, which can be fewer than available. After a failure the entries read so
// far remain in the pool.
int ConstantPool::ioRead(const std::uint8_t* buffer, int available) {
    if (available < 4) {
        return IO_TRUNCATED;
    }
    // The count is only trusted as far as the bytes go: each entry needs at
    // least its tag and a 4-byte payload.
    std::uint32_t total = sys_read_u32le(buffer);
    int at = 4;
    for (std::uint32_t i = 0; i < total; ++i) {
        if (available - at < 4) {
            return IO_TRUNCATED;
        }
        std::uint32_t tag = sys_read_u32le(buffer + at);
        at += 4;
        if (!PoolEntry::isKnownTag(tag)) {
            vm_fatal("ConstantPool::ioRead: unknown CPN type: %d", static_cast<int>(tag));
            return IO_DAMAGED;
        }
        auto* entry = new PoolEntry(static_cast<int>(tag));
        if (entry == nullptr) {
            return IO_DAMAGED;
        }
        int used = entry->ioRead(buffer + at, available - at);
        if (used < 0) {
            delete entry;
            return used;
        }
        // Appended without a search: merging equal entries would shift the positions of all later
        // ones.
        append(entry);
        at += used;
    }
    return at;
}
