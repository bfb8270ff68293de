#pragma once

// JPEG streams held in memory, through libjpeg's version 6 interface: a memory
// source for the decompressor, a memory destination for the compressor, the
// encoder of the system's image record and the error exit that makes every
// libjpeg error fatal. Callers use libjpeg directly for the rest (creating a
// decompressor, reading its header and scanlines). Safe from any thread; each
// libjpeg object belongs to one thread at a time.

#include <cstdio>

#include <jpeglib.h>

// The image record: this header, then the pixels at pixelOffset from its start,
// row by row from the top without gaps between rows.
struct SysImageRecord {
    int format;      // bits 0 and 1: SYS_IMAGE_COLOUR or SYS_IMAGE_GREY; SYS_IMAGE_PADDED
    int totalSize;   // bytes of the whole record
    int width;       // pixels
    int height;      // pixels
    int pixelOffset; // from the record's start; the renderer's records use 64
    int pixelSize;   // bytes of the pixels
    int reserved[2]; // 0
};

enum SysImageFormat : int {
    SYS_IMAGE_KIND_MASK = 3,
    SYS_IMAGE_COLOUR = 1, // three bytes a pixel, red, green, blue
    SYS_IMAGE_GREY = 2,   // one byte a pixel
    SYS_IMAGE_PADDED = 4, // each pixel has one more byte at its end, which is skipped
};

// Installs the memory source on a decompressor: libjpeg reads the size bytes
// at data. The source record is taken from the decompressor's permanent pool
// when it has none yet. Once the data is used up the source supplies an
// end-of-image marker (0xFF 0xD9), again and again, with libjpeg's warning of
// a premature end: a cut stream decodes as a short image and nothing past the
// data is read. A skip beyond the data stops at its end. A negative size
// counts as 0.
void sys_jpeg_memory_source(j_decompress_ptr decompressor, const void* data, int size);

// Installs the memory destination on a compressor: the stream goes into the
// buffer, at most *size bytes (the capacity, read now). Once the buffer is full
// the rest of the stream is dropped into a scratch area of the destination, so
// compression still runs to its end; at its end *size receives the number of
// bytes in the buffer. Each compression starts again at the buffer's start. The destination record
// is taken from the compressor's permanent pool when it has none of ours yet.
void sys_jpeg_memory_target(j_compress_ptr compressor, void* buffer, int* size);

// Whether the memory destination of the compressor had to drop bytes: the
// stream did not fit into the buffer. False for any other destination.
bool sys_jpeg_memory_target_overflowed(j_compress_ptr compressor);

// Compresses the image record into the buffer of *size bytes at the quality
// (libjpeg's 0 to 100; baseline tables forced). Results: 0, *size holding the
// stream's length; -2 when the record's kind is neither colour nor greyscale
// (buffer and *size untouched); -3 when the stream did not fit: the buffer
// holds its first *size bytes, which are not a usable stream, and a caller
// that wants the image encodes again into a larger buffer.
int sys_jpeg_encode(void* target, int* size, const SysImageRecord* image, int quality);

// The error exit of the system's libjpeg objects: formats libjpeg's message for
// its current error and reports it with code -1 (ErrorLog), which ends the
// program.
[[noreturn]] void sys_jpeg_error_exit(j_common_ptr object);

// libjpeg's standard error manager (jpeg_std_error) with sys_jpeg_error_exit as
// its exit; warnings keep libjpeg's own message output. Result: manager.
jpeg_error_mgr* sys_jpeg_std_error(jpeg_error_mgr* manager);
