#pragma once

// The file layer: a cache of open files behind handles 1 to 15 (0 is failure),
// folder listings, whole-file operations and asynchronous reads. Closing a read
// handle only marks its slot idle; opening the same name again reuses the open
// file from position 0. Before a file is written, copied over, moved or deleted
// the layer cancels the asynchronous reads of that name and closes its idle
// cached copy. Names use '\' or '/' and are resolved without regard to case
// when the exact path does not exist; they are at most 255 characters.

// Completion of an asynchronous read, called on the reader thread: result 0
// when length bytes were read, -1 when fewer, -2 when the file cannot be opened.
typedef void (*SysReadCallback)(void* user, int result, void* buffer, int length);

void sys_file_layer_init();
void sys_file_layer_shutdown();

int sys_file_exists(const char* name);
unsigned sys_file_stamp(const char* name);
int sys_file_read_all(const char* name, void** buffer);

int sys_file_open(const char* name, int write);
int sys_file_open_read(const char* name);
int sys_file_open_write(const char* name);
void sys_file_close(int handle);
int sys_file_size(int handle);
int sys_file_seek(int handle, int position);
int sys_file_seek_from(int handle, int origin, int offset);
int sys_file_read(int handle, void* buffer, int length);
int sys_file_write(int handle, const void* buffer, int length);

int sys_file_copy(const char* source, const char* target);
int sys_file_move(const char* source, const char* target);
int sys_file_delete(const char* name);
// Writes a whole file (creating missing folders); the bytes written, or -1.
int sys_file_save(const char* name, const void* data, int length);

int sys_dir_open(const char* pattern, char* name, int* isDirectory);
int sys_dir_next(int listing, char* name, int* isDirectory);
int sys_dir_close(int listing);

int sys_file_read_async(const char* name, void* buffer, int offset, int length,
                        SysReadCallback callback, void* user, int priority);
