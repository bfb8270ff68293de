#pragma once

struct CfgKeyword;

// Room of a descriptor file name, terminator included.
constexpr int WORLD_DESCRIPTOR_NAME_SIZE = 256;

// Where an object-like type reads its ".cfg" descriptor from, as its creation
// text names it: "FILE", or "- N L" for a text held in memory, N being the
// TOKEN_TEXT token of that text and L its length (the form the game type
// resource uses for a descriptor stored in its "KCFG" chunk; the resource owns
// the text and keeps it while the type lives). Game thread only.
struct DescriptorSource {
    char file[WORLD_DESCRIPTOR_NAME_SIZE] = {};
    // The token of the in-memory text, 0 for none; its length in bytes.
    int text = 0;
    int length = 0;
    // The creation text's first word did not fit file: it names no file that
    // can be opened (a cut name could open another one).
    bool fileTooLong = false;

    // Reads the creation text as "%s %d %d": the first word into file, then
    // text and length (each left as it was when missing). A first word of
    // WORLD_DESCRIPTOR_NAME_SIZE characters or more sets fileTooLong and
    // keeps only its start, for the error message.
    void read(const char* creation);

    // Parses the descriptor with table for context. An in-memory text is
    // copied (at most length bytes, never past its terminating zero) and the
    // copy parsed with sys_cfg_parse_buffer; the token is kept, so a type
    // that unloads and loads again parses the same text again. A token that
    // names no text (stale, forged or of another kind) reads as nothing:
    // result 0, so another try fails alike.
    // Otherwise the file is parsed with sys_cfg_parse_file; a file that cannot
    // be opened, or a name that did not fit, is its fatal error. Result 1 when
    // the descriptor was parsed, else 0. The named text is never written.
    int parse(const CfgKeyword* table, void* context);
};
