/*
 * Gives libjpeg a source and a destination that work on plain memory, and drives a whole
 * compression with them. The source sets its read position when it is installed and answers a
 * request for more with an end marker. The destination is a larger record behind libjpeg's own:
 * its callbacks find it again through the compressor, move output to the scratch area when the
 * buffer is full, and store the length at the end. The encoder installs the destination, feeds it
 * one row at a time, then asks whether bytes were dropped.
 */
#include "platform/sys_jpeg.h"

#include "platform/ErrorLog.h"

#include <cstdlib>
#include <cstring>

#include <jerror.h>

namespace {

const JOCTET end_of_image[2] = {0xFF, JPEG_EOI};

// The memory destination: libjpeg's record, then the caller's buffer and size
// and the scratch area that takes what does not fit.
struct MemoryTarget {
    // Must stay the first member: memory_target casts libjpeg's pointer to this record back to the
    // whole MemoryTarget.
    jpeg_destination_mgr pub;
    JOCTET* buffer;
    int capacity;
    int* size;
    bool inScratch; // libjpeg writes into the scratch area now
    bool dropped;   // some bytes went into the scratch area
    JOCTET scratch[1024];
};

// Nothing to do: sys_jpeg_memory_source has already set the read position.
void source_start(j_decompress_ptr) {}

// Runs when no bytes are left, at once for an empty input. TRUE tells libjpeg that there is data
// to read; FALSE would suspend the decompressor.
boolean source_fill(j_decompress_ptr decompressor) {
    WARNMS(decompressor, JWRN_JPEG_EOF);
    decompressor->src->next_input_byte = end_of_image;
    decompressor->src->bytes_in_buffer = sizeof end_of_image;
    return TRUE;
}

void source_skip(j_decompress_ptr decompressor, long count) {
    jpeg_source_mgr* source = decompressor->src;
    if (count <= 0) {
        return;
    }
    // The smaller of the two counts. With 10 bytes left, a skip of 50 moves 10 and leaves 0, so
    // the next read goes to source_fill.
    std::size_t step = static_cast<unsigned long>(count) < source->bytes_in_buffer
                           ? static_cast<std::size_t>(count)
                           : source->bytes_in_buffer;
    source->next_input_byte += step;
    source->bytes_in_buffer -= step;
}

void source_end(j_decompress_ptr) {}

// Declared ahead because target_start calls it and its definition compares against target_start.
MemoryTarget* memory_target(j_compress_ptr compressor);

// Points libjpeg at the start of the scratch area, so each pass overwrites the one before.
void to_scratch(MemoryTarget* target) {
    target->inScratch = true;
    target->pub.next_output_byte = target->scratch;
    target->pub.free_in_buffer = sizeof target->scratch;
}

// Output starts at the buffer's first byte; libjpeg writes a byte before it
// looks at the room left, so without room it starts in the scratch area.
void restart_output(MemoryTarget* target) {
    target->dropped = false;
    target->inScratch = false;
    target->pub.next_output_byte = target->buffer;
    target->pub.free_in_buffer = static_cast<std::size_t>(target->capacity);
    if (target->capacity == 0) {
        to_scratch(target);
    }
}

void target_start(j_compress_ptr compressor) {
    restart_output(memory_target(compressor));
}

// Called when the buffer or the scratch area is full.
boolean target_empty(j_compress_ptr compressor) {
    MemoryTarget* target = memory_target(compressor);
    // The first call after a full buffer has lost nothing yet. A call while already in the scratch
    // area means its 1024 bytes are about to be overwritten.
    if (target->inScratch) {
        target->dropped = true;
    }
    to_scratch(target);
    return TRUE;
}

void target_end(j_compress_ptr compressor) {
    MemoryTarget* target = memory_target(compressor);
    if (target->inScratch) {
        // Anything written to the scratch area did not fit. A stream of exactly 100 bytes in a
        // buffer of 100 switches to the scratch area but leaves it untouched, so it counts as
        // complete with size 100.
        if (target->pub.free_in_buffer < sizeof target->scratch) {
            target->dropped = true;
        }
        *target->size = target->capacity;
    } else {
        *target->size = target->capacity - static_cast<int>(target->pub.free_in_buffer);
    }
}

// Recognises our record by its init_destination callback, and gives null for no destination or a
// foreign one, whose memory may be smaller than a MemoryTarget.
MemoryTarget* memory_target(j_compress_ptr compressor) {
    jpeg_destination_mgr* destination = compressor->dest;
    if (destination == nullptr || destination->init_destination != target_start) {
        return nullptr;
    }
    return reinterpret_cast<MemoryTarget*>(destination);
}

// Copies one row of the record into the row buffer: components bytes per
// pixel, skipping the extra byte of padded pixels.
void copy_row(const JOCTET* pixels, int width, int components, int stride, JSAMPLE* row) {
    if (stride == components) {
        std::memcpy(row, pixels, static_cast<std::size_t>(width) * components);
        return;
    }
    // For padded colour, components is 3 and stride 4: pixel 2 is read from byte 8 and written to
    // byte 6.
    for (int x = 0; x < width; ++x) {
        std::memcpy(row + x * components, pixels + x * stride,
                    static_cast<std::size_t>(components));
    }
}

} // namespace

