#pragma once

// The parser's state and value stacks. They are created on first use with 500
// entries each, grow by half (depth + (depth + 1) / 2) when full, up to 10000
// entries, and are kept from one parse to the next.

// Moves or grows the stacks the parser is running on. *states and *values
// point at the parser's current stacks, used entries of them in use; on
// return they point at stacks of *depth entries holding the same entries.
// When the stacks cannot grow (already 10000 entries deep: "yacc stack
// overflow", or no memory: "yyparse: memory exhausted", each with " @ line "
// and the line on the log channels) *depth is left as it was and the parser
// gives up.
void vm_parser_grow_stacks(void** states, int stateSize, void** values, int valueSize, long used,
                           long* depth);

// Depth of the kept stacks, 0 while none exist.
int vm_parser_stack_depth();
// Frees the kept stacks; the next parse creates them again.
void vm_parser_release_stacks();
