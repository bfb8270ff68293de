// JPEG files through libjpeg (version 6 interface) from memory, with a source
// and an error manager of this reader's own. The library's errors, and its
// warnings too (a cut stream, damaged data), jump back to the decode call
// and refuse the image: nothing of the library prints or ends the program.
// The functions that set the jump hold plain records only, so no destructor
// is skipped by it.
#include "host/d3dx/d3dx_image.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace {

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jump_back(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings (level -1) are refusals too; trace messages are dropped.
void on_message(j_common_ptr info, int level) {
    if (level < 0) {
        jump_back(info);
    }
}

void no_output(j_common_ptr) {}

void source_start(j_decompress_ptr) {}

// The whole file is in the buffer from the start: asking for more is a cut
// stream.
boolean source_fill(j_decompress_ptr info) {
    jump_back(reinterpret_cast<j_common_ptr>(info));
    return FALSE;
}

void source_skip(j_decompress_ptr info, long count) {
    jpeg_source_mgr* source = info->src;
    if (count <= 0) {
        return;
    }
    if (static_cast<std::size_t>(count) > source->bytes_in_buffer) {
        jump_back(reinterpret_cast<j_common_ptr>(info));
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void source_end(j_decompress_ptr) {}

struct JpegReader {
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_source_mgr source;
};

void start_reader(JpegReader* reader, const std::uint8_t* data, std::size_t size) {
    reader->info.err = jpeg_std_error(&reader->error.manager);
    reader->error.manager.error_exit = jump_back;
    reader->error.manager.emit_message = on_message;
    reader->error.manager.output_message = no_output;
    reader->source.next_input_byte = data;
    reader->source.bytes_in_buffer = size;
    reader->source.init_source = source_start;
    reader->source.fill_input_buffer = source_fill;
    reader->source.skip_input_data = source_skip;
    reader->source.resync_to_restart = jpeg_resync_to_restart;
    reader->source.term_source = source_end;
}

// Reads the header: true with the size and the number of components (1 grey,
// 3 colour) when the library takes it.
bool read_header(JpegReader* reader, const std::uint8_t* data, std::size_t size) {
    start_reader(reader, data, size);
    if (setjmp(reader->error.jump) != 0) {
        jpeg_destroy_decompress(&reader->info);
        return false;
    }
    jpeg_create_decompress(&reader->info);
    reader->info.src = &reader->source;
    if (jpeg_read_header(&reader->info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&reader->info);
        return false;
    }
    return true;
}

// Decodes the image the header was read of into width x height words; the
// reader is destroyed whatever happens.
bool read_pixels(JpegReader* reader, std::uint32_t* pixels, std::uint8_t* row) {
    if (setjmp(reader->error.jump) != 0) {
        jpeg_destroy_decompress(&reader->info);
        return false;
    }
    jpeg_decompress_struct& info = reader->info;
    info.out_color_space = info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&info);
    const JDIMENSION width = info.output_width;
    const int components = info.output_components;
    while (info.output_scanline < info.output_height) {
        std::uint32_t* out = pixels + static_cast<std::size_t>(info.output_scanline) * width;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&info, rows, 1);
        for (JDIMENSION x = 0; x < width; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * components;
            std::uint32_t r = p[0];
            std::uint32_t g = components == 3 ? p[1] : r;
            std::uint32_t b = components == 3 ? p[2] : r;
            out[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

HRESULT d3dx_decode_jpeg(const std::uint8_t* data, std::size_t size, std::uint32_t maxWidth,
                         std::uint32_t maxHeight, D3dxImage* image) {
    if (data == nullptr || size == 0) {
        return D3DXERR_INVALIDDATA;
    }
    JpegReader reader = {};
    if (!read_header(&reader, data, size)) {
        return D3DXERR_INVALIDDATA;
    }
    const std::uint32_t width = reader.info.image_width;
    const std::uint32_t height = reader.info.image_height;
    const int components = reader.info.num_components;
    if (width == 0 || height == 0 || width > maxWidth || height > maxHeight ||
        (components != 1 && components != 3)) {
        jpeg_destroy_decompress(&reader.info);
        return D3DXERR_INVALIDDATA;
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    if (!read_pixels(&reader, pixels.data(), row.data())) {
        return D3DXERR_INVALIDDATA;
    }
    image->width = width;
    image->height = height;
    image->pixels.swap(pixels);
    image->format = D3DFMT_X8R8G8B8;
    image->fileFormat = D3DXIFF_JPG;
    return D3D_OK;
}
