#pragma once

// The file layer: a cache of open files behind handles 1 to 15 (0 is failure),
// folder listings, whole-file operations and asynchronous reads. Closing a read
// handle only marks its slot idle; opening the same name again reuses the open
// file from position 0. Cache names are compared with regard to case, so
// "Data/Save.bin" and "data/save.bin" are two entries even when they name one
// file. Before a file is written, copied over, moved or deleted the layer
// cancels the asynchronous reads of that name and closes its idle cached copy.
// Names use '\' or '/' and are resolved without regard to case when the exact
// path does not exist (sys_path.h); a name over 255 characters is refused,
// never cut.
//
// Opening, closing and the cache hold the file layer's mutex; size, seek, read
// and write on a handle do not lock (a handle belongs to one thread at a time).

// Completion of an asynchronous read, called on the reader thread: result 0
// when length bytes were read, -1 when fewer (or the offset lies past the end),
// -2 when the file cannot be opened.
typedef void (*SysReadCallback)(void* user, int result, void* buffer, int length);

constexpr int SYS_FILE_HANDLES = 15;
constexpr int SYS_DIR_LISTINGS = 32;

// All cache slots free, all listings empty (library start-up). The shutdown
// closes every cached file and frees every listing without taking the mutex,
// which is gone by then.
void sys_file_layer_init();
void sys_file_layer_shutdown();

// 1 when the name is a regular file that opens for reading, else 0.
int sys_file_exists(const char* name);
// The last modification for is-newer comparisons (sys_os_stamp_of_time); 0 when
// the file cannot be opened.
unsigned sys_file_stamp(const char* name);
// Reads a whole file outside the cache. With *buffer null a buffer of exactly
// the file's size is allocated (no terminating zero) and stored; otherwise
// *buffer must hold the whole file. Result: the bytes read; -1 when the file
// cannot be opened; -2 when the allocation fails (so always for an empty file
// with a null *buffer).
int sys_file_read_all(const char* name, void** buffer);

// A handle, or 0 (see the layer's comment above). write 0 opens an existing
// file for reading; otherwise for reading and writing, created when missing,
// content kept.
int sys_file_open(const char* name, int write);
int sys_file_open_read(const char* name);
// Cancels the name's asynchronous reads and closes its idle cached copy, then
// creates or truncates the file (creating missing folders) and opens it.
int sys_file_open_write(const char* name);
// A write handle is closed; a read handle only becomes idle; others are ignored.
void sys_file_close(int handle);
// The size taken when the file was opened; -1 for a handle not open.
int sys_file_size(int handle);
// Moves to an absolute position; the previous position, or -1.
int sys_file_seek(int handle, int position);
// Origin 0 the start, 1 the size taken at the open, 2 the current position,
// plus offset; another origin gives -1. The previous position, or -1.
int sys_file_seek_from(int handle, int origin, int offset);
// The bytes transferred, or -1.
int sys_file_read(int handle, void* buffer, int length);
int sys_file_write(int handle, const void* buffer, int length);

// Cancel the asynchronous reads of the names they change and close their idle
// cached copies (the target for copy and save, both names for move), then run
// the back end's operation. Copy overwrites its target; move never does.
// Result 0, or -1.
int sys_file_copy(const char* source, const char* target);
int sys_file_move(const char* source, const char* target);
int sys_file_delete(const char* name);
// Writes a whole file (creating missing folders); the bytes written, or -1.
int sys_file_save(const char* name, const void* data, int length);
// The same into a folder that must exist (no folders are made); -1 when it
// does not.
int sys_file_save_in_folder(const char* name, const void* data, int length);

// Lists a folder at once: every match of the pattern's last component
// (wildcards, "." and ".." included), sorted by name without regard to case.
// name receives up to 255 characters and a terminator. Result: the listing 0
// to 31 with its first entry delivered; -1 when all listings or all back-end
// searches are in use; -2 when nothing matches.
int sys_dir_open(const char* pattern, char* name, int* isDirectory);
// The next entry: 0, or -1 after the last one or for a listing not open.
int sys_dir_next(int listing, char* name, int* isDirectory);
// Frees the listing: 0, or -1 for an index outside 0 to 31.
int sys_dir_close(int listing);

// Queues a read on the asynchronous reader (AsyncFileReader::enqueue). With a
// null buffer a buffer of length bytes is allocated first (-1 when that fails)
// and given to the callback, which owns it; when the reader refuses the
// request that buffer is freed here. Result: the reader's result.
int sys_file_read_async(const char* name, void* buffer, int offset, int length,
                        SysReadCallback callback, void* user, int priority);
