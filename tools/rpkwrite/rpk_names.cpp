/*
 * Finds type and flag names by a linear, case-blind search of the engine's tables, where the index
 * found is the number itself.
 */
#include "tools/rpkwrite/rpk_names.h"

#include <cctype>
#include <cstring>

namespace {

bool same_without_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (std::toupper(static_cast<unsigned char>(*a)) !=
            std::toupper(static_cast<unsigned char>(*b)))
            return false;
    }
    // At least one string has ended, so this holds only if both have: "AB" does not match "ABC".
    return *a == *b;
}

// Index of name in table, matched with or without the prefix.
int find_name(const char* const* table, int count, const char* prefix, const char* name) {
    std::size_t prefixLength = std::strlen(prefix);
    for (int i = 0; i < count; ++i) {
        if (same_without_case(table[i], name) || same_without_case(table[i] + prefixLength, name))
            return i;
    }
    return -1;
}

} // namespace

int rpk_type_of(const char* name) {
    return find_name(res_type_uc_names, RES_TYPE_COUNT, "UC_", name);
}

int rpk_flag_of(const char* name) {
    return find_name(res_flag_names, RES_FLAG_COUNT, "RIF_", name);
}
