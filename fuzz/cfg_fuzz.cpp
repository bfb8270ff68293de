// Object descriptor files (".cfg") through the keyword-line parser, read from a
// file as the object types read theirs, with a table of the generic object
// type's keywords whose handlers scan their arguments with the formats that
// type reads them with.

#include "fuzz/support/fuzz_folder.h"
#include "fuzz/support/fuzz_report.h"
#include "platform/sys_cfg.h"
#include "platform/sys_text.h"

#include <cstddef>
#include <cstdint>

namespace {

// One target for all the handlers, so several keywords share a field: bone and basetexture both
// write word, friction and damage both write values[0], and material, powerup and init all write
// numbers[0]. A later line overwrites what an earlier one stored.
struct Descriptor {
    float pose[7];
    char word[1025];
    float extents[3];
    unsigned id;
    float values[2];
    int numbers[3];
    char name[33];
    int lines;
};

// The order of the pointers must match the format: seven floats, a word, then three extents. The
// scan stops at the first argument that does not fit, so a line such as "1 2 x" sets pose[0] and
// pose[1] and leaves the rest as it was.
void body(char* line, void* context) {
    auto* d = static_cast<Descriptor*>(context);
    sys_sscanf(sys_cfg_arguments(line), "%f %f %f %f %f %f %f %s %f %f %f", &d->pose[0],
               &d->pose[1], &d->pose[2], &d->pose[3], &d->pose[4], &d->pose[5], &d->pose[6],
               d->word, &d->extents[0], &d->extents[1], &d->extents[2]);
    ++d->lines;
}

// Takes six floats before the word where body takes seven, so pose[6] is left alone here.
void trigger(char* line, void* context) {
    auto* d = static_cast<Descriptor*>(context);
    sys_sscanf(sys_cfg_arguments(line), "%f %f %f %f %f %f %s %f %f %f", &d->pose[0], &d->pose[1],
               &d->pose[2], &d->pose[3], &d->pose[4], &d->pose[5], d->word, &d->extents[0],
               &d->extents[1], &d->extents[2]);
    ++d->lines;
}

// The id is scanned first and as hexadecimal, which is why it is unsigned: "1F" stores 31.
void render(char* line, void* context) {
    auto* d = static_cast<Descriptor*>(context);
    sys_sscanf(sys_cfg_arguments(line), "%x %f %f %f %f %f %f", &d->id, &d->pose[0], &d->pose[1],
               &d->pose[2], &d->pose[3], &d->pose[4], &d->pose[5]);
    ++d->lines;
}

void word(char* line, void* context) {
    auto* d = static_cast<Descriptor*>(context);
    sys_sscanf(sys_cfg_arguments(line), "%s", d->word);
    ++d->lines;
}

void one_float(char* line, void* context) {
    auto* d = static_cast<Descriptor*>(context);
    sys_sscanf(sys_cfg_arguments(line), "%f", &d->values[0]);
    ++d->lines;
}

void two_floats(char* line, void* context) {
    auto* d = static_cast<Descriptor*>(context);
    sys_sscanf(sys_cfg_arguments(line), "%f %f", &d->values[0], &d->values[1]);
    ++d->lines;
}

void three_ints(char* line, void* context) {
    auto* d = static_cast<Descriptor*>(context);
    sys_sscanf(sys_cfg_arguments(line), "%d %d %d", &d->numbers[0], &d->numbers[1], &d->numbers[2]);
    ++d->lines;
}

// The width of 32 in the format and the 33 bytes of name belong together, the last byte being for
// the closing NUL; change one only with the other.
void powerup(char* line, void* context) {
    auto* d = static_cast<Descriptor*>(context);
    sys_sscanf(sys_cfg_arguments(line), "%32s %d %d", d->name, &d->numbers[0], &d->numbers[1]);
    ++d->lines;
}

void one_int(char* line, void* context) {
    auto* d = static_cast<Descriptor*>(context);
    sys_sscanf(sys_cfg_arguments(line), "%d", &d->numbers[0]);
    ++d->lines;
}

// For a keyword without arguments: the line is counted but its text is not looked at.
void bare(char*, void* context) {
    ++static_cast<Descriptor*>(context)->lines;
}

// Rows pair a keyword with the handler whose format fits its arguments. The table is passed on
// without a count, and its last row, "eof", is the one with a null handler.
const CfgKeyword kTable[] = {
    {"body", body},         {"render", render},       {"bone", word},
    {"trigger", trigger},   {"friction", one_float},  {"nocollision", bare},
    {"damage", two_floats}, {"material", three_ints}, {"powerup", powerup},
    {"init", one_int},      {"basetexture", word},    {"eof", nullptr},
};

// Holds just the closing null, so no fatal error is listed as an expected outcome of parsing.
const char* const kErrors[] = {nullptr};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_begin_input();
    if (fuzz_write_file("object.cfg", data, size) != 0) {
        return 0;
    }
    // Zeroed afresh for each input, so nothing scanned from one input is left for the next. The
    // handlers cast their context back to this type, so the pointer passed below must stay a
    // Descriptor.
    Descriptor descriptor = {};
    sys_cfg_parse_file("object.cfg", kTable, &descriptor);
    fuzz_expect_fatal(kErrors);
    return 0;
}
