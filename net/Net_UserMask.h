#pragma once

#include <cstdint>

// A set of users of a session, one bit per slot (0 to 31; slot 0 is the local
// machine). Outgoing queue elements, sent packets and nodes keep one for the
// users that still have to acknowledge or be sent something.
class Net_UserMask {
public:
    constexpr Net_UserMask() = default;
    constexpr explicit Net_UserMask(std::uint32_t slotBits) : slotBits(slotBits) {}

    static constexpr Net_UserMask all() { return Net_UserMask(0xFFFFFFFFu); }
    static constexpr Net_UserMask none() { return Net_UserMask(0); }
    // The set of one slot; empty for a slot outside 0 to 31.
    static constexpr Net_UserMask of(int slot) {
        return Net_UserMask(slot >= 0 && slot < 32 ? 1u << slot : 0u);
    }

    constexpr bool has(int slot) const { return (slotBits & of(slot).slotBits) != 0; }
    constexpr bool isEmpty() const { return slotBits == 0; }
    constexpr bool intersects(Net_UserMask other) const { return (slotBits & other.slotBits) != 0; }
    constexpr std::uint32_t bits() const { return slotBits; }

    void add(Net_UserMask other) { slotBits |= other.slotBits; }
    void remove(Net_UserMask other) { slotBits &= ~other.slotBits; }
    void clear() { slotBits = 0; }

    constexpr Net_UserMask operator&(Net_UserMask other) const {
        return Net_UserMask(slotBits & other.slotBits);
    }
    constexpr bool operator==(const Net_UserMask&) const = default;

private:
    std::uint32_t slotBits = 0;
};
