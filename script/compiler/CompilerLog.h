#pragma once

class LogChannel;

// The log channels the scanner and the parser write their diagnostics to: the
// machine's "VirtualMachine" channel and the main log. Both belong to their
// owners, who set them before compiling; a channel not set is skipped.
void vm_compiler_set_logs(LogChannel* machine, LogChannel* main);

// Writes text to the machine's channel only.
void vm_compiler_log_machine(const char* text);
// Writes text + " @ line " + line to the machine's channel and the main log.
void vm_compiler_log_at_line(const char* text, int line);
