/*
 * Runs a program's flow between taking over the terminal and giving it back, turning an exception
 * from the start or the flow into a message and exit status 1.
 */
#include "program.h"

#include <cstdio>
#include <exception>

#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "terminal.h"

#ifndef HANDICAP_DATA_DIR
#define HANDICAP_DATA_DIR ""
#endif

int run_program(const char* name, int (*flow)()) {
    data_folders.clear();
    data_folders.push_back(program_folder() + "/../share/handicap");
    if (*HANDICAP_DATA_DIR) data_folders.push_back(HANDICAP_DATA_DIR);
    int status = 0;
    std::string message;
    try {
        // Taking over the terminal can fail too (no terminal, unknown type).
        terminal_start();
        status = flow();
    } catch (const FatalError& e) {
        message = e.what();
        status = 1;
    } catch (const std::exception& e) {
        message = std::string("internal error: ") + e.what();
        status = 1;
    } catch (...) {
        message = "internal error";
        status = 1;
    }
    // The stop comes first: terminal_replay_stderr does nothing while the terminal is active, and
    // standard error may still be captured until then.
    terminal_stop(!message.empty());
    terminal_replay_stderr();
    if (!message.empty()) std::fprintf(stderr, "%s: %s\n", name, message.c_str());
    return status;
}
