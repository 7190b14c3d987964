#pragma once
// Takes a fuzz input apart: a few leading bytes choose how a target runs, the rest is the text.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzing {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_rest(reinterpret_cast<const char*>(data), size) {}

    // The next byte, or 0 once the input is used up.
    unsigned char Byte() {
        if (m_rest.empty()) return 0;
        const auto b = static_cast<unsigned char>(m_rest.front());
        m_rest.remove_prefix(1);
        return b;
    }

    // Bytes up to (not including) the next separator, which is consumed; all that is left when
    // there is none.
    std::string_view Until(char separator) {
        const std::size_t at = m_rest.find(separator);
        const std::string_view part = m_rest.substr(0, at);
        m_rest.remove_prefix(at == std::string_view::npos ? m_rest.size() : at + 1);
        return part;
    }

    std::string_view Rest() const { return m_rest; }
    bool Empty() const { return m_rest.empty(); }

private:
    std::string_view m_rest;
};

// Fails the run as a sanitizer report would: libFuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void Check(bool condition, const char* what) {
    if (!condition) Fail(what);
}

}  // namespace fuzzing
