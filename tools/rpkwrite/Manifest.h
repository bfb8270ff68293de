#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A package manifest as read from its text: the dependency names in order
// (dependency h is dependencies[h - 1]) and the entries in manifest order,
// already checked against the rules a package directory must keep.
//
// The text, one statement a line; a word starting with "#" ends the line:
//   depend NAME               the next dependency (h = 1, 2, ... in order)
//   entry ID TYPE PARENT ...  ID 1 to 65535, decimal or "0x"; TYPE a resource
//                             type name without "UC_", any case; PARENT 0, an
//                             earlier entry findable under TYPE (inside the
//                             subtree of a top-level TYPE entry), or "h:low"
//                             for a record of dependency h (not checked)
// followed by any of these words, each at most once:
//   name=ALIAS                at most 31 characters
//   flags=A|B                 flag names of bits 1 to 7, "RIF_" optional
//   bounds=cx,cy,cz,hx,hy,hz  required on IGAME, IPHYSICS and IRENDER only
//   data=file:PATH            the file's bytes; PATH relative to the manifest
//   data=text:LINE            the rest of the line; "\n" ends a line
//   data=object:LINE          a game object's block: no resources, no
//                             children and one "RSD" chunk holding LINE as
//                             data=text: gives it ("gametype 13")
//   data=block                the raw lines that follow, up to a line "end"
//   data=none                 no data (VIEWPORT, TGAME and IGAME need this
//                             or data, since their load runs only on data)
//   in=ID                     a child of the game object of entry ID (an
//                             earlier entry with data=object:, PARENT 0): the
//                             entry goes into that object's block, in line
//                             order, instead of the directory; the game
//                             object makes it below itself when it loads
// Texts get CR LF line ends and one final NUL counted in their length.

struct ManifestEntry {
    int line = 0;
    std::uint32_t id = 0;     // package-relative, 1 to 65535
    int type = 0;             // resource type number
    std::uint32_t parent = 0; // package-relative: h << 16 | low, 0 for a top-level entry
    std::uint32_t flags = 0;  // bits 0 to 7 of the flags word
    std::string name;         // at most 31 characters, empty for none
    bool hasBounds = false;
    float bounds[6] = {};           // centre x, y, z, half extents x, y, z
    std::vector<std::uint8_t> data; // the data block; empty for none
    bool object = false;            // data=object: (its block can hold children)
    std::uint32_t in = 0;           // the game object entry holding it, 0 for none
};

struct Manifest {
    std::vector<std::string> dependencies;
    std::vector<ManifestEntry> entries;
};

struct ManifestError {
    int line = 0; // 0 when the manifest itself cannot be read
    std::string message;
};

// Reads and checks the manifest at path; data files are named relative to its
// folder. Returns 0, or -1 with the first fault in error.
int rpk_manifest_read(const std::string& path, Manifest* manifest, ManifestError* error);
