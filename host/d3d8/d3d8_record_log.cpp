/*
 * Keeps the log lines in one list and copies each to an optional file; a single mutex guards the
 * list, the file handle and the one-time flag, so lines from several threads do not mix.
 */
#include "host/d3d8/d3d8_record_log.h"

#include "host/host_env.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex logLock;
std::vector<std::string> lines;
std::FILE* logFile = nullptr;
bool fileTried = false;

} // namespace

std::vector<std::string> d3d_record_log_lines() {
    std::lock_guard<std::mutex> hold(logLock);
    return lines;
}

std::string d3d_record_log_text() {
    std::lock_guard<std::mutex> hold(logLock);
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

void d3d_record_log_clear() {
    std::lock_guard<std::mutex> hold(logLock);
    lines.clear();
}

void d3d_record_log_note(const char* line) {
    std::lock_guard<std::mutex> hold(logLock);
    const char* text = line != nullptr ? line : "";
    lines.emplace_back(text);
    // The setting is looked up once, at the first line; a failed open is not tried again, and the
    // log then stays in memory alone.
    if (!fileTried) {
        fileTried = true;
        const char* path = host_env_text("VARNOK_D3D_LOG", "");
        if (path[0] != 0) {
            logFile = std::fopen(path, "w");
        }
    }
    if (logFile != nullptr) {
        std::fputs(text, logFile);
        std::fputc('\n', logFile);
        std::fflush(logFile);
    }
}
