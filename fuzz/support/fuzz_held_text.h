#pragma once

#include <cstddef>
#include <cstdint>

// A descriptor text as a game type's "KCFG" chunk hands it to its native
// type: a NUL-ended copy of the input named by a TOKEN_TEXT token, and the
// creation text "- N L" that names it.
struct FuzzHeldText {
    char* text = nullptr;
    char creation[48] = {};
};

// Copies size bytes (at most 1 MiB) into held. False when the input is
// larger or the copy cannot be made.
bool fuzz_hold_text(const uint8_t* data, size_t size, FuzzHeldText& held);
// Drops the token and frees the copy.
void fuzz_release_text(FuzzHeldText& held);
