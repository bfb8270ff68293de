#pragma once

// The process heap. Every block of the program, including those of global new,
// comes from here; there are no pools or headers of the system's own. All
// functions may be called from any thread.

// A new block of at least size bytes, contents undefined. A size of 0 or less,
// or a heap that cannot serve the request, gives null; nothing is reported.
void* sys_alloc(int size);

// Resizes block to size bytes, keeping its contents up to the smaller size; the
// block may move. A null block allocates size bytes. On failure, and for a size
// of 0 or less with a block, the result is null and block stays valid and untouched.
void* sys_realloc(void* block, int size);

// Frees a block from sys_alloc or sys_realloc; null is ignored.
void sys_free(void* block);

// Fills bytes bytes of memory with 0. Returns 0.
int sys_zero(void* memory, unsigned bytes);

// The back end: the runtime's allocator with no checks of its own.
void* sys_os_alloc(unsigned long size);
void* sys_os_realloc(void* block, unsigned long size);
void sys_os_free(void* block);
// A block aligned to alignment (a power of two); freed with sys_os_free.
void* sys_os_alloc_aligned(unsigned long size, unsigned long alignment);

// The calls of the back end's three allocating functions the calling thread
// has made: for tests of code that must not allocate.
unsigned long sys_heap_takes();
