#pragma once

// Data names as the system writes them ("Data\Cars\Car.cfg") onto the file
// system: '\' becomes '/', and when the exact path does not exist each
// component is looked up without regard to case, the first match in byte order
// winning. Components that match nothing are kept as written, so a file or
// folder created under such a path is created below the folders that did
// resolve. Safe from any thread: nothing is cached.

// The longest name the file layer takes; longer names are refused, never cut.
constexpr int SYS_PATH_MAX = 255;

// Resolves name into path (room for SYS_PATH_MAX + 1 bytes). The resolved path
// has the length of the name. Result 0; -1 for a null name or one longer than
// SYS_PATH_MAX characters (path is then empty).
int sys_path_resolve(const char* name, char* path);

// Copies name into path with '\' turned into '/' (same limits as above, nothing
// looked up). Result 0 or -1.
int sys_path_normalise(const char* name, char* path);

// Whether two names denote the same data name: '\' and '/' are the same and
// 'A' to 'Z' equal 'a' to 'z'.
bool sys_path_same_ignoring_case(const char* a, const char* b);
