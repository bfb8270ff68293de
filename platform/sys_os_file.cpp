/*
 * Serves files by index from a fixed table, whole files by name, and folder searches from a second
 * table. A name is first turned into a path, then opened, and the descriptor is checked to be a
 * regular file before it is used. An index passes from free to opening to a real descriptor; only
 * those changes hold the lock, while the slow system calls run outside it. Helpers hand failures
 * upward through errno, so cleanup in between saves and restores it until the caller reports. The
 * tables need sys_os_files_init before use.
 */
#include "platform/sys_os_file.h"

#include "platform/ErrorLog.h"
#include "platform/sys_path.h"
#include "platform/sys_semaphore.h"
#include "platform/sys_text.h"
#include "platform/sys_wildcard.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One open file; fd -1 is a free entry, -2 one being opened.
struct OsFile {
    std::atomic<int> fd{-1};
    // Written before fd receives its descriptor, so whoever sees an open entry also sees its size.
    int size = 0;
};

// One folder search. used claims the slot before folder is opened, so a slot can be used while
// folder is still null; mask is the pattern without its folder part.
struct OsSearch {
    DIR* folder = nullptr;
    bool used = false;
    char mask[SYS_PATH_MAX + 1] = {};
};

constexpr int kFree = -1;
constexpr int kOpening = -2;
constexpr int kSavePiece = 32768;
constexpr int kCopyPiece = 32768;

// Everything here is constant-initialised and trivially destructible: the back
// end serves the library shutdown after every static destructor has run.
constinit OsFile files[SYS_OS_FILES];
constinit OsSearch searches[SYS_OS_SEARCHES];
// The semaphore that guards both tables; -1 means there is none and the tables are used unlocked.
constinit std::atomic<int> lock_slot{-1};

// The lock around taking and freeing entries. A wait that fails (the semaphore
// was closed) goes on without the lock rather than spinning forever.
bool lock_tables() {
    // The result tells whether the lock is really held. It must be passed to unlock_tables, which
    // otherwise would release a semaphore that was never taken.
    int slot = lock_slot.load();
    return slot >= 0 && sys_semaphore_wait(slot) == 0;
}

void unlock_tables(bool locked) {
    if (locked) {
        sys_semaphore_release(lock_slot.load());
    }
}

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void report(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    sys_vsnprintf(text, static_cast<int>(sizeof(text)), format, args);
    va_end(args);
    ErrorLog::report(10000, text);
}

// The system's message text of an error number.
struct SystemText {
    // strerror_r may fill buffer or return a string of its own, so only text is to be read. It can
    // point into this very object: use it within the expression that creates the object, and do
    // not copy the object.
    char buffer[128];
    const char* text;
    explicit SystemText(int error) : buffer{}, text(strerror_r(error, buffer, sizeof(buffer))) {}
};

