#pragma once
// The yardstick of the converter's speed: every byte copied through a 256-entry table. Its code
// and its compiler flags (bench/CMakeLists.txt) stay fixed, so that ratios to it compare from
// one run, one change and one machine to the next.

#include <cstddef>

namespace kotoami::bench {

void TableCopyLoop(const unsigned char* in, std::size_t n, const unsigned char* table,
                   unsigned char* out);

}  // namespace kotoami::bench
