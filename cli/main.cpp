#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Convert.h"

int main(int argc, char** argv) {
    // The converter's buffers are a few hundred KiB each and made anew for every segment: keep
    // them on the heap for reuse rather than mapping and zeroing fresh pages every time.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    const std::vector<std::string> args(argv + 1, argv + argc);
    int status = kotoami::cli::run(args, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
    // A file system may report a failed write only when the file is closed.
    if (close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR && status != 1) {
        const std::string message =
            std::string("kotoami-convert: write error: ") + std::strerror(errno) + "\n";
        (void)!write(STDERR_FILENO, message.data(), message.size());
        status = 1;
    }
    return status;
}
