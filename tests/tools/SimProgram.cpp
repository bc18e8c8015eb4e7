/*
 * Starts a program with posix_spawn, one chosen output stream duplicated onto the write end of a
 * new pipe, and returns the child's pid together with the read end.
 */
#include "SimProgram.h"

#include <spawn.h>
#include <unistd.h>

extern char** environ;

StartedProgram StartSimProgram(const std::string& program, const std::vector<std::string>& arguments,
                               int stream)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], stream);
    // The child drops its copy of the read end, so that only the parent holds it.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> all = {program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which must live until posix_spawn returns.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed whether or not the start worked; while it stays open, a
    // read on the pipe never sees end of file.
    close(pipeEnds[1]);
    if (!started) {
        close(pipeEnds[0]);
        return {};
    }
    return {pid, pipeEnds[0]};
}
