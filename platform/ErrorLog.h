#pragma once

// The one error routine of the system. A failure that cannot be handled where
// it happens is reported here: the text is appended to "error.log" in the
// working directory, shown in a message box captioned "System" and, for most
// codes, the program ends. It doubles as the log writer for messages that must
// not stop the program (code 10000 and above).
//
//   code            "error.log"     message box          afterwards
//   below 9999      text + CR LF    text                 the program ends
//   9999            text + CR LF    text                 returns
//   10000 and up    text + CR LF    none                 returns
//   any, null text  nothing         "Fatal Error"        as its code's row
//
// The order is always log line, box, end. The program ends through the
// runtime's exit, so static destructors still run; the exit status is the code
// modulo 256, except that a status of 0 becomes 255, so a fatal end never reads
// as success. The log is written through a path that reports nothing: when it
// cannot be opened or written the line is dropped and the routine goes on.
// Callable from any thread; each report is one whole line of the log.
class ErrorLog {
public:
    static void report(int code, const char* text);
};

// The routine behind ErrorLog::report. Does not return for codes below 9999.
void sys_report_error(int code, const char* text);

// The exit status a fatal report with code ends the program with.
int sys_error_exit_status(int code);
