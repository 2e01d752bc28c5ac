// The options of the benchmarks over a generated folder of race files:
// --files N (how many) and --folder DIR (the folder, kept after the run;
// without it a scratch folder /tmp/PROGRAM.PID, removed at the end).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

struct BenchFolderArgs {
    int files = 0;
    std::string folder;
    bool keep = false;  // the folder was named, so it stays
};

// The options given, or nothing after printing the usage (an unknown option).
inline std::optional<BenchFolderArgs> bench_folder_args(int argc, char** argv, const char* program, int files) {
    BenchFolderArgs args;
    args.files = files;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--files" && a + 1 < argc) {
            args.files = std::atoi(argv[++a]);
        } else if (arg == "--folder" && a + 1 < argc) {
            args.folder = argv[++a];
        } else {
            std::fprintf(stderr, "usage: %s [--files N] [--folder DIR]\n", program);
            return std::nullopt;
        }
    }
    args.keep = !args.folder.empty();
    if (!args.keep) args.folder = "/tmp/" + std::string(program) + "." + std::to_string(::getpid());
    return args;
}
