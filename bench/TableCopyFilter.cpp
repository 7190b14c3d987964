// The yardstick of kotoami-convert end to end: standard input (or FILE) to standard output,
// every byte through a 256-entry table, on one thread, 256 KiB per read.
//
//   kotoami_table_copy_filter [FILE] > OUT
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "TableCopy.h"

namespace {

bool WriteAll(const unsigned char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t k = ::write(STDOUT_FILENO, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int fd = argc > 1 ? ::open(argv[1], O_RDONLY | O_CLOEXEC) : STDIN_FILENO;
    if (fd < 0) {
        std::fprintf(stderr, "kotoami_table_copy_filter: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = static_cast<unsigned char>(255 - i);
    std::vector<unsigned char> in(256 * 1024);
    std::vector<unsigned char> out(in.size());
    for (;;) {
        const ssize_t n = ::read(fd, in.data(), in.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::perror("kotoami_table_copy_filter: read");
            return 1;
        }
        if (n == 0) return 0;
        kotoami::bench::TableCopyLoop(in.data(), static_cast<std::size_t>(n), table.data(),
                                      out.data());
        if (!WriteAll(out.data(), static_cast<std::size_t>(n))) {
            std::perror("kotoami_table_copy_filter: write");
            return 1;
        }
    }
}
