#pragma once

class ATree;

// The parser of script sources. yyparse reads the scanner's tokens (the
// scanner's input, line and pool are set first, see Scanner.h) for one whole
// source file and builds its syntax tree, rooted in a JT_UNIT node.
//
// Result 0 on success with the root stored, 1 on failure: a syntax error
// ("syntax error @ line N" on the machine's channel and the main log), a
// stack deeper than 10000 entries ("yacc stack overflow @ line N") or a heap
// that cannot hold the stacks or the nodes ("yyparse: memory exhausted @ line
// N"). A failed parse leaves no tree and no node alive. Constructs the machine
// cannot run (labels, switch, throw, synchronized, try, casts, an index on
// anything but a name) end the program with their own fatal message. One
// parse at a time, on the game thread.
int yyparse();

// The root of the last successful parse, still owned by the parser; null
// after a failure or once taken.
ATree* vm_parser_root();
// Hands the root to the caller (who deletes it) and forgets it.
ATree* vm_parser_take_root();
