#pragma once

// The manifest of a save file: one statement a line, words separated by
// white space, '#' starting a comment.
//
//   version V                 the header's version byte (default 2); 1 writes
//                             the old trailer (package records, T, P)
//   int N | float F           a 4-byte body value (N decimal or 0x hex)
//   resid N                   a saved id as it is
//   string TEXT [n=N] [nozero]
//                             a string: u32 n (the text's length + 1 unless
//                             forced), the text and its zero (dropped with
//                             nozero); TEXT is one word, "" for the empty
//                             text, with \s for a space, \r, \n and a
//                             doubled backslash for one
//   runtime NUMBER TYPE [text=TEXT | file=PATH] [L=N]
//                             a run-time record; its payload (a texture's
//                             description) from the text or the file; L
//                             the payload's length unless forced
//   package INDEX NAME [n=N] [nozero]
//                             a package record, n as for strings
//   force R=N | P=N | T=N     the trailer's counts and length as written
//                             in place of the true ones
//   cut N                     the file ends after its first N bytes
//
// Body values go in the order of their lines, records in theirs.

#include <cstdint>
#include <string>
#include <vector>

struct SaveRuntimeLine {
    std::uint32_t number = 0;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> payload;
    bool forceLength = false;
    std::uint32_t length = 0;
};

struct SavePackageLine {
    std::uint32_t index = 0;
    std::string name;
    bool forceLength = false;
    std::uint32_t length = 0;
    bool zero = true;
};

struct SaveManifest {
    int version = 2;
    std::vector<std::uint8_t> body;
    std::vector<SaveRuntimeLine> runtimes;
    std::vector<SavePackageLine> packages;
    bool forceR = false, forceP = false, forceT = false;
    std::uint32_t countR = 0, countP = 0, lengthT = 0;
    bool cut = false;
    std::uint32_t cutAt = 0;
};

// Reads the manifest at path; 0, or -1 with "<line>: <message>" in *fault.
int save_manifest_read(const std::string& path, SaveManifest* out, std::string* fault);

// The file's bytes.
std::vector<std::uint8_t> save_manifest_image(const SaveManifest& manifest);
