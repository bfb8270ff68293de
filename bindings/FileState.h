#pragma once

// The native object of a script File: one save file open for reading or
// writing, with the tables that turn resource ids into ids that survive a
// restart. A save file is "SDAT" 0 1 <version> 0, the body (the script's
// values in the order written: ints and floats as 4 bytes, strings as a u32
// length n and n bytes ending in a zero, resources as 4-byte saved ids) and
// a trailer; every number little-endian.
//
// Trailer of version 2 (written and read): u32 R, R run-time records (u32
// number 1..R, u32 type 5 mesh or 7 texture, u32 L, L description bytes for
// a texture), u32 P, P package records (u32 saved index 1..P, u32 n, n bytes
// of the package file name and its zero), u32 T (the bytes before it).
// Version 1 (read only): P package records, u32 T, u32 P. Any other version
// byte: everything after the header is body.
//
// Saved ids: 0 for none, saved index << 16 | low 16 bits for a package
// resource, the record's number for a run-time mesh or texture. Meshes and
// textures that cannot be described are written beside the save file as
// side files "<save name>.<number>".
//
// A file being read is outside data: the trailer is checked whole against
// the bytes that are there before anything is recreated or registered, and
// the body's reads stop at the trailer. Game thread only.

#include "resources/ResourceRef.h"

#include <cstdint>
#include <memory>
#include <vector>

// A package the save refers to: its number in the file and its index in the
// running engine (RES_NO_PACKAGE when its file is not there).
struct SavePackageEntry {
    std::uint32_t savedIndex = 0;
    std::uint32_t currentIndex = 0;
    char name[256] = {};
};

// A run-time mesh (5) or texture (7) the save refers to, by its number.
struct SaveRuntimeEntry {
    std::uint32_t number = 0;
    std::uint32_t type = 0;
    ResourceRef resource;
};

// The longest save name, terminator excluded.
constexpr int FILE_STATE_NAME_MAX = 255;

enum FileStateMode { FILE_STATE_READ = 0, FILE_STATE_WRITE = 1 };

class FileState {
public:
    FileState() = default;
    // Closes as close does.
    ~FileState();
    FileState(const FileState&) = delete;
    FileState& operator=(const FileState&) = delete;

    // Closes what is open (as close does), then opens name in the mode with
    // empty tables. Writing: the header is written. Reading: the header and
    // the trailer are read, the trailer's meshes and textures recreated under
    // the parents and its packages registered, and the position set to the
    // body's start. 1 on success; 0 for a null name, one over
    // FILE_STATE_NAME_MAX characters, a file that does not open or a trailer
    // that does not fit (then nothing was recreated or registered).
    int open(const char* name, int mode, ResourceRef& textureParent, ResourceRef& meshParent);
    // Writing: loads every run-time resource, writes the side files and the
    // trailer. Then the file is closed and both tables emptied.
    void close();
    bool isOpen() const { return handle != 0; }

    // The bytes written (4, or the string's n), 0 when no file is open for
    // writing. A null text is written as the empty text.
    int writeValue(std::uint32_t value);
    int writeString(const char* text);
    // The saved id of what handle designates (0 for a null or empty handle).
    // A resource that cannot be saved (a run-time record other than a mesh
    // or texture, a package id whose package is not there) is the fatal
    // error "ERROR! Unsaveable resource!" and writes nothing.
    int writeResource(ResourceRef* handle);

    // The next 4 body bytes; 0 without a file open for reading, and past the
    // body's end.
    std::uint32_t readValue();
    // The next string's text (the bytes up to its zero) in *text and its
    // length; false without a file open for reading or when its n runs past
    // the body. *text lies in a buffer that lives until the next read.
    bool readString(const char** text, int* length);
    // The current id of the next saved id: 0 for 0 and for a package index
    // without record or whose package is not there; the recreated record's id
    // for a run-time number. A number without record is the fatal error
    // "ERROR! Unsaved resource!" (0 after the report).
    std::uint32_t readResourceId();

    const std::vector<SavePackageEntry>& packages() const { return packageTable; }
    const std::vector<std::unique_ptr<SaveRuntimeEntry>>& runtimes() const { return runtimeTable; }
    int bodyLength() const { return bodyBytes; }

private:
    int openRead(ResourceRef& textureParent, ResourceRef& meshParent);
    void writeTrailer();
    // Reads length body bytes at the position; false (position at the body's
    // end) when fewer are left.
    bool readBody(void* target, int length);
    // The side file name of record number.
    void sideName(std::uint32_t number, char* target, int size) const;

    int handle = 0;
    int mode = FILE_STATE_READ;
    // Reading: the body's length and the position within it.
    int bodyBytes = 0;
    int bodyPosition = 0;
    std::vector<SavePackageEntry> packageTable;
    std::vector<std::unique_ptr<SaveRuntimeEntry>> runtimeTable;
    std::vector<char> stringBuffer;
    char fileName[FILE_STATE_NAME_MAX + 1] = {};
};
