/*
 * Runs pairs of pattern and name through sys_wildcard_match and compares the verdicts.
 */
#include "platform/sys_wildcard.h"

#include <gtest/gtest.h>

namespace {

// The pattern has to cover the whole name: "car.cfg" refuses "car.cfgx". '*' may stand for
// nothing, as in "Track*.*" with "Tracks", while '?' needs exactly one character, so "?.txt"
// refuses ".txt".
struct MatchRow {
    const char* pattern;
    const char* name;
    bool matches;
};

// "*.*" must take names without a dot (a plain fnmatch would not), and case
// never matters.
const MatchRow kRows[] = {
    {"*.*", "b.txt", true},
    {"*.*", "c", true},
    {"*.*", ".", true},
    {"*.*", "..", true},
    {"*", "anything.at.all", true},
    {"*.TXT", "A.txt", true},
    {"*.txt", "A.TXT", true},
    {"*.txt", "c", false},
    {"*.txt", "a.txt.bak", false},
    {"?.txt", "b.txt", true},
    {"?.txt", "ab.txt", false},
    {"?.txt", ".txt", false},
    {"Track*.*", "Track1", true},
    {"Track*.*", "track7.rpk", true},
    {"Track*.*", "Tracks", true},
    {"Track*.*", "Trac", false},
    {"a*b*c", "aXXbYYc", true},
    {"a*b*c", "aXXbYY", false},
    {"*a", "banana", true},
    {"car.cfg", "CAR.CFG", true},
    {"car.cfg", "car.cfgx", false},
    {"", "", true},
    {"", "a", false},
};

} // namespace

TEST(SysWildcard, MatchesLikeTheSystemsDataNames) {
    for (const MatchRow& row : kRows) {
        EXPECT_EQ(sys_wildcard_match(row.pattern, row.name), row.matches)
            << row.pattern << " against " << row.name;
    }
}
