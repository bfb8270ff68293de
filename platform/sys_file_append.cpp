#include "platform/sys_file_append.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

int sys_file_append_silent(const char* path, const char* text, int length) {
    if (path == nullptr || length < 0 || (text == nullptr && length > 0)) {
        return -3;
    }
    int file = -1;
    do {
        file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } while (file < 0 && errno == EINTR);
    if (file < 0) {
        return -1;
    }
    static const char lineEnd[] = "\r\n";
    iovec parts[2] = {
        {const_cast<char*>(text), static_cast<size_t>(length)},
        {const_cast<char*>(lineEnd), 2},
    };
    iovec* next = parts;
    int left = 2;
    int result = 0;
    // An appending writev of a regular file is written as a whole; only a full
    // disk or a signal cuts it short, and then the rest follows at the new end.
    while (left > 0) {
        ssize_t written = writev(file, next, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            result = -2;
            break;
        }
        if (written == 0) {
            result = -2;
            break;
        }
        size_t done = static_cast<size_t>(written);
        while (left > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --left;
        }
        if (left > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
    close(file);
    return result;
}
