// The run-time's error report: an untrapped file or device error ends the
// program.  fatal() unwinds to main, which restores the terminal, prints the
// one-line message on standard error and exits with status 1.
#pragma once
#include <stdexcept>
#include <string>

struct FatalError : std::runtime_error {
    explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

[[noreturn]] void fatal(const std::string& message);
