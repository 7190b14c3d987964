#pragma once
// The tables of the fast converter, built once from the romaji table: the byte classes and
// flags per variant, and the entry of every unit (its result, flags and length).
// Included once, by FastConverter.cpp, the one translation unit of the fast converter.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "CString.h"
#include "CodePage.h"
#include "RomajiTable.h"

namespace kotoami {

namespace {

using Byte = unsigned char;

// Byte classes: 0 stops the walk, 1..21 a consonant, 22..26 a vowel, kCopy an ASCII byte that
// is no letter (copied through), kWordEnd a byte that ends a word in word-check mode.
constexpr int kConsonantCount = 21;
constexpr int kVowelCount = 5;
constexpr int kLetterCount = 26;
constexpr std::uint8_t kFirstVowel = kConsonantCount + 1;
constexpr std::uint8_t kCopy = kFirstVowel + kVowelCount;
constexpr std::uint8_t kWordEnd = kCopy + 1;
// Bytes a caller's buffer needs beyond the result: a unit writes eight bytes.
constexpr std::size_t kSlack = 16;
// The size of the pieces that a long text is converted in.
constexpr std::size_t kPieceBytes = 32 * 1024;

bool IsLetterClass(std::uint8_t k) { return k >= 1 && k < kCopy; }
bool IsConsonantClass(std::uint8_t k) { return k >= 1 && k <= kConsonantCount; }
bool IsVowelClass(std::uint8_t k) { return k >= kFirstVowel && k < kCopy; }

// Which class table: bit 0 upper-casing has stopped (small letters are no letters), bit 1
// word-check mode (the bytes that end words stop the walk), bit 2 a lone LF ends words.
// Bit 3: the bytes that end words (but CR) are units of the walk, of class kWordEnd.
enum ClassVariant : unsigned { kStopped = 1, kWordCheck = 2, kLfEndsWord = 4, kWordEndSteps = 8 };
constexpr unsigned kVariantCount = 16;

// A unit's entry: bytes 0-5 the result, byte 6 the flags, byte 7 its length (so that the
// length is one shift away and the flags one test).
using Entry = std::uint64_t;
constexpr unsigned kFlagsShift = 48;
constexpr unsigned kLengthShift = 56;
constexpr std::uint32_t kLeftover = 1;  // a letter stays in the result
constexpr std::uint32_t kEndsWord = 2;  // the byte ends a word
constexpr std::uint32_t kLong = 4;      // a syllable of four letters or more: no entry
constexpr std::uint32_t kListEnd = 8;   // after the last unit listed: no entry
constexpr std::size_t kEntryResultBytes = 6;

// What the mask builders need of a byte, per variant.
// A CR is kCrFlag where word ends are units: it stops the walk only when no ASCII byte that is
// no letter follows it.
enum ByteFlag : std::uint8_t { kLetterFlag = 1, kVowelFlag = 2, kStopFlag = 4, kCrFlag = 8 };

// Where word ends are units, a CR followed by an ASCII byte that is no letter is one too: the
// byte after a CR belongs to no word, and such a byte converts to itself and never makes a
// word keep a letter, so it may as well start the next word.
bool CrIsUnit(unsigned variant) {
    return (variant & kWordCheck) != 0 && (variant & kWordEndSteps) != 0;
}

struct Row {
    int length;
    std::string_view value;
};

// A result of the table (hiragana pairs and ASCII letters) in UTF-8, written at out (room
// for three bytes per pair); returns the end.
char* PutCp932ResultAsUtf8(std::string_view cp932, char* out) {
    for (std::size_t k = 0; k < cp932.size(); ++k) {
        const auto b = static_cast<unsigned char>(cp932[k]);
        if (b < 0x80) {
            *out++ = static_cast<char>(b);
            continue;
        }
        const std::int32_t c = k + 1 < cp932.size()
                                   ? Cp932DecodePair(b, static_cast<unsigned char>(cp932[k + 1]))
                                   : -1;
        if (c < 0x800 || c > 0xFFFF)
            throw std::logic_error("romaji table: a value that is no hiragana");
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
        ++k;
    }
    return out;
}

std::string Cp932ResultToUtf8(std::string_view cp932) {
    std::string utf8(cp932.size() * 3 / 2 + 1, '\0');
    utf8.resize(static_cast<std::size_t>(PutCp932ResultAsUtf8(cp932, utf8.data()) - utf8.data()));
    return utf8;
}

// The length in UTF-8 of a result of the table: a pair is a hiragana (three bytes in UTF-8,
// as Cp932ResultToUtf8 checks), any other byte ASCII.
std::size_t Utf8Length(std::string_view cp932) {
    std::size_t length = 0;
    for (std::size_t k = 0; k < cp932.size(); ++k) {
        if (static_cast<unsigned char>(cp932[k]) >= 0x80) {
            length += 2;
            ++k;
        }
        ++length;
    }
    return length;
}

// A fixed array of n elements that starts as zeros, taken zeroed from the system (calloc) so that
// the pages nobody writes cost neither a fill nor resident memory.
template <class T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    // calloc aligns for max_align_t only (8 bytes on some targets): the elements start at the
    // first address aligned for T in a block of that much more.
    explicit ZeroedArray(std::size_t n) : m_block(std::calloc(n * sizeof(T) + alignof(T), 1)) {
        if (m_block == nullptr) throw std::bad_alloc();
        const auto address = reinterpret_cast<std::uintptr_t>(m_block.get());
        m_data = reinterpret_cast<T*>((address + alignof(T) - 1) & ~(alignof(T) - 1));
    }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    const T* data() const { return m_data; }

private:
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<void, Free> m_block;
    T* m_data = nullptr;
};

class Tables {
public:
    Tables() {
        BuildClasses();
        BuildRows();
        BuildUnits();
        BuildUpper();
    }

