/*
 * Gives the parser its growing state and value stacks, held in one shared record so that later
 * parses reuse them. A parse first arrives with stacks of its own, whose entries are copied over;
 * further calls find the kept stacks in use and enlarge them. Failure is told to the parser by
 * leaving *depth unchanged.
 */
#include "script/compiler/ParserStack.h"

#include "platform/sys_memory.h"
#include "script/compiler/CompilerLog.h"
#include "script/compiler/Scanner.h"

#include <cstring>

namespace {

constexpr int FIRST_DEPTH = 500;
constexpr int MOST_DEPTH = 10000;

struct KeptStacks {
    void* states = nullptr;
    void* values = nullptr;
    int depth = 0;
};

KeptStacks kept;

// Reallocates both kept stacks to depth entries; false (the old ones kept)
// when the heap cannot hold them.
bool resize(int depth, int stateSize, int valueSize) {
    void* states = sys_realloc(kept.states, depth * stateSize);
    if (states == nullptr) {
        return false;
    }
    // Stored at once because the old block may be gone. If the second reallocation fails, depth
    // keeps the old count, which both blocks can still hold.
    kept.states = states;
    void* values = sys_realloc(kept.values, depth * valueSize);
    if (values == nullptr) {
        return false;
    }
    kept.values = values;
    kept.depth = depth;
    return true;
}

} // namespace

void vm_parser_grow_stacks(void** states, int stateSize, void** values, int valueSize, long used,
                           long* depth) {
    if (*states != kept.states) {
        // The parser's own first entry: continue on the kept stacks, which
        // are made at their first depth when none exist yet.
        if (kept.depth < FIRST_DEPTH && !resize(FIRST_DEPTH, stateSize, valueSize)) {
            vm_compiler_log_at_line("yyparse: memory exhausted", vm_scanner_line());
            return;
        }
        if (used > kept.depth) {
            vm_compiler_log_at_line("yacc stack overflow", vm_scanner_line());
            return;
        }
        std::memcpy(kept.states, *states, static_cast<size_t>(used) * stateSize);
        std::memcpy(kept.values, *values, static_cast<size_t>(used) * valueSize);
        *states = kept.states;
        *values = kept.values;
        *depth = kept.depth;
        return;
    }
    if (kept.depth >= MOST_DEPTH) {
        vm_compiler_log_at_line("yacc stack overflow", vm_scanner_line());
        return;
    }
    // From 500 the depths run 750, 1125, 1688 and so on; 8546 would give 12819 and is capped at
    // 10000.
    int grown = kept.depth + (kept.depth + 1) / 2;
    if (grown > MOST_DEPTH) {
        grown = MOST_DEPTH;
    }
    if (!resize(grown, stateSize, valueSize)) {
        // The state stack may have moved before the value stack failed, so the caller's pointers
        // are refreshed although *depth is not.
        vm_compiler_log_at_line("yyparse: memory exhausted", vm_scanner_line());
        *states = kept.states;
        *values = kept.values;
        return;
    }
    *states = kept.states;
    *values = kept.values;
    *depth = kept.depth;
}

int vm_parser_stack_depth() {
    return kept.depth;
}

// No parse may be running on the stacks now. The reset to null and depth 0 sends the next parse
// down the creating path.
void vm_parser_release_stacks() {
    sys_free(kept.states);
    sys_free(kept.values);
    kept = KeptStacks();
}
