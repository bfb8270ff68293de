#pragma once

// Reading UTF-8 text as the window system hands it over (typed text).

// Decodes the code point at the start of text into *code. Result: the bytes it
// took (1 to 4), or 0 at the end of the text (*code untouched). A malformed
// sequence takes one byte, which stands for itself.
int host_utf8_next(const char* text, unsigned* code);
