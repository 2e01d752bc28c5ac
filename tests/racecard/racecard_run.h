// The racecard program of this build run as a shell runs it, in the current
// folder: its exit status and what it wrote on each stream.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

struct CardRun {
    int status = -1;
    std::string out, err;
};

inline CardRun racecard(const std::string& args) {
    const std::string binary = std::string(BINARY_DIR) + "/racecard";
    EXPECT_TRUE(file_exists(binary)) << binary << " is not built";
    const std::string cmd = "'" + binary + "' " + args + " > card.out 2> card.err";
    const int rc = std::system(cmd.c_str());
    return CardRun{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_file("card.out"), read_file("card.err")};
}

// The lines of a command's output, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        out.push_back(text.substr(from, to - from));
        from = to + 1;
    }
    return out;
}
