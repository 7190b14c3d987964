#include "TextReader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kotoami {

CTextReader::CTextReader(int fd) : m_fd(fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return;
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here < 0) return;
    m_regular = true;
    m_offset = static_cast<std::uint64_t>(here);
    m_size = static_cast<std::uint64_t>(status.st_size);
}

ssize_t CTextReader::Read(char* dest, std::size_t n) {
    if (m_ended) return 0;
    ssize_t got;
    do {
        got = ::read(m_fd, dest, n);
    } while (got < 0 && errno == EINTR);
    if (got <= 0 || !m_regular) return got;
    const std::uint64_t end = m_offset + static_cast<std::uint64_t>(got);
    struct stat status {};
    if (::fstat(m_fd, &status) == 0) {
        const auto size = static_cast<std::uint64_t>(status.st_size);
        const bool shrank = size < m_size;
        m_size = size;
        if (shrank && size < end) {
            // Truncated while this read ran: only the bytes before the new end were the file's.
            got = size > m_offset ? static_cast<ssize_t>(size - m_offset) : 0;
            m_ended = true;
            // Whoever reads the descriptor after this starts at the file's end.
            ::lseek(m_fd, static_cast<off_t>(m_offset + static_cast<std::uint64_t>(got)), SEEK_SET);
        }
    }
    m_offset += static_cast<std::uint64_t>(got);
    return got;
}

}  // namespace kotoami
