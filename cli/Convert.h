#pragma once
// kotoami-convert: converts romaji files (or standard input) to hiragana on standard output.

#include <cstddef>
#include <string>
#include <vector>

#include "StreamParallel.h"

namespace kotoami::cli {

struct RunOptions {
    std::size_t readBytes = 256 * 1024;  // bytes asked of each read()
    ParallelOptions convert;
};

// Runs the filter with the arguments that follow the program name, reading standard input from
// in and writing to out and err (file descriptors, which it does not close). Returns the exit
// status: 0 on success, 1 when anything failed, 2 for a usage error.
int run(const std::vector<std::string>& args, int in, int out, int err,
        const RunOptions& options = {});

}  // namespace kotoami::cli
