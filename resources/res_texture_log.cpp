/*
 * Collects text in one growing heap buffer and writes it out in a single go. log_text and
 * log_length change together; the length leaves out the terminator.
 */
#include "resources/res_texture_log.h"

#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_text.h"

#include <cstring>

namespace {

char* log_text = nullptr;
int log_length = 0;

} // namespace

void res_texture_log_append(const char* text) {
    if (text == nullptr) {
        return;
    }
    int length = sys_strlen(text);
    char* grown = static_cast<char*>(sys_realloc(log_text, log_length + length + 1));
    if (grown == nullptr) {
        return;
    }
    // The extra byte copies the terminator, which the next append overwrites.
    std::memcpy(grown + log_length, text, static_cast<size_t>(length) + 1);
    log_text = grown;
    log_length += length;
}

void res_write_texture_log() {
    if (log_length == 0) {
        return;
    }
    int file = sys_file_open_write("texture.log");
    if (file != 0) {
        sys_file_write(file, log_text, log_length);
        sys_file_close(file);
    }
    // Freed even when the file could not be opened; that text is dropped.
    sys_free(log_text);
    log_text = nullptr;
    log_length = 0;
}