// Opens path, trying again when a signal interrupts the call. The mode 0666 matters only when
// flags include O_CREAT, and the process's umask narrows it.
int open_retrying(const char* path, int flags) {
    int fd;
    do {
        fd = open(path, flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    // O_NONBLOCK is taken off again once the descriptor exists, leaving the other status flags as
    // they were.
    if (fd >= 0) {
        // Only the open must not block (on a pipe); reads and writes may.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

// Creates each folder of path up to its last '/'; an existing folder is fine,
// another failure ends the walk (the retry that follows reports).
void create_folders(const char* path) {
    char part[SYS_PATH_MAX + 1];
    // Starting at 1 skips a leading '/', which would give an empty folder name. For "a/b/c.txt"
    // the walk makes "a" and then "a/b"; the last component is never made.
    for (int i = 1; path[i] != 0; ++i) {
        if (path[i] != '/') {
            continue;
        }
        std::memcpy(part, path, static_cast<size_t>(i));
        part[i] = 0;
        if (mkdir(part, 0777) != 0 && errno != EEXIST) {
            return;
        }
    }
}

// Opens path with flags that may create it; a missing folder is created and
// the open tried once more.
int open_creating(const char* path, int flags) {
    int fd = open_retrying(path, flags);
    // Only ENOENT can mean a missing folder; other errors would not be cured by creating one.
    if (fd < 0 && errno == ENOENT) {
        create_folders(path);
        fd = open_retrying(path, flags);
    }
    return fd;
}

// Refuses what is not a regular file: closes fd and sets errno. Result: fd or -1.
int keep_regular(int fd, struct stat* info) {
    if (fd < 0) {
        return -1;
    }
    // The check looks at the open descriptor, not the name, so it describes exactly the file that
    // will be used.
    if (fstat(fd, info) != 0) {
        // close may overwrite errno, so the error of fstat is kept across it.
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(info->st_mode)) {
        close(fd);
        // A folder can be opened for reading without an error, so it is turned away here with
        // EISDIR; pipes and devices get EINVAL.
        errno = S_ISDIR(info->st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return fd;
}

// An existing regular file for reading, or -1 with errno.
int open_regular_read(const char* name, struct stat* info) {
    char path[SYS_PATH_MAX + 1];
    if (sys_path_resolve(name, path) != 0) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return keep_regular(open_retrying(path, O_RDONLY), info);
}

// Describes an existing regular file in info. 0, or -1 with errno.
int stat_regular(const char* name, struct stat* info) {
    int fd = open_regular_read(name, info);
    if (fd < 0) {
        return -1;
    }
    close(fd);
    return 0;
}

// Sizes are handed out as int, so a 3 GB file is given as 2147483647 instead of a wrapped negative
// number.
int clamp_size(off_t size) {
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

// Repeats step(done, rest) until length bytes moved, retrying interrupted
// calls. A step that moves nothing ends the transfer early when zeroEnds, else
// fails with EIO. Result: the bytes moved, or -1 with errno.
template <typename Step>
int transfer_fully(int length, bool zeroEnds, Step step) {
    // With length 10 and steps that move 4 and then 6, step is called with (0, 10) and (4, 6). A
    // length of 0 returns 0 without calling it. An error after partial progress still gives -1, so
    // the bytes already moved are not told to the caller.
    int done = 0;
    while (done < length) {
        ssize_t moved = step(done, static_cast<size_t>(length - done));
        if (moved < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (moved == 0) {
            if (zeroEnds) {
                break;
            }
            errno = EIO;
            return -1;
        }
        done += static_cast<int>(moved);
    }
    return done;
}

// Reads until length bytes arrived or the file ended; -1 with errno on failure.
int read_fully(int fd, char* buffer, int length) {
    return transfer_fully(length, true, [fd, buffer](int done, size_t rest) {
        return read(fd, buffer + done, rest);
    });
}

// Writes all length bytes; -1 with errno on failure.
int write_fully(int fd, const char* buffer, int length) {
    return transfer_fully(length, false, [fd, buffer](int done, size_t rest) {
        return write(fd, buffer + done, rest);
    });
}

// Copies the rest of from into to; 0, or -1 with errno.
int copy_data(int from, int to) {
    char piece[kCopyPiece];
    // A short piece occurs only at the end of the file, and the next read then returns 0 and ends
    // the loop. A file of 70000 bytes goes over as 32768, 32768 and 4464.
    while (true) {
        int got = read_fully(from, piece, kCopyPiece);
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            return 0;
        }
        if (write_fully(to, piece, got) < 0) {
            return -1;
        }
    }
}

// Reserves the first free entry, or returns -1 when the table is full. Marking it kOpening under
// the lock keeps other threads off it while the file is opened without the lock. Each taken entry
// must go to settle_entry, or it stays reserved.
int take_entry() {
    bool locked = lock_tables();
    int index = -1;
    for (int i = 0; i < SYS_OS_FILES; ++i) {
        if (files[i].fd.load() == kFree) {
            files[i].fd.store(kOpening);
            index = i;
            break;
        }
    }
    unlock_tables(locked);
    return index;
}

// Publishes a new state for an entry under the same lock that take_entry holds while searching.
void set_entry(int index, int fd) {
    bool locked = lock_tables();
    files[index].fd.store(fd);
    unlock_tables(locked);
}

// Gives the taken entry its open file (fd and info), or frees it again when the
// open failed (fd < 0). Result: index, or -1.
int settle_entry(int index, int fd, const struct stat& info) {
    // On failure info may never have been filled in, so it is not read on this path.
    if (fd < 0) {
        set_entry(index, kFree);
        return -1;
    }
    files[index].size = clamp_size(info.st_size);
    set_entry(index, fd);
    return index;
}

// The descriptor of a used entry, or -1.
int entry_fd(int index) {
    if (index < 0 || index >= SYS_OS_FILES) {
        return -1;
    }
    // Loaded once, so the test and the result concern the same value. Both negative states, free
    // and opening, come out as -1.
    int fd = files[index].fd.load();
    return fd >= 0 ? fd : -1;
}

// Device and inode number together identify a file, so two spellings of a path, hard links and
// followed symbolic links are all recognised as one file.
bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies source (opened, regular, described by info) to target; the target is
// created, or overwritten unless exclusive. 0, or -1 with errno.
int copy_to(int from, const struct stat& info, const char* target, bool exclusive) {
    struct stat existing;
    // This must come before the open, because O_TRUNC would empty the source when both names lead
    // to it. An exclusive copy needs no such test: O_EXCL fails on an existing target.
    if (!exclusive && stat(target, &existing) == 0 && same_file(existing, info)) {
        errno = EINVAL;
        return -1;
    }
    int flags = O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC);
    int to = open_creating(target, flags);
    struct stat targetInfo;
    to = keep_regular(to, &targetInfo);
    if (to < 0) {
        return -1;
    }
    int result = copy_data(from, to);
    int error = errno;
    // A write error can show up only at close, so a copy counts as done only when that succeeds
    // too. If copying had already failed, its earlier error is the one kept.
    if (close(to) != 0 && result == 0) {
        error = errno;
        result = -1;
    }
    errno = error;
    return result;
}

// Opens the source before the target is touched, so a missing or unreadable source leaves an
// existing target as it is.
int copy_file(const char* source, const char* target, bool exclusive) {
    struct stat info;
    int from = keep_regular(open_retrying(source, O_RDONLY), &info);
    if (from < 0) {
        return -1;
    }
    int result = copy_to(from, info, target, exclusive);
    int error = errno;
    close(from);
    errno = error;
    return result;
}

// A move across file systems: an exclusive copy, then the source goes. When
// the source cannot be deleted the copy is removed again, so the file is never
// in two places.
int move_by_copy(const char* source, const char* target) {
    if (copy_file(source, target, true) != 0) {
        int error = errno;
        if (error != EEXIST) {
            unlink(target);
        }
        errno = error;
        return -1;
    }
    if (unlink(source) != 0) {
        int error = errno;
        unlink(target);
        errno = error;
        return -1;
    }
    return 0;
}

// The flag makes the system itself refuse an existing target with EEXIST, in one step with the
// rename.
int rename_no_replace(const char* source, const char* target) {
    int result = renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        // A file system without the flag: refuse an existing target first.
        struct stat existing;
        // lstat does not follow links, so a symbolic link that leads nowhere still counts as an
        // existing target.
        if (lstat(target, &existing) == 0) {
            errno = EEXIST;
            return -1;
        }
        result = rename(source, target);
    }
    return result;
}

int move_file(const char* source, const char* target) {
    int result = rename_no_replace(source, target);
    // ENOENT can mean a missing source or a missing target folder. Looking at the source tells
    // them apart, so no folders are created for a file that does not exist.
    if (result != 0 && errno == ENOENT) {
        struct stat info;
        if (lstat(source, &info) != 0) {
            errno = ENOENT;
            return -1;
        }
        create_folders(target);
        result = rename_no_replace(source, target);
    }
    // Tested after the retry, so it catches EXDEV from either attempt, including one whose target
    // folder was only just created.
    if (result != 0 && errno == EXDEV) {
        result = move_by_copy(source, target);
    }
    return result;
}

// Resolves both names and runs operation on the paths; a failure is reported
// under verb. Result: operation's, or -1.
template <typename Operation>
int between_paths(const char* verb, const char* source, const char* target, Operation operation) {
    // Both paths live in this frame, so operation may use them only during its call. It must
    // return 0 for success and leave errno set otherwise, since the report reads it.
    char from[SYS_PATH_MAX + 1];
    char to[SYS_PATH_MAX + 1];
    int result = -1;
    if (sys_path_resolve(source, from) != 0 || sys_path_resolve(target, to) != 0) {
        errno = ENAMETOOLONG;
    } else {
        result = operation(from, to);
    }
    if (result != 0) {
        // The message shows the names as the caller gave them, not the resolved paths.
        report("%s (%s to %s): %s", verb, source != nullptr ? source : "",
               target != nullptr ? target : "", SystemText(errno).text);
    }
    return result;
}

// Delivers the search's next match; false after the last one.
bool next_match(OsSearch& search, char* name, int* isDirectory) {
    // The end of the folder and a failed readdir both return null and so both end the search.
    while (dirent* entry = readdir(search.folder)) {
        if (!sys_wildcard_match(search.mask, entry->d_name)) {
            continue;
        }
        int folder = 0;
        if (entry->d_type == DT_DIR) {
            // The entry type saves a stat call for most cases. Unknown types and links are looked
            // up, following the link, so a link to a folder counts as a folder and a broken link
            // as a file.
            folder = 1;
        } else if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info;
            if (fstatat(dirfd(search.folder), entry->d_name, &info, 0) == 0) {
                folder = S_ISDIR(info.st_mode) ? 1 : 0;
            }
        }
        if (name != nullptr) {
            // name needs room for SYS_PATH_MAX + 1 characters; null skips it, as it does for
            // isDirectory.
            sys_strncpy(name, entry->d_name, SYS_PATH_MAX + 1);
        }
        if (isDirectory != nullptr) {
            *isDirectory = folder;
        }
        return true;
    }
    return false;
}

// Also serves a slot whose folder never opened, hence the null test. The slot becomes available
// only after its folder is closed, all under one lock.
void free_search(int slot) {
    bool locked = lock_tables();
    if (searches[slot].folder != nullptr) {
        closedir(searches[slot].folder);
    }
    searches[slot].folder = nullptr;
    searches[slot].used = false;
    unlock_tables(locked);
}

} // namespace

// Marks all entries free without closing anything they hold, so it must run before files or
// searches are in use. The semaphore is created last, once both tables are ready.
void sys_os_files_init() {
    for (OsFile& file : files) {
        file.fd.store(kFree);
        file.size = 0;
    }
    for (OsSearch& search : searches) {
        search.folder = nullptr;
        search.used = false;
    }
    lock_slot.store(sys_semaphore_create(1, 1, 0));
}

void sys_os_files_shutdown() {
    // The exchange gives the slot to one caller only, so a repeated shutdown does not close it
    // twice. Files and searches still open are left alone, and later calls work without the lock.
    int slot = lock_slot.exchange(-1);
    if (slot >= 0) {
        sys_semaphore_close(slot);
    }
}

int sys_os_file_exists(const char* name) {
    struct stat info;
    return stat_regular(name, &info) == 0 ? 1 : 0;
}

// Sizes above 2147483647 are given as that number.
int sys_os_file_size(const char* name) {
    struct stat info;
    return stat_regular(name, &info) == 0 ? clamp_size(info.st_size) : -1;
}

unsigned sys_os_file_stamp(const char* name) {
    struct stat info;
    if (stat_regular(name, &info) != 0) {
        // No real time gives 0: even the earliest, 1980-01-01, has date 33 and stamp 33 * 32768 =
        // 1081344.
        return 0;
    }
    return sys_os_stamp_of_time(static_cast<long long>(info.st_mtim.tv_sec));
}

int sys_os_file_load(const char* name, void* buffer) {
    struct stat info;
    int fd = open_regular_read(name, &info);
    if (fd < 0) {
        return -1;
    }
    // The size taken at the open limits the read, so a file that grows meanwhile cannot overrun a
    // buffer of that size; one that shrinks gives fewer bytes.
    int got = read_fully(fd, static_cast<char*>(buffer), clamp_size(info.st_size));
    if (got < 0) {
        report("Read: %s", SystemText(errno).text);
    }
    close(fd);
    return got;
}

namespace {

int save_file(const char* name, const void* data, int length, bool makeFolders) {
    char path[SYS_PATH_MAX + 1];
    if (sys_path_resolve(name, path) != 0) {
        report("Save (%s): %s", name != nullptr ? name : "", SystemText(ENAMETOOLONG).text);
        return -1;
    }
    // Checked before the open, because O_TRUNC would already have emptied an existing file. Null
    // data with length 0 is allowed and makes an empty file.
    if (length < 0 || (data == nullptr && length > 0)) {
        report("Save (%s): %s", name, SystemText(EINVAL).text);
        return -1;
    }
    struct stat info;
    int flags = O_WRONLY | O_CREAT | O_TRUNC;
    int fd =
        keep_regular(makeFolders ? open_creating(path, flags) : open_retrying(path, flags), &info);
    if (fd < 0) {
        report("Save (%s): %s", name, SystemText(errno).text);
        return -1;
    }
    const char* bytes = static_cast<const char*>(data);
    int done = 0;
    while (done < length) {
        int piece = length - done < kSavePiece ? length - done : kSavePiece;
        int put = write_fully(fd, bytes + done, piece);
        // A failed piece ends the loop but not with -1: the result counts the complete pieces
        // before it. If the third piece of 100000 bytes fails, 65536 is returned, so callers must
        // compare the result with length.
        if (put < 0) {
            report("Save (%s): %s", name, SystemText(errno).text);
            break;
        }
        done += put;
    }
    close(fd);
    return done;
}

} // namespace

int sys_os_file_save(const char* name, const void* data, int length) {
    return save_file(name, data, length, true);
}

int sys_os_file_save_in_folder(const char* name, const void* data, int length) {
    return save_file(name, data, length, false);
}

int sys_os_file_copy(const char* source, const char* target) {
    // Passing false for exclusive is what allows an existing target to be overwritten.
    return between_paths("Copy", source, target, [](const char* from, const char* to) {
        return copy_file(from, to, false);
    });
}

int sys_os_file_move(const char* source, const char* target) {
    return between_paths("Move", source, target, move_file);
}

int sys_os_file_delete(const char* name) {
    char path[SYS_PATH_MAX + 1];
    if (sys_path_resolve(name, path) != 0) {
        report("Delete (%s): %s", name != nullptr ? name : "", SystemText(ENAMETOOLONG).text);
        return -1;
    }
    if (unlink(path) == 0) {
        return 0;
    }
    // ENOTDIR means that a part of the path is a file, not a folder, so the named file cannot
    // exist either. Both cases count as missing and still return -1.
    if (errno != ENOENT && errno != ENOTDIR) {
        report("Delete (%s): %s", name, SystemText(errno).text);
    }
    return -1;
}

int sys_os_open_read(const char* name) {
    char path[SYS_PATH_MAX + 1];
    if (sys_path_resolve(name, path) != 0) {
        return -1;
    }
    // The entry is reserved before the open, so a full table is noticed without opening anything.
    int index = take_entry();
    if (index < 0) {
        return -1;
    }
    struct stat info;
    int fd = keep_regular(open_retrying(path, O_RDONLY), &info);
    return settle_entry(index, fd, info);
}

int sys_os_open_write(const char* name) {
    char path[SYS_PATH_MAX + 1];
    if (sys_path_resolve(name, path) != 0) {
        report("OpenWrite (%s): %s", name != nullptr ? name : "", SystemText(ENAMETOOLONG).text);
        return -1;
    }
    // Taken before the open so that a full table does not leave a newly created, empty file
    // behind.
    int index = take_entry();
    if (index < 0) {
        report("OpenWrite (%s): too many files open", name);
        return -1;
    }
    struct stat info;
    // Without O_TRUNC the old content stays and the position starts at 0, so writing replaces
    // bytes from the beginning unless the caller seeks first.
    int fd = keep_regular(open_creating(path, O_RDWR | O_CREAT), &info);
    if (fd < 0) {
        report("OpenWrite (%s): %s", name, SystemText(errno).text);
    }
    return settle_entry(index, fd, info);
}

// An index that is out of range or not open is ignored.
void sys_os_close(int index) {
    int fd = entry_fd(index);
    if (fd < 0) {
        return;
    }
    close(fd);
    set_entry(index, kFree);
}

int sys_os_size(int index) {
    return entry_fd(index) >= 0 ? files[index].size : -1;
}

int sys_os_tell(int index) {
    int fd = entry_fd(index);
    if (fd < 0) {
        return -1;
    }
    // A move by 0 from the current position changes nothing and returns where the file stands.
    off_t position = lseek(fd, 0, SEEK_CUR);
    return position < 0 ? -1 : clamp_size(position);
}

int sys_os_seek(int index, int position) {
    int fd = entry_fd(index);
    if (fd < 0 || position < 0) {
        return -1;
    }
    // The old position is read first, as it is the result: at 100, a seek to 40 returns 100. A
    // position past the end of the file is accepted.
    off_t previous = lseek(fd, 0, SEEK_CUR);
    if (previous < 0 || lseek(fd, position, SEEK_SET) < 0) {
        return -1;
    }
    return clamp_size(previous);
}

int sys_os_read(int index, void* buffer, int length) {
    int fd = entry_fd(index);
    // A null buffer is accepted only with length 0, which transfers nothing and returns 0.
    if (fd < 0 || length < 0 || (buffer == nullptr && length > 0)) {
        return -1;
    }
    int got = read_fully(fd, static_cast<char*>(buffer), length);
    if (got < 0) {
        report("Read: %s", SystemText(errno).text);
    }
    return got;
}

int sys_os_write(int index, const void* buffer, int length) {
    int fd = entry_fd(index);
    if (fd < 0 || length < 0 || (buffer == nullptr && length > 0)) {
        return -1;
    }
    // Shares the file position with reads of the same index, so a write continues where the last
    // read or write stopped.
    int put = write_fully(fd, static_cast<const char*>(buffer), length);
    if (put < 0) {
        report("Write: %s", SystemText(errno).text);
    }
    return put;
}

int sys_os_find_first(const char* pattern, char* name, int* isDirectory) {
    char path[SYS_PATH_MAX + 1];
    if (sys_path_normalise(pattern, path) != 0) {
        return -2;
    }
    char* slash = sys_strrchr(path, '/');
    const char* mask = slash != nullptr ? slash + 1 : path;
    if (*mask == 0) {
        return -2;
    }
    char folder[SYS_PATH_MAX + 1];
    if (slash == nullptr) {
        sys_strcpy(folder, ".");
    } else if (slash == path) {
        sys_strcpy(folder, "/");
    } else {
        *slash = 0;
        sys_path_resolve(path, folder);
    }

    bool locked = lock_tables();
    int slot = -1;
    for (int i = 0; i < SYS_OS_SEARCHES; ++i) {
        if (!searches[i].used) {
            // Claimed under the lock, so opendir can run after it is released without another
            // search taking the slot.
            searches[i].used = true;
            slot = i;
            break;
        }
    }
    unlock_tables(locked);
    if (slot < 0) {
        return -1;
    }
    OsSearch& search = searches[slot];
    sys_strcpy(search.mask, mask);
    search.folder = opendir(folder);
    // The slot is given back here on failure, so the caller closes only slots it was handed.
    if (search.folder == nullptr || !next_match(search, name, isDirectory)) {
        free_search(slot);
        return -2;
    }
    return slot;
}

int sys_os_find_next(int slot, char* name, int* isDirectory) {
    if (slot < 0 || slot >= SYS_OS_SEARCHES) {
        return -1;
    }
    // A used slot without a folder is one whose search is still being started, and it is treated
    // as closed.
    if (!searches[slot].used || searches[slot].folder == nullptr) {
        return -2;
    }
    // After -3 the slot is still in use and must be given to sys_os_find_close.
    return next_match(searches[slot], name, isDirectory) ? 0 : -3;
}

int sys_os_find_close(int slot) {
    if (slot < 0 || slot >= SYS_OS_SEARCHES) {
        return -1;
    }
    if (!searches[slot].used) {
        return -2;
    }
    free_search(slot);
    return 0;
}

unsigned sys_os_stamp_of_time(long long seconds) {
    constexpr long long kFirst = 315532800LL; // 1980-01-01 00:00:00 UTC
    constexpr long long kLast = 4354819198LL; // 2107-12-31 23:59:58 UTC
    // Clamping keeps the year within the 7 bits it has in the date.
    if (seconds < kFirst) {
        seconds = kFirst;
    } else if (seconds > kLast) {
        seconds = kLast;
    }
    time_t when = static_cast<time_t>(seconds);
    struct tm parts;
    // Splits the time in UTC, so a stamp does not depend on the machine's time zone.
    gmtime_r(&when, &parts);
    unsigned date = static_cast<unsigned>((parts.tm_year + 1900 - 1980) << 9 |
                                          (parts.tm_mon + 1) << 5 | parts.tm_mday);
    unsigned time =
        static_cast<unsigned>(parts.tm_hour << 11 | parts.tm_min << 5 | parts.tm_sec / 2);
    // For 2000-01-01 12:00:00 the date is 20 << 9 | 1 << 5 | 1 = 10273 and time / 2 is 12288,
    // giving 336637952. 12:00:03 gives the same stamp, 12:00:04 one more. The largest date is
    // 65439, so the result stays below 2147483648.
    return date * 32768U + (time / 2) % 32768U;
}
