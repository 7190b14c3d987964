#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Convert.h"
#include "Messages.h"

namespace {

// A pipe of 64 KiB makes the reading and the writing side take turns every 64 KiB, and each
// turn waits for the scheduler; the converter reads and writes 256 KiB at a time. A pipe the
// system does not let grow (the user's pipe quota) stays as it is.
void EnlargePipe(int fd) {
#ifdef F_SETPIPE_SZ
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) (void)fcntl(fd, F_SETPIPE_SZ, 1 << 20);
#else
    (void)fd;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    // The converter's buffers are a few hundred KiB each and made anew for every segment: keep
    // them on the heap for reuse rather than mapping and zeroing fresh pages every time.
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Segments are made by the reading thread and freed by a worker, results the other way
    // round: with an arena per thread each keeps what the others freed to it, and the peak
    // resident memory grows with the number of threads.
    mallopt(M_ARENA_MAX, 2);
    kotoami::cli::InitMessages(kotoami::cli::DefaultLocaleDir());
    EnlargePipe(STDIN_FILENO);
    EnlargePipe(STDOUT_FILENO);
    const std::vector<std::string> args(argv + 1, argv + argc);
    int status = kotoami::cli::run(args, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
    // A file system may report a failed write only when the file is closed.
    if (close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR && status != 1) {
        const std::string message =
            "kotoami-convert: " +
            kotoami::cli::Arg(kotoami::cli::translate("kotoami-convert", "write error: %1"),
                              {std::strerror(errno)}) +
            "\n";
        (void)!write(STDERR_FILENO, message.data(), message.size());
        status = 1;
    }
    return status;
}
