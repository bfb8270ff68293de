#pragma once

// The wildcard match of folder searches: '*' stands for any run of characters
// (none included), '?' for exactly one, every other character for itself
// without regard to case ('A' to 'Z' equal 'a' to 'z'). As in the system's data
// names, a pattern that ends in ".*" also matches a name with no dot at that
// point, so "*.*" matches every name and "Track*.*" matches "Track1".
bool sys_wildcard_match(const char* pattern, const char* name);
