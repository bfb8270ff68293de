#pragma once

// The parser of ".cfg" descriptor files: one keyword and its arguments per
// line, comments from the first ';', '#' or '/' on (so a value can never hold a
// '/'; paths in these files use '\'), and an optional line "eof" that ends the
// file early. Each reading type owns a keyword table; the parser finds a line's
// keyword in it without regard to case and calls that row's handler. Keywords
// missing from the table, empty lines and comment lines are skipped.

// A handler gets the line with its keyword terminated by a zero and the
// argument text right behind that zero (sys_cfg_arguments), and the context the
// caller passed. Arguments are read with sys_sscanf.
typedef void (*CfgHandler)(char* line, void* context);

// One row of a keyword table; a table ends with the row whose keyword is "eof"
// (its handler is never called).
struct CfgKeyword {
    const char* keyword;
    CfgHandler handler;
};

// The argument text of a line given to a handler: what follows the keyword's
// terminating zero ("" when the keyword ended the line).
const char* sys_cfg_arguments(const char* line);

// Parses one line (its first 255 characters). Result 1 when its keyword is
// "eof" (stop), else 0; a null line gives 0.
int sys_cfg_parse_line(const char* line, const CfgKeyword* table, void* context);

// Parses length bytes of text line by line (each up to and including its LF, or
// to the end of the text; lines over 255 characters are cut) until the end or
// an "eof" line. Each LF is overwritten with a zero; nothing past length bytes
// is read. Result 1.
int sys_cfg_parse_buffer(char* text, int length, const CfgKeyword* table, void* context);

// Reads the whole file and parses it as above. Result 1; an existing empty
// file is no lines. A file that cannot be read is the fatal error
// "Fatal! Cannot open .cfg file:\r\n %s" (code -1): the program ends.
int sys_cfg_parse_file(const char* name, const CfgKeyword* table, void* context);

// The fatal error of a ".cfg" file that cannot be read, for readers that find
// out before opening it: "Fatal! Cannot open .cfg file:\r\n %s" (code -1).
void sys_cfg_report_unreadable(const char* name);