    // The table pass over a run of capital letters, in order: row(r) for each accepted row r,
    // letter(p) for each run[p] that no key takes.
    template <class OnRow, class OnLetter>
    void ForEachPiece(std::string_view run, OnRow row, OnLetter letter) const {
        const std::vector<int>& taken = Take(run);
        for (std::size_t p = 0; p < run.size();) {
            const int r = taken[p];
            if (r >= 0) {
                row(m_rows[static_cast<std::size_t>(r)]);
                p += static_cast<std::size_t>(m_rows[static_cast<std::size_t>(r)].length);
            } else {
                letter(p);
                ++p;
            }
        }
    }

    // The table pass over a run of capital letters, appended to out. Returns whether a letter
    // stays in the result.
    bool ResolveLetters(std::string_view run, std::string& out) const {
        bool leftover = false;
        ForEachPiece(
            run, [&](const Row& r) { out += r.value; },
            [&](std::size_t p) {
                out += run[p];
                leftover = true;
            });
        return leftover;
    }

    // The letters of run that no key takes, for the unconverted ranges: note(p, offset) for
    // each run[p], offset being where it lands in the run's result (counted in UTF-8 when utf8).
    template <class Note>
    void ForEachLeftover(std::string_view run, bool utf8, Note note) const {
        std::size_t offset = 0;
        ForEachPiece(
            run, [&](const Row& r) { offset += utf8 ? Utf8Length(r.value) : r.value.size(); },
            [&](std::size_t p) { note(p, offset++); });
    }

    const std::uint8_t* Classes(unsigned variant) const { return m_classes[variant].data(); }
    const std::uint8_t* ByteFlags(unsigned variant) const { return m_byteFlags[variant].data(); }
    char LetterOfClass(std::uint8_t cls) const { return m_letterOfClass[cls]; }
    std::uint16_t Upper(std::uint16_t code) const { return m_upper[code]; }

