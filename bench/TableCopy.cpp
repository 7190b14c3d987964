// Compiled with -O2 -fno-tree-vectorize -fno-unroll-loops whatever the build type: one load of
// the byte, one of the table and one store per byte, one byte per iteration.
#include "TableCopy.h"

namespace kotoami::bench {

void TableCopyLoop(const unsigned char* in, std::size_t n, const unsigned char* table,
                   unsigned char* out) {
    for (std::size_t i = 0; i < n; ++i) out[i] = table[in[i]];
}

}  // namespace kotoami::bench
