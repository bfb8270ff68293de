#pragma once

// Shared between the file layer's source files: its one mutex. Held around
// the cache and the listing tables; never while waiting for the reader.
class Mutex;
Mutex& sys_file_mutex();

// Frees every folder listing (the file layer's shutdown; takes no lock).
void sys_dir_free_all();
