#include "platform/sys_float_text.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

float sys_text_to_float(const char* text) {
    if (text == nullptr) {
        return 0.0f;
    }
    // One "C" locale for the life of the process; strtof_l reads through it
    // directly, never through the double of strtod, so the rounding is single.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (cLocale == static_cast<locale_t>(0)) {
        return std::strtof(text, nullptr);
    }
    return strtof_l(text, nullptr, cLocale);
}
