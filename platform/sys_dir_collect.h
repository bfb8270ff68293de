#pragma once

// Collects the paths of every file below a folder, subfolders included,
// whatever their names: folder + "\" + name, each followed by a 0 byte, one
// after the other. Counting first and filling after is the way to a list of
// exactly the bytes needed. Game thread only.

// Walks folder (one trailing "\" or "/" ignored). Without a cursor: the bytes
// all paths need. With a cursor (which must not be null when given): the text
// at *cursor is first made empty, and each path that fits before end is
// copied there, *cursor moving past it; the fill stops at the first path
// that does not fit, so files added since a counting walk cannot overrun the
// list. Result: the bytes of the paths counted or filled; *count, when
// given, the number of them. Files and folders whose path would be longer
// than the file layer takes are left out, as is what cannot be listed.
int sys_dir_collect(const char* folder, char** cursor, char* end, int* count);
