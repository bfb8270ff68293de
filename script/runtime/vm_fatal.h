#pragma once

// The fatal errors of the script machine. The text is "!" followed by the
// formatted message, cut so that both make at most 255 characters, and is
// reported with code -1: the program ends. Callers still return a failure
// value after the call, so no path relies on it not returning.
void vm_fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
