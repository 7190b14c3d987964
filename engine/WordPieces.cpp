#include "WordPieces.h"

#include "Converter.h"

namespace kotoami {

void ConvertWordPiece(std::string_view piece, std::string& out, WordCarry& carry) {
    // A word converts as a whole text would: upper-cased, then every table row.
    const std::size_t start = out.size();
    ConvertBytes(piece, 0, {}, out, &carry.text);
    // The word check walks the converted word byte by byte; the byte after 0x82 is never tested.
    const std::size_t n = out.size();
    for (std::size_t i = start; i < n; ++i) {
        if (carry.skipNext) {
            carry.skipNext = false;
            continue;
        }
        const auto b = static_cast<unsigned char>(out[i]);
        if (IsHiraganaLead(b) == 1)
            carry.skipNext = true;
        else if (b >= 'A' && b <= 'Z')
            carry.keptAsTyped = true;
    }
}

}  // namespace kotoami
