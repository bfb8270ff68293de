/*
 * Makes input bytes reachable through a number: the token printed into the creation text, next to
 * the length, stands for the copy until the release drops it.
 */
#include "fuzz/support/fuzz_held_text.h"

#include "platform/sys_memory.h"
#include "platform/sys_text.h"
#include "platform/sys_token.h"

#include <cstring>

bool fuzz_hold_text(const uint8_t* data, size_t size, FuzzHeldText& held) {
    if (size > 0x100000) {
        return false;
    }
    const int length = static_cast<int>(size);
    held.text = static_cast<char*>(sys_alloc(length + 1));
    if (held.text == nullptr) {
        return false;
    }
    if (size > 0) {
        std::memcpy(held.text, data, size);
    }
    held.text[length] = 0;
    sys_snprintf(held.creation, static_cast<int>(sizeof(held.creation)), "- %d %d",
                 sys_token_of(held.text, TOKEN_TEXT), length);
    return true;
}

void fuzz_release_text(FuzzHeldText& held) {
    // The token is dropped first, while the address it was issued for is still allocated.
    sys_token_drop(held.text);
    sys_free(held.text);
    held.text = nullptr;
}
