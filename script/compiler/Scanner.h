#pragma once

class ConstantPool;

// The scanner of script sources: turns the bytes of one source file into the
// parser's tokens. It reads the input handle through the file layer in reads
// of at most 8192 bytes into one buffer that keeps the partial token at its
// start and grows (doubling) when a single token does not fit. Identifiers,
// string texts and character codes are put into the compile-time pool, so the
// tokens carry pool indices. A fault in the source (an invalid character, a
// bad literal) is a fatal error "!" + message; the program ends. Like the
// other callers of the fatal report, the scanner does not rely on that: after
// the report it gives the end of input until the next input is set.
//
// There is one scanner per program and one compilation at a time, on the game
// thread. A compilation sets the input, the line and the pool, then runs the
// parser, which pulls the tokens.

// Token codes: single characters are their own codes; the others are the
// parser's token numbers (script/compiler/JavaGrammar.h, generated).

// Makes handle the source read from the next token on: the buffer is emptied
// (nothing of an earlier file is left in it) and the state returns to the
// initial one. The handle stays the caller's.
void vm_scanner_set_input(int handle);
void vm_scanner_set_line(int line);
// The line reached: 1 + the line feeds consumed since vm_scanner_set_line(1).
int vm_scanner_line();
// The pool identifiers, strings and character codes go into; not owned.
void vm_scanner_set_pool(ConstantPool* pool);
ConstantPool* vm_scanner_pool();

// The next token and its value: the integer of INTLIT, RESNUM and BOOLLIT,
// the IEEE single bits of FLOATLIT, the pool index of IDENT, STRINGLIT and
// CHARLIT (an Integer constant holding the code as a signed byte). 0 at the
// end of the input, in any state; the buffer is then reset, so the next file
// set starts clean.
int vm_scan_token(int* value);

// Bytes the buffer holds room for (0 before the first scan).
int vm_scanner_buffer_size();
// Frees the buffer; the next scan creates it again.
void vm_scanner_release();
