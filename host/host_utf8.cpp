/*
 * Decodes one code point per call, so a caller walks a text by advancing its pointer by each
 * result until 0.
 */
#include "host/host_utf8.h"

int host_utf8_next(const char* text, unsigned* code) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (p == nullptr || *p == 0) {
        return 0;
    }
    unsigned value = *p;
    int extra = value >= 0xF0 ? 3 : value >= 0xE0 ? 2 : value >= 0xC0 ? 1 : 0;
    if (extra > 0) {
        // Keeps the lead byte's payload bits. For 0xC3 0xA9, extra is 1, 0xC3 & 0x1F is 3, and (3
        // << 6) | 0x29 gives 0xE9.
        unsigned decoded = value & (0x3Fu >> extra);
        for (int i = 1; i <= extra; ++i) {
            // The terminating zero fails this test too, so a sequence cut short is never read past
            // its end.
            if ((p[i] & 0xC0) != 0x80) {
                *code = value;
                return 1;
            }
            decoded = (decoded << 6) | (p[i] & 0x3F);
        }
        *code = decoded;
        return extra + 1;
    }
    *code = value;
    return 1;
}