void sys_jpeg_memory_source(j_decompress_ptr decompressor, const void* data, int size) {
    // An existing record is reused whatever installed it, since the fields set below all belong to
    // libjpeg's own jpeg_source_mgr.
    if (decompressor->src == nullptr) {
        decompressor->src = static_cast<jpeg_source_mgr*>(
            (*decompressor->mem->alloc_small)(reinterpret_cast<j_common_ptr>(decompressor),
                                              JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
    }
    jpeg_source_mgr* source = decompressor->src;
    source->init_source = source_start;
    source->fill_input_buffer = source_fill;
    source->skip_input_data = source_skip;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = source_end;
    source->next_input_byte = static_cast<const JOCTET*>(data);
    source->bytes_in_buffer = size > 0 ? static_cast<std::size_t>(size) : 0;
}

void sys_jpeg_memory_target(j_compress_ptr compressor, void* buffer, int* size) {
    MemoryTarget* target = memory_target(compressor);
    // A foreign destination is replaced, not reused, because it lacks the fields after pub.
    if (target == nullptr) {
        target = static_cast<MemoryTarget*>((*compressor->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(compressor), JPOOL_PERMANENT, sizeof(MemoryTarget)));
        compressor->dest = &target->pub;
    }
    target->pub.init_destination = target_start;
    target->pub.empty_output_buffer = target_empty;
    target->pub.term_destination = target_end;
    target->buffer = static_cast<JOCTET*>(buffer);
    // A null buffer gets capacity 0, so the whole stream goes through the scratch area and nothing
    // is written to null.
    target->capacity = buffer != nullptr && *size > 0 ? *size : 0;
    target->size = size;
    // Also done here, before libjpeg calls target_start, so that the overflow query reads a set
    // flag even if no compression has begun.
    restart_output(target);
}

bool sys_jpeg_memory_target_overflowed(j_compress_ptr compressor) {
    MemoryTarget* target = memory_target(compressor);
    return target != nullptr && target->dropped;
}

int sys_jpeg_encode(void* target, int* size, const SysImageRecord* image, int quality) {
    int kind = image->format & SYS_IMAGE_KIND_MASK;
    if (kind != SYS_IMAGE_COLOUR && kind != SYS_IMAGE_GREY) {
        return -2;
    }
    // Format 5 (colour and padded) gives 3 components and a stride of 4; format 2 gives 1 and 1.
    const int components = kind == SYS_IMAGE_COLOUR ? 3 : 1;
    const int stride = components + ((image->format & SYS_IMAGE_PADDED) != 0 ? 1 : 0);

    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    // The error manager must be in place before the create call, which reports its own failures
    // through it.
    compressor.err = sys_jpeg_std_error(&errors);
    jpeg_CreateCompress(&compressor, JPEG_LIB_VERSION, sizeof compressor);
    sys_jpeg_memory_target(&compressor, target, size);
    compressor.image_width = static_cast<JDIMENSION>(image->width);
    compressor.image_height = static_cast<JDIMENSION>(image->height);
    compressor.input_components = components;
    compressor.in_color_space = kind == SYS_IMAGE_COLOUR ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so it is set before this call; the quality comes
    // after, as the defaults would replace its tables.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    jpeg_start_compress(&compressor, TRUE);

    // One row without padding, from the image pool: libjpeg frees it with the image.
    JSAMPARRAY row = (*compressor.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&compressor), JPOOL_IMAGE,
        static_cast<JDIMENSION>(image->width) * static_cast<JDIMENSION>(components), 1);
    const JOCTET* pixels = reinterpret_cast<const JOCTET*>(image) + image->pixelOffset;
    const std::size_t rowBytes = static_cast<std::size_t>(image->width) * stride;
    // jpeg_write_scanlines advances next_scanline, which also selects the row to copy: at width
    // 100 with stride 4, row 2 starts at byte 800.
    while (compressor.next_scanline < compressor.image_height) {
        copy_row(pixels + compressor.next_scanline * rowBytes, image->width, components, stride,
                 row[0]);
        jpeg_write_scanlines(&compressor, row, 1);
    }
    jpeg_finish_compress(&compressor);
    // Read after the finish, which flushes the last bytes and runs target_end, and before the
    // destroy, which frees the destination record.
    bool dropped = sys_jpeg_memory_target_overflowed(&compressor);
    jpeg_destroy_compress(&compressor);
    return dropped ? -3 : 0;
}

// libjpeg does not expect this callback to return, so it must not.
void sys_jpeg_error_exit(j_common_ptr object) {
    char message[JMSG_LENGTH_MAX];
    (*object->err->format_message)(object, message);
    ErrorLog::report(-1, message);
    // Code -1 always ends the program.
    std::abort();
}

jpeg_error_mgr* sys_jpeg_std_error(jpeg_error_mgr* manager) {
    // Fills in the whole manager, so it has to come before the exit is replaced.
    jpeg_std_error(manager);
    manager->error_exit = sys_jpeg_error_exit;
    return manager;
}