    // The units of up to three bytes, in one table of 2^16 entries indexed by the unit's bytes
    // themselves, so that an index takes a few shifts and no lookup: one byte b at
    // SingleIndex (per variant), two or three letters at PairIndex and TripleIndex by each
    // letter's low five bits (the same for a capital and a small letter), and kLongIndex for a
    // syllable of four letters or more. Most of the table is never read; what a text reads
    // lies together by first letters.
    static constexpr std::size_t kUnitCount = std::size_t{1} << 16;
    static constexpr std::size_t SingleIndex(unsigned variant, std::size_t b) {
        return std::size_t{variant} << 8 | b;
    }
    static constexpr std::size_t PairIndex(std::size_t a1, std::size_t a0) {
        return 0x1000 | a1 << 5 | a0;
    }
    static constexpr std::size_t TripleIndex(std::size_t a2, std::size_t a1, std::size_t a0) {
        return 0x8000 | a2 << 10 | a1 << 5 | a0;
    }
    static constexpr std::size_t kLongIndex = kUnitCount - 1;
    // Listed after the last unit, so that the walk over a list stops at a flag it tests anyway.
    static constexpr std::size_t kListEndIndex = kUnitCount - 2;
    const Entry* Units() const { return m_units.data(); }
    // The same units with their result in UTF-8 (up to three hiragana: nine bytes).
    struct alignas(16) Utf8Entry {
        char bytes[14];
        std::uint8_t flags;
        std::uint8_t length;
    };
    const Utf8Entry* Utf8Units() const { return m_utf8Units.data(); }
    // For the unconverted ranges, the letters of a unit of up to three letters that no key
    // takes: bit p for its letter p, and where that letter lands in the unit's result (in code
    // page 932 and in UTF-8).
    struct Leftovers {
        std::uint8_t letters = 0;
        std::uint8_t cp932[3] = {};
        std::uint8_t utf8[3] = {};
    };
    const Leftovers& LeftoversOf(std::size_t index) const { return m_leftovers[index]; }
    // How many letters the unit of an index has: a triple, a pair or one byte.
    static constexpr std::size_t UnitLetters(std::size_t index) {
        return index >= TripleIndex(0, 0, 0) ? 3 : index >= PairIndex(0, 0) ? 2 : 1;
    }
    // The parts of a unit's index that its first, middle and last byte give, by the unit's
    // length (1 to 3) and the byte: the index is their sum. The middle byte of a unit of two
    // is its last one, which adds nothing as the middle.
    struct IndexParts {
        std::uint16_t first;
        std::uint16_t middle;
        std::uint16_t last;
        std::uint16_t unused;
    };
    using PartsByLength = std::array<std::array<IndexParts, 256>, 4>;
    const PartsByLength& Parts(unsigned variant) const { return m_parts[variant]; }

private:
    // Which row takes each letter of run (a run of capital letters) in the literal pass: per
    // position the accepted row starting there, -1 for a letter no key takes, -2 for one held
    // by a match to its left.
    const std::vector<int>& Take(std::string_view run) const {
        struct Match {
            int row;
            int position;
        };
        thread_local std::vector<Match> matches;
        thread_local std::vector<int> taken;
        const int n = static_cast<int>(run.size());
        matches.clear();
        for (int p = 0; p < n; ++p) {
            // Every key that starts at p, by walking the key tree along the run.
            for (int q = p, node = 0; q < n; ++q) {
                node = m_keyTree[static_cast<std::size_t>(node)]
                           .next[static_cast<std::size_t>(run[static_cast<std::size_t>(q)] - 'A')];
                if (node == 0) break;
                const int row = m_keyTree[static_cast<std::size_t>(node)].row;
                if (row >= 0) matches.push_back({row, p});
            }
        }
        std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
            return a.row != b.row ? a.row < b.row : a.position < b.position;
        });
        taken.assign(static_cast<std::size_t>(n), -1);
        for (const Match& m : matches) {
            const int len = m_rows[static_cast<std::size_t>(m.row)].length;
            bool free = true;
            for (int j = m.position; j < m.position + len && free; ++j)
                free = taken[static_cast<std::size_t>(j)] == -1;
            if (!free) continue;
            taken[static_cast<std::size_t>(m.position)] = m.row;
            for (int j = m.position + 1; j < m.position + len; ++j)
                taken[static_cast<std::size_t>(j)] = -2;
        }
        return taken;
    }

    // The byte classes of every variant, and the letter of each letter class.
    void BuildClasses() {
        const char* vowels = "AIUEO";
        std::array<std::uint8_t, 256> letterClass{};
        std::uint8_t nextConsonant = 1;
        for (int c = 'A'; c <= 'Z'; ++c) {
            const char* v = std::strchr(vowels, c);
            const std::uint8_t cls = v != nullptr
                                         ? static_cast<std::uint8_t>(kFirstVowel + (v - vowels))
                                         : nextConsonant++;
            letterClass[static_cast<std::size_t>(c)] = cls;
            m_letterOfClass[cls] = static_cast<char>(c);
        }
        for (unsigned variant = 0; variant < kVariantCount; ++variant) {
            std::array<std::uint8_t, 256>& cls = m_classes[variant];
            for (int b = 1; b < 0x80; ++b) cls[static_cast<std::size_t>(b)] = kCopy;
            for (int c = 'A'; c <= 'Z'; ++c) {
                cls[static_cast<std::size_t>(c)] = letterClass[static_cast<std::size_t>(c)];
                if ((variant & kStopped) == 0)
                    cls[static_cast<std::size_t>(c - 'A' + 'a')] =
                        letterClass[static_cast<std::size_t>(c)];
            }
            if ((variant & kWordCheck) != 0) {
                const std::uint8_t end = (variant & kWordEndSteps) != 0 ? kWordEnd : 0;
                for (const unsigned char d : {' ', ',', '(', ')'}) cls[d] = end;
                cls['\r'] = 0;
                if ((variant & kLfEndsWord) != 0) cls['\n'] = end;
            }
            for (std::size_t b = 0; b < 256; ++b) {
                const std::uint8_t k = cls[b];
                m_byteFlags[variant][b] = static_cast<std::uint8_t>(
                    (IsLetterClass(k) ? kLetterFlag : 0) | (IsVowelClass(k) ? kVowelFlag : 0) |
                    (k == 0 ? kStopFlag : 0));
            }
            if (CrIsUnit(variant)) m_byteFlags[variant]['\r'] = kCrFlag;
        }
    }

    // The rows that the literal pass applies: up to and including the first key "N".
    void BuildRows() {
        for (int r = 0; r < kRomajiRowCount; ++r) {
            const RomajiRow& row = g_RomajiTable[r];
            const std::string_view key(row.key.GetString());
            m_rows.push_back(
                {static_cast<int>(key.size()), std::string_view(row.value.GetString())});
            AddKey(key, r);
            // ConvertBytes sizes its output for at most two bytes per letter.
            if (key.empty() || m_rows.back().value.size() > 2 * key.size())
                throw std::logic_error("romaji table: a value longer than two bytes per letter");
            // A word's result starts after the result of the byte that ended the word before.
            if (m_rows.back().value.find_first_of(" ,()\r\n") != std::string_view::npos)
                throw std::logic_error("romaji table: a value holds a byte that ends words");
            if (row.key == "N") break;
        }
    }

    // The entries of every unit of up to three bytes, and the parts of their indexes.
    void BuildUnits() {
        std::string letters;
        std::string consonants;
        for (char c = 'A'; c <= 'Z'; ++c) {
            letters += c;
            if (IsConsonantClass(m_classes[0][static_cast<Byte>(c)])) consonants += c;
        }
        const auto low = [](char c) { return static_cast<std::size_t>(c & 31); };
        for (unsigned variant = 0; variant < kVariantCount; ++variant) {
            PartsByLength& parts = m_parts[variant];
            for (std::size_t b = 0; b < 256; ++b) {
                const auto part = [](std::size_t index) {
                    return static_cast<std::uint16_t>(index);
                };
                parts[1][b].first = part(SingleIndex(variant, b));
                if (!IsLetterClass(m_classes[variant][b])) continue;
                const std::size_t a = b & 31;
                parts[2][b] = {part(PairIndex(a, 0)), 0, part(a), 0};
                parts[3][b] = {part(TripleIndex(a, 0, 0)), part(a << 5), part(a), 0};
            }
        }
        PutUnit(kLongIndex, static_cast<Entry>(kLong) << kFlagsShift);
        PutUnit(kListEndIndex, static_cast<Entry>(kListEnd) << kFlagsShift);
        for (const char c0 : consonants) {
            for (const char l1 : letters) SetUnit(PairIndex(low(c0), low(l1)), std::string{c0, l1});
            for (const char c1 : consonants)
                for (const char l2 : letters)
                    SetUnit(TripleIndex(low(c0), low(c1), low(l2)), std::string{c0, c1, l2});
        }
        for (unsigned variant = 0; variant < kVariantCount; ++variant) {
            for (std::size_t b = 0; b < 256; ++b) {
                const std::uint8_t k = m_classes[variant][b];
                if (IsLetterClass(k))
                    SetUnit(SingleIndex(variant, b), std::string(1, m_letterOfClass[k]));
                else if (k == kCopy || k == kWordEnd || (b == '\r' && CrIsUnit(variant)))
                    PutUnit(SingleIndex(variant, b),
                            static_cast<Entry>(b) | Entry{1} << kLengthShift |
                                static_cast<Entry>(k != kCopy ? kEndsWord : 0) << kFlagsShift);
            }
        }
    }

    // A unit's entry, with its result in UTF-8 beside it.
    void PutUnit(std::size_t index, Entry entry) {
        m_units[index] = entry;
        Utf8Entry& u = m_utf8Units[index];
        char bytes[8];
        std::memcpy(bytes, &entry, sizeof bytes);
        const std::string utf8 = Cp932ResultToUtf8(std::string_view(bytes, entry >> kLengthShift));
        if (utf8.size() > sizeof u.bytes)
            throw std::logic_error("romaji table: a syllable's result too long in UTF-8");
        std::memcpy(u.bytes, utf8.data(), utf8.size());
        u.length = static_cast<std::uint8_t>(utf8.size());
        u.flags = static_cast<std::uint8_t>(entry >> kFlagsShift);
    }

    // The unit of letters: its entry from the table pass over them and, for each letter no key
    // takes, where it lands in the result (in code page 932 and in UTF-8).
    void SetUnit(std::size_t index, std::string_view letters) {
        std::string result;
        Leftovers l;
        std::size_t utf8Offset = 0;
        ForEachPiece(
            letters,
            [&](const Row& r) {
                result += r.value;
                utf8Offset += Utf8Length(r.value);
            },
            [&](std::size_t p) {
                l.letters = static_cast<std::uint8_t>(l.letters | 1u << p);
                l.cp932[p] = static_cast<std::uint8_t>(result.size());
                l.utf8[p] = static_cast<std::uint8_t>(utf8Offset++);
                result += letters[p];
            });
        if (result.size() > kEntryResultBytes)
            throw std::logic_error("romaji table: a syllable's result longer than six bytes");
        Entry entry = 0;
        std::memcpy(&entry, result.data(), result.size());
        PutUnit(index, entry | static_cast<Entry>(result.size()) << kLengthShift |
                           static_cast<Entry>(l.letters != 0 ? kLeftover : 0) << kFlagsShift);
        if (l.letters != 0) m_leftovers[index] = l;
    }

    // The capital of every double-byte character, or 0 for a pair that is no character.
    void BuildUpper() {
        m_upper.resize(0x10000);
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsCp932LeadByte(static_cast<Byte>(lead))) continue;
            for (int trail = 1; trail <= 0xFF; ++trail) {
                const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
                if (IsCp932Char(static_cast<Byte>(lead), static_cast<Byte>(trail)))
                    m_upper[code] = Cp932ToUpper(code);
            }
        }
    }

    // The first row with this key gets it: the literal pass finds nothing left for a later one.
    void AddKey(std::string_view key, int row) {
        if (m_keyTree.empty()) m_keyTree.emplace_back();
        int node = 0;
        for (const char c : key) {
            const auto letter = static_cast<std::size_t>(c - 'A');
            if (m_keyTree[static_cast<std::size_t>(node)].next[letter] == 0) {
                m_keyTree[static_cast<std::size_t>(node)].next[letter] =
                    static_cast<int>(m_keyTree.size());
                m_keyTree.emplace_back();
            }
            node = m_keyTree[static_cast<std::size_t>(node)].next[letter];
        }
        int& target = m_keyTree[static_cast<std::size_t>(node)].row;
        if (target < 0) target = row;
    }

    // A tree of the keys by letter: node 0 is the root, next 0 no key goes on that way.
    struct KeyNode {
        std::array<int, 26> next{};
        int row = -1;
    };

    std::array<std::array<std::uint8_t, 256>, kVariantCount> m_classes{};
    std::array<std::array<std::uint8_t, 256>, kVariantCount> m_byteFlags{};
    std::array<char, 32> m_letterOfClass{};
    std::vector<Row> m_rows;
    std::vector<KeyNode> m_keyTree;
    std::vector<std::uint16_t> m_upper;
    // Most of these are never written nor read: left as the system's zeroed pages, they take
    // no memory and no time to fill.
    ZeroedArray<Entry> m_units{kUnitCount};
    ZeroedArray<Utf8Entry> m_utf8Units{kUnitCount};
    ZeroedArray<Leftovers> m_leftovers{kUnitCount};
    std::array<PartsByLength, kVariantCount> m_parts{};
};

// The regions of the unit table do not overlap.
static_assert(Tables::SingleIndex(kVariantCount - 1, 255) < Tables::PairIndex(0, 0));
static_assert(Tables::PairIndex(31, 31) < Tables::TripleIndex(0, 0, 0));
static_assert(Tables::TripleIndex(kLetterCount, 31, 31) < Tables::kListEndIndex);
static_assert(Tables::kListEndIndex < Tables::kLongIndex);

const Tables& GetTables() {
    static const Tables tables;
    return tables;
}

}  // namespace

}  // namespace kotoami
