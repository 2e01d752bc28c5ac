// Running a program file as a child: looked for in the folder of the
// running executable, started with an argument vector, given the terminal,
// waited for, and the terminal taken back.
#pragma once
#include <csignal>
#include <functional>
#include <string>
#include <vector>

struct ChildResult {
    bool started = false;
    int status = 0;     // exit status when started
    std::string error;  // why it could not be started
};

// The process id of the child program being waited for, 0 when none: a
// signal that ends the program is passed on to it first.
extern volatile sig_atomic_t running_child;

// Tests replace the runner to record a start instead of running it.
extern std::function<ChildResult(const std::string& path, const std::vector<std::string>& args)> child_runner;

// Run program (a file name in the folder of the running executable).
ChildResult run_child(const std::string& program, const std::vector<std::string>& args = {});

// The real runner: fork, exec, wait. The child gets SIGHUP when this
// program ends first (killed, even with SIGKILL), so it never outlives it.
ChildResult spawn_and_wait(const std::string& path, const std::vector<std::string>& args);
