#pragma once

// The silent append path of the file back end: it reports nothing, so the
// fatal-error log (and the file layer's own messages) can use it without ever
// reaching the error routine again.

// Appends one line to the file at path (created when missing, never truncated):
// the length bytes of text, then CR LF. The file is opened for appending,
// written with one writev and closed, so lines of concurrent callers, threads or
// processes, never overwrite each other. Result: 0 when the whole line was
// written, -1 when the file cannot be opened, -2 when the write failed (the file
// keeps what got written), -3 for a null path, a null text with a length or a
// negative length.
int sys_file_append_silent(const char* path, const char* text, int length);
