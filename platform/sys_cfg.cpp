/*
 * Reads keyword files line by line and hands each known keyword to its table handler. A file is
 * loaded whole, split into lines by the buffer parser, and each line is stripped of comments and
 * matched by the line parser. An "eof" keyword ends the parse early. The context pointer goes
 * through unchanged to the handlers.
 */
#include "platform/sys_cfg.h"

#include "platform/ErrorLog.h"
#include "platform/sys_file.h"
#include "platform/sys_memory.h"
#include "platform/sys_os_file.h"
#include "platform/sys_text.h"

#include <cstring>

namespace {

constexpr int kLongestLine = 255;

void cut_at(char* text, int character) {
    char* found = sys_strchr(text, character);
    if (found != nullptr) {
        *found = 0;
    }
}

} // namespace

// Works only on the line a handler receives, where a zero already ends the keyword. For "  size 4"
// the length is 6, blanks included, so the result points at index 7, the "4".
const char* sys_cfg_arguments(const char* line) {
    return line + sys_strlen(line) + 1;
}

// Returns 1 only for the "eof" keyword. Blank, comment-only and unknown lines give 0, so the
// caller carries on.
int sys_cfg_parse_line(const char* line, const CfgKeyword* table, void* context) {
    if (line == nullptr) {
        return 0;
    }
    // One byte beyond the longest line stays zero, so the argument text behind a
    // keyword that ends a full line is still "".
    char buffer[kLongestLine + 2] = {};
    sys_strncpy(buffer, line, kLongestLine + 1);
    cut_at(buffer, ';');
    cut_at(buffer, '#');
    // A single slash is enough to start a comment, so arguments cannot contain one.
    cut_at(buffer, '/');
    char* cursor = nullptr;
    const char* token = sys_strtok(buffer, " \r\n\t", &cursor);
    if (token == nullptr) {
        return 0;
    }
    if (sys_strcmp_case(token, "eof", true) == 0) {
        return 1;
    }
    // The table ends at a null keyword or an "eof" row, and the first matching row wins.
    for (const CfgKeyword* row = table; row != nullptr && row->keyword != nullptr; ++row) {
        if (sys_strcmp_case(row->keyword, "eof", true) == 0) {
            break;
        }
        if (sys_strcmp_case(row->keyword, token, true) == 0) {
            if (row->handler != nullptr) {
                // The handler sees the line from its start: leading blanks, then
                // the keyword with its zero, then the arguments.
                row->handler(buffer, context);
            }
            break;
        }
    }
    return 0;
}

int sys_cfg_parse_buffer(char* text, int length, const CfgKeyword* table, void* context) {
    if (text == nullptr) {
        return 1;
    }
    int position = 0;
    while (position < length) {
        int end = position;
        while (end < length && text[end] != '\n') {
            ++end;
        }
        // The last line may have no newline; text[length] is then left alone, as it may lie
        // outside the buffer.
        if (end < length) {
            text[end] = 0;
        }
        int lineLength = end - position;
        // The excess of a long line is dropped, not parsed as another line, because the next
        // position comes from end.
        if (lineLength > kLongestLine) {
            lineLength = kLongestLine;
        }
        char line[kLongestLine + 1];
        std::memcpy(line, text + position, static_cast<size_t>(lineLength));
        line[lineLength] = 0;
        if (sys_cfg_parse_line(line, table, context) == 1) {
            break;
        }
        position = end + 1;
    }
    return 1;
}

int sys_cfg_parse_file(const char* name, const CfgKeyword* table, void* context) {
    void* text = nullptr;
    int length = sys_file_read_all(name, &text);
    // The size check separates an empty file, which counts as success, from other causes of -2.
    if (length == -2 && sys_os_file_size(name) == 0) {
        // An empty file opened fine; only its zero-byte buffer could not exist.
        return 1;
    }
    if (length < 0) {
        sys_cfg_report_unreadable(name);
        return 0;
    }
    // Its result is ignored: once the file is read, the parse counts as successful.
    sys_cfg_parse_buffer(static_cast<char*>(text), length, table, context);
    sys_free(text);
    return 1;
}

void sys_cfg_report_unreadable(const char* name) {
    char message[320];
    sys_snprintf(message, static_cast<int>(sizeof(message)), "Fatal! Cannot open .cfg file:\r\n %s",
                 name != nullptr ? name : "");
    ErrorLog::report(-1, message);
}
