/*
 * Starts a program with posix_spawn, blocks until it ends and folds the outcome into one int,
 * writing message just on the paths that return -1.
 */
#include "platform/sys_process.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int sys_process_run(const std::string& program, const std::vector<std::string>& arguments,
                    std::string* message) {
    std::vector<std::string> texts;
    texts.push_back(program);
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // Pointers are taken only once texts is complete, since a growing vector may move its strings
    // and leave argv dangling.
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    int failure = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failure != 0) {
        *message = "cannot start " + program + ": " + std::strerror(failure);
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal handler can interrupt the wait, so EINTR waits again.
        if (errno != EINTR) {
            *message = "lost the child process " + program;
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    *message = program + " ended by signal " + std::to_string(WTERMSIG(status));
    return -1;
}
