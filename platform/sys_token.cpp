/*
 * Hands out positive integers that stand for object addresses and turns them back into pointers.
 * sys_token_of records an address in a slot and in an address-to-slot map, sys_token_get goes from
 * the number straight to the slot and checks it, and sys_token_drop erases the map entry and puts
 * the slot on a free list. All of them share one table under one mutex. An object has to be
 * dropped before its memory is reused, otherwise a new object at the same address inherits the old
 * token and kind.
 */
#include "platform/sys_token.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

// A slot map: a token is (generation << 20) | (slot + 1). Dropping an object
// advances its slot's generation, so an old token never answers for the slot's
// next tenant; a slot whose generation is used up is retired, never reused.
namespace {

constexpr std::uint32_t kSlotBits = 20;
constexpr std::uint32_t kMaxSlots = (1u << kSlotBits) - 1; // slot + 1 fits in 20 bits
// With 20 slot bits below it, an 11-bit generation leaves bit 31 clear, so the token stays
// positive as an int. Generation 1 in slot 0 gives 0x100001.
constexpr std::uint32_t kMaxGeneration = (1u << 11) - 1;   // 11 bits, never 0
constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

struct TokenSlot {
    const void* object;
    std::uint32_t generation;
    int kind;
    std::uint32_t nextFree;
};

struct TokenTable {
    std::mutex lock;
    // Grows but never shrinks, so the slot indices held in tokens and in byObject stay valid.
    std::vector<TokenSlot> slots;
    std::unordered_map<const void*, std::uint32_t> byObject;
    std::uint32_t firstFree = kNoSlot;
};

TokenTable& token_table() {
    // Never destroyed: static objects may drop their tokens after exit begins.
    static TokenTable* table = new TokenTable;
    return *table;
}

int token_make(std::uint32_t slot, std::uint32_t generation) {
    return static_cast<int>((generation << kSlotBits) | (slot + 1));
}

} // namespace

int sys_token_of(const void* object, int kind) {
    if (object == nullptr) {
        return 0;
    }
    TokenTable& table = token_table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.byObject.find(object);
    if (found != table.byObject.end()) {
        // An object that is already registered keeps the kind of its first registration; the kind
        // passed now is ignored.
        const TokenSlot& slot = table.slots[found->second];
        return token_make(found->second, slot.generation);
    }
    std::uint32_t index;
    if (table.firstFree != kNoSlot) {
        index = table.firstFree;
        table.firstFree = table.slots[index].nextFree;
    } else {
        if (table.slots.size() >= kMaxSlots) {
            return 0;
        }
        index = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back(TokenSlot{nullptr, 1, 0, kNoSlot});
    }
    TokenSlot& slot = table.slots[index];
    slot.object = object;
    slot.kind = kind;
    slot.nextFree = kNoSlot;
    table.byObject.emplace(object, index);
    return token_make(index, slot.generation);
}

void* sys_token_get(int token, int kind) {
    if (token <= 0) {
        return nullptr;
    }
    auto bits = static_cast<std::uint32_t>(token);
    // When the low 20 bits are 0 this wraps to 0xFFFFFFFF; the check below returns before the
    // index is used.
    std::uint32_t index = (bits & kMaxSlots) - 1;
    std::uint32_t generation = bits >> kSlotBits;
    if ((bits & kMaxSlots) == 0) {
        return nullptr;
    }
    TokenTable& table = token_table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (index >= table.slots.size()) {
        return nullptr;
    }
    const TokenSlot& slot = table.slots[index];
    if (slot.object == nullptr || slot.generation != generation) {
        return nullptr;
    }
    if (kind != TOKEN_ANY && slot.kind != kind) {
        return nullptr;
    }
    return const_cast<void*>(slot.object);
}

void sys_token_drop(const void* object) {
    if (object == nullptr) {
        return;
    }
    TokenTable& table = token_table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.byObject.find(object);
    if (found == table.byObject.end()) {
        return;
    }
    std::uint32_t index = found->second;
    table.byObject.erase(found);
    TokenSlot& slot = table.slots[index];
    slot.object = nullptr;
    slot.kind = 0;
    // A slot serves generations 1 to 2047. After the last one it is not linked into the free list,
    // and its null object makes its old tokens resolve to null.
    if (slot.generation < kMaxGeneration) {
        ++slot.generation;
        slot.nextFree = table.firstFree;
        table.firstFree = index;
    }
}

int sys_token_count() {
    TokenTable& table = token_table();
    std::lock_guard<std::mutex> guard(table.lock);
    return static_cast<int>(table.byObject.size());
}
