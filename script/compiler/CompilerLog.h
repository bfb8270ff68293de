#pragma once

class LogChannel;

// The log channels the scanner and the parser write their diagnostics to: the
// machine's "VirtualMachine" channel, which its owner sets before compiling
// (skipped while none is set), and the main log.
void vm_compiler_set_log(LogChannel* machine);

// Writes text to the machine's channel only.
void vm_compiler_log_machine(const char* text);
// Writes text + " @ line " + line to the machine's channel and the main log.
void vm_compiler_log_at_line(const char* text, int line);
