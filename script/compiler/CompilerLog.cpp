/*
 * Formats compiler diagnostics and sends them to the machine's channel, when one is set, and, for
 * those with a line, to the main log.
 */
#include "script/compiler/CompilerLog.h"

#include "platform/LogChannel.h"
#include "platform/sys_main_log.h"
#include "platform/sys_text.h"

namespace {

// Borrowed: never deleted here, so it must stay alive until replaced or cleared with null.
LogChannel* machineLog = nullptr;

} // namespace

void vm_compiler_set_log(LogChannel* machine) {
    machineLog = machine;
}

void vm_compiler_log_machine(const char* text) {
    if (machineLog != nullptr) {
        machineLog->write(text);
    }
}

void vm_compiler_log_at_line(const char* text, int line) {
    char message[320];
    sys_snprintf(message, static_cast<int>(sizeof(message)), "%s @ line %d", text, line);
    if (machineLog != nullptr) {
        machineLog->write(message);
    }
    sys_main_log.write(message);
}
