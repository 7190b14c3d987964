#pragma once
// The one reader of a text from a file descriptor: a file, a pipe or a terminal, read from where
// it stands, piece by piece, into the room the caller gives (the segment the parallel converter
// gathers, say).
//
// A regular file may shrink while it is read. A read that meets a truncation may return zeros
// where the file's pages were taken away under it, bytes the file never held. The size is
// lowered before any page goes, so the size asked for after each read tells: when it went down,
// what lies beyond it is dropped and the text ends there, as if the read had stopped at the
// file's new end. A size that only stays or grows says nothing (the kernel's own files, such as
// those of /proc, say 0 whatever they hold), and their bytes are all handed on.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace kotoami {

class CTextReader {
public:
    explicit CTextReader(int fd);

    // Reads at most n bytes into dest: the number of bytes read, 0 at the end of the text, -1
    // with errno set when the read failed. An interrupted read is tried again.
    ssize_t Read(char* dest, std::size_t n);

private:
    int m_fd;
    bool m_regular = false;      // a regular file, whose size is asked after each read
    std::uint64_t m_offset = 0;  // where the next read of a regular file starts
    std::uint64_t m_size = 0;    // its size when last asked
    bool m_ended = false;        // the file was truncated before the end of a read
};

}  // namespace kotoami
