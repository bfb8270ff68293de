#pragma once

// The file back end over POSIX: the open files of the system in a table of 32
// entries (indices 0 to 31), folder searches in 32 slots, and whole-file
// operations by name. Names go through sys_path_resolve ('\' is '/', case is
// resolved when the exact path does not exist); names over 255 characters are
// refused. Where a file is opened, only a regular file is taken.
//
// Every system failure is reported through the error routine with code 10000
// (logged, the program goes on) as one of "OpenWrite (%s): too many files
// open", "OpenWrite (%s): %s", "Save (%s): %s", "Copy (%s to %s): %s",
// "Move (%s to %s): %s", "Delete (%s): %s", "Read: %s" and "Write: %s", the
// last "%s" being the system's message text; a failed open for reading and the
// delete of a missing file report nothing.
//
// Taking and freeing table entries holds the back end's lock; an entry itself
// is used by one thread at a time without a lock. Writing, copying and moving
// create missing folders of the target and try once more.

constexpr int SYS_OS_FILES = 32;
constexpr int SYS_OS_SEARCHES = 32;

// Clear both tables and create (or close) the lock semaphore. Without a
// semaphore the tables are used without a lock.
void sys_os_files_init();
void sys_os_files_shutdown();

// Operations on a file by name; each opens it for reading and closes it again.
// exists: 1 for a regular file that opens for reading, else 0. size: bytes, or
// -1. stamp: the last modification as sys_os_stamp_of_time, 0 when it cannot be
// opened. load: reads the whole file into buffer (room for its size); the bytes
// read, or -1.
int sys_os_file_exists(const char* name);
int sys_os_file_size(const char* name);
unsigned sys_os_file_stamp(const char* name);
int sys_os_file_load(const char* name, void* buffer);

// Creates or truncates the file and writes length bytes in pieces of at most
// 32768. Result: the bytes written, or -1.
int sys_os_file_save(const char* name, const void* data, int length);
// The same into a folder that must exist: no folders are made.
int sys_os_file_save_in_folder(const char* name, const void* data, int length);
// An existing target is overwritten; a source and target that are one file are
// refused (the copy would empty it). Result 0 or -1.
int sys_os_file_copy(const char* source, const char* target);
// Never replaces an existing target; across file systems the file is copied and
// the source deleted. Result 0 or -1.
int sys_os_file_move(const char* source, const char* target);
// 0, or -1 (a missing file silently).
int sys_os_file_delete(const char* name);

// An existing regular file for reading; its size is taken now. The index, or -1
// when the table is full or the file does not open (no report).
int sys_os_open_read(const char* name);
// For reading and writing, created when missing, content kept. The index, or -1.
int sys_os_open_write(const char* name);
void sys_os_close(int index);
// The size taken at the open (later writes do not change it); -1 for a free entry.
int sys_os_size(int index);
// The position, or -1.
int sys_os_tell(int index);
// Moves to position; the previous position, or -1 (nothing moves then).
int sys_os_seek(int index, int position);
// The bytes transferred (fewer at the end of the file), or -1.
int sys_os_read(int index, void* buffer, int length);
int sys_os_write(int index, const void* buffer, int length);

// Starts a search of the last component of pattern (wildcards '*' and '?',
// sys_wildcard_match) in the folder before it, and delivers the first match
// (name up to 255 characters and a terminator; isDirectory 1 for a folder).
// Matches come in the order the system lists them, "." and ".." included.
// Result: the slot; -1 when all slots are in use; -2 when nothing matches or
// the folder cannot be read.
int sys_os_find_first(const char* pattern, char* name, int* isDirectory);
// 0; -1 for a slot outside 0 to 31, -2 for a closed slot, -3 after the last match.
int sys_os_find_next(int slot, char* name, int* isDirectory);
// 0; -1 for a slot outside 0 to 31, -2 for a closed slot.
int sys_os_find_close(int slot);

// The modification stamp of a time in seconds since 1970 (UTC): the DOS date
// and time (date = (year - 1980) << 9 | month << 5 | day, time = hour << 11 |
// minute << 5 | second / 2, the year clamped to 1980 to 2107) as
// date * 32768 + (time / 2) % 32768. Later times never give smaller stamps;
// stamps step every 4 seconds.
unsigned sys_os_stamp_of_time(long long seconds);
