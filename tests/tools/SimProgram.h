// A simulator program started by a test, one of its output streams read through a pipe.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct StartedProgram {
    pid_t pid = 0;
    int output = -1; // read end of the pipe that stream goes to; the caller closes it
};

// Starts program with arguments (without the program name); stream (STDOUT_FILENO or
// STDERR_FILENO) goes to the pipe. pid 0 when it could not be started.
StartedProgram StartSimProgram(const std::string& program, const std::vector<std::string>& arguments,
                               int stream);
