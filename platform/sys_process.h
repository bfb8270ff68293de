#pragma once

// Child processes: the content tools start a second copy of themselves to
// compile in a process of its own.

#include <string>
#include <vector>

// Runs program with the arguments (the program path is argument 0) as a child
// process that inherits the standard streams and the working folder, and
// waits for it. Result: its exit status (0 to 255); -1 when it could not be
// started or ended by a signal, with the fault in message.
int sys_process_run(const std::string& program, const std::vector<std::string>& arguments,
                    std::string* message);
