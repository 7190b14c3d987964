// The production converter (see FastConverter.h).
//
// The literal table pass replaces, row after row, every occurrence of the row's key that lies
// in letters no earlier row has taken, leftmost first. Over one run of capital letters that is
// exactly this: list every (row, position) where a key occurs, take them in the order of row,
// then position, and accept each one whose letters no accepted one holds. ResolveLetters does
// that for any run. No key holds a vowel but as its last letter, so a run falls into syllables
// that end after each vowel, and each syllable converts alone.
//
// The ASCII bytes of a text are cut into units: a syllable (the consonants before a vowel and
// the vowel, or the consonants at the end of a run of letters) or one byte that is no letter.
// Where units end is found 64 bytes at a time, as bit masks of the letters, the vowels and the
// bytes that stop the walk (with AVX-512 or AVX2 where the CPU has it, with WebAssembly SIMD in
// a build for it, else with portable code): a unit ends at a vowel, at a byte that is no letter and
// at a letter that no letter follows. The walk takes the ends one by one (count trailing zeros,
// clear the lowest bit) and finds each unit's result in one table of 2^16 entries indexed by
// the unit's bytes themselves (the byte of a single one, the low five bits of each letter of
// two or three), so that the index takes shifts and no lookup. The entry is eight bytes (up to
// six of result, its flags, its length) written whole; the output moves on by the length. No
// unit depends on the one before but through the output position, so the work of several units
// overlaps. Longer syllables (about one in three hundred) go to ResolveLetters behind a small
// per-thread cache. Other bytes (0, and 0x80 and above) and, in word-check mode, CR stop the
// walk and are handled one by one.
//
// A unit is written and passed after one test of its flags, unless it is a long syllable or,
// in word-check mode, one that leaves a letter. In word-check mode the bytes that end words are
// units like any other, flagged in their entry; after a unit that leaves a letter (one word in
// twenty in mail) the walk looks for the end of the word, where the word's start in the text
// and in the result is found again and the word is copied as typed over its result.
#include "FastConverter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "CString.h"
#include "CodePage.h"
#include "RomajiTable.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace kotoami {

namespace {

using Byte = unsigned char;

// Appends r to ranges, joined to their last one when it touches it (that one at index first or
// later: the ranges before first are not to be joined).
void AppendRange(std::vector<UnconvertedRange>& ranges, std::size_t first,
                 const UnconvertedRange& r) {
    if (ranges.size() > first) {
        UnconvertedRange& last = ranges.back();
        if (last.inEnd == r.inBegin && last.outEnd == r.outBegin) {
            last.inEnd = r.inEnd;
            last.outEnd = r.outEnd;
            return;
        }
    }
    ranges.push_back(r);
}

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

// Where units end in 64 bytes of the walk: bit j stands for byte j.
struct Masks {
    std::uint64_t letter;
    std::uint64_t vowel;
    std::uint64_t stop;
    std::uint64_t cr;  // where a CR may be a unit
};

// Portable: eight bytes' flags in one word, each flag's bits gathered by a multiplication.
// kUnitIndexes: whether the source also gives the index of every unit (Avx2Block).
// kAvx2Walk: whether the walk that uses the source is compiled for AVX2, BMI1 and BMI2, so that
// it may look for word ends 32 bytes at a time (Avx2WordEnds) and select bits with pdep inline.
struct ScalarMasks {
    static constexpr bool kUnitIndexes = false;
    [[maybe_unused]] static constexpr bool kAvx2Walk = false;  // read only in x86-64 builds
    static Masks Get(const Byte* p, unsigned /*variant*/, const std::uint8_t* flags) {
        constexpr std::uint64_t kLow = 0x0101010101010101ULL;
        constexpr std::uint64_t kGather = 0x0102040810204080ULL;
        Masks m{0, 0, 0, 0};
        for (unsigned g = 0; g < 8; ++g) {
            std::uint64_t x = 0;
            for (unsigned j = 0; j < 8; ++j)
                x |= static_cast<std::uint64_t>(flags[p[8 * g + j]]) << (8 * j);
            // Bit 8j of x goes to bit 56 + j of the product.
            m.letter |= (((x & kLow) * kGather) >> 56) << (8 * g);
            m.vowel |= ((((x >> 1) & kLow) * kGather) >> 56) << (8 * g);
            m.stop |= ((((x >> 2) & kLow) * kGather) >> 56) << (8 * g);
            m.cr |= ((((x >> 3) & kLow) * kGather) >> 56) << (8 * g);
        }
        return m;
    }
};

// Where units end in a block of 64 bytes, up to the first byte that stops the walk (stop: its
// position, or 64).
struct BlockEnds {
    std::uint64_t ends;
    int stop;
};

// Which units of a block are at least two, three and four bytes long (bit j: the unit that ends
// at byte j), from ends and prevEnds (the ends of the 64 bytes before).
struct UnitLengthMasks {
    std::uint64_t twoOrMore, threeOrMore, fourOrMore;
};

inline UnitLengthMasks UnitLengths(std::uint64_t ends, std::uint64_t prevEnds) {
    const std::uint64_t e1 = ends << 1 | prevEnds >> 63;
    const std::uint64_t e2 = ends << 2 | prevEnds >> 62;
    const std::uint64_t e3 = ends << 3 | prevEnds >> 61;
    return {~e1, ~(e1 | e2), ~(e1 | e2 | e3)};
}

inline BlockEnds EndsOf(Masks m, std::uint64_t nextLetter, std::uint64_t nextCopy) {
    // A CR stops the walk unless an ASCII byte that is no letter follows it.
    if (m.cr != 0) {
        const std::uint64_t copy = ~(m.letter | m.stop | m.cr);
        m.stop |= m.cr & ~(copy >> 1 | nextCopy << 63);
    }
    std::uint64_t ends = m.vowel | ~m.letter | ~(m.letter >> 1 | nextLetter << 63);
    int stop = 64;
    if (m.stop != 0) {
        stop = std::countr_zero(m.stop);
        ends &= (std::uint64_t{1} << stop) - 1;
    }
    return {ends, stop};
}

// For each set of the eight 16-bit lanes of a vector (bit l: lane l), the bytes that bring
// those lanes together at its start, in order.
constexpr std::array<std::array<std::uint8_t, 16>, 256> MakePackOrders() {
    std::array<std::array<std::uint8_t, 16>, 256> orders{};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned at = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if ((m >> lane & 1) == 0) continue;
            orders[m][at++] = static_cast<std::uint8_t>(2 * lane);
            orders[m][at++] = static_cast<std::uint8_t>(2 * lane + 1);
        }
        while (at < 16) orders[m][at++] = 0x80;
    }
    return orders;
}
alignas(16) constexpr std::array<std::array<std::uint8_t, 16>, 256> kPackOrders = MakePackOrders();

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KOTOAMI_HAVE_AVX2_PATH 1

__attribute__((target("avx2"), always_inline)) inline __m256i eq(__m256i x, char c) {
    return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(c));
}

// The same masks from comparisons on 32 bytes at a time, for the variant's rules.
__attribute__((target("avx2"), always_inline)) inline Masks Avx2MasksOf(const Byte* p,
                                                                        unsigned variant) {
    const bool stopped = (variant & kStopped) != 0;
    const bool wordCheck = (variant & kWordCheck) != 0;
    const bool wordEndsStop = wordCheck && (variant & kWordEndSteps) == 0;
    const bool lf = (variant & kLfEndsWord) != 0;
    Masks m{0, 0, 0, 0};
    for (unsigned half = 0; half < 2; ++half) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
        // Letters are folded to small ones unless upper-casing has stopped, then shifted so
        // that 26 letters are the 26 smallest signed bytes.
        const __m256i folded = stopped ? x : _mm256_or_si256(x, _mm256_set1_epi8(0x20));
        const char first = stopped ? 'A' : 'a';
        const __m256i shifted =
            _mm256_add_epi8(folded, _mm256_set1_epi8(static_cast<char>(0x80 - first)));
        const __m256i letter =
            _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + 26)), shifted);
        const char a = first;
        __m256i vowel = _mm256_or_si256(
            _mm256_or_si256(eq(folded, a), eq(folded, static_cast<char>(a + 'I' - 'A'))),
            _mm256_or_si256(eq(folded, static_cast<char>(a + 'U' - 'A')),
                            eq(folded, static_cast<char>(a + 'E' - 'A'))));
        vowel = _mm256_or_si256(vowel, eq(folded, static_cast<char>(a + 'O' - 'A')));
        __m256i stop = _mm256_or_si256(eq(x, 0), _mm256_cmpgt_epi8(_mm256_setzero_si256(), x));
        const __m256i cr = eq(x, '\r');
        if (wordCheck && !CrIsUnit(variant)) stop = _mm256_or_si256(stop, cr);
        if (wordEndsStop) {
            stop = _mm256_or_si256(stop, _mm256_or_si256(_mm256_or_si256(eq(x, ' '), eq(x, ',')),
                                                         _mm256_or_si256(eq(x, '('), eq(x, ')'))));
            if (lf) stop = _mm256_or_si256(stop, eq(x, '\n'));
        }
        const unsigned shift = 32 * half;
        m.letter |=
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(letter)))
            << shift;
        m.vowel |=
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(vowel)))
            << shift;
        m.stop |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(stop)))
                  << shift;
        if (CrIsUnit(variant))
            m.cr |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(cr)))
                    << shift;
    }
    return m;
}

// 32 lanes of bytes, all ones where the bit of bits is set.
__attribute__((target("avx2"), always_inline)) inline __m256i ByteMask(std::uint32_t bits) {
    const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2,
                                            2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
    const __m256i v = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), spread);
    return _mm256_cmpeq_epi8(_mm256_and_si256(v, bit), bit);
}

// The eight indexes of v whose bits of ends are set, written at list in order (eight are
// written); returns the end of those.
__attribute__((target("avx2,popcnt"), always_inline)) inline std::uint16_t* Pack(
    __m128i v, unsigned ends, std::uint16_t* list) {
    const __m128i order =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kPackOrders[ends].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(list), _mm_shuffle_epi8(v, order));
    return list + std::popcount(ends);
}

// The index of each unit that ends in the 64 bytes at q (q[-2] and q[-1] readable), written at
// list in order, from the lengths that ends (bit j: a unit ends at q[j]) and prevEnds (the 64
// bytes before) give: a single byte's, a pair's or a triple's (Tables::SingleIndex, PairIndex,
// TripleIndex), or kLongIndex. The index is built as its low and its high byte, 32 lanes at a
// time; list has room for eight indexes more than there are units.
__attribute__((target("avx2,popcnt"), always_inline)) inline void Avx2UnitIndexes(
    const Byte* q, std::uint64_t ends, std::uint64_t prevEnds, unsigned variant,
    std::uint16_t* list) {
    const auto [twoOrMore, threeOrMore, fourOrMore] = UnitLengths(ends, prevEnds);
    const __m256i low5 = _mm256_set1_epi8(31);
    const __m256i single =
        _mm256_set1_epi8(static_cast<char>(Tables::SingleIndex(variant, 0) >> 8));
    static_assert(Tables::PairIndex(0, 0) == 0x1000 && Tables::TripleIndex(0, 0, 0) == 0x8000);
    for (unsigned half = 0; half < 2; ++half) {
        const Byte* const p = q + 32 * half;
        const unsigned shift = 32 * half;
        const __m256i m2 = ByteMask(static_cast<std::uint32_t>(twoOrMore >> shift));
        const __m256i m3 = ByteMask(static_cast<std::uint32_t>(threeOrMore >> shift));
        const __m256i m4 = ByteMask(static_cast<std::uint32_t>(fourOrMore >> shift));
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i a0 = _mm256_and_si256(x0, low5);
        const __m256i a1 =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1)), low5);
        const __m256i a2 =
            _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 2)), low5);
        // Low byte: the byte itself, or the last letter and the low three bits of the one
        // before. The 16-bit shifts move no set bit across a byte that the masks keep.
        const __m256i pairLow = _mm256_or_si256(
            a0,
            _mm256_and_si256(_mm256_slli_epi16(a1, 5), _mm256_set1_epi8(static_cast<char>(0xE0))));
        __m256i low = _mm256_blendv_epi8(x0, pairLow, m2);
        // High byte: the variant, or 0x10 and the top two bits of the letter before the last,
        // or 0x80, the first letter's five bits and those two.
        const __m256i top = _mm256_and_si256(_mm256_srli_epi16(a1, 3), _mm256_set1_epi8(3));
        const __m256i pairHigh = _mm256_or_si256(top, _mm256_set1_epi8(0x10));
        const __m256i tripleHigh = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(a2, 2), top),
                                                   _mm256_set1_epi8(static_cast<char>(0x80)));
        __m256i high = _mm256_blendv_epi8(single, _mm256_blendv_epi8(pairHigh, tripleHigh, m3), m2);
        low = _mm256_or_si256(low, m4);
        high = _mm256_or_si256(high, m4);
        // Low and high side by side: bytes 0-7 and 16-23, and 8-15 and 24-31.
        const __m256i first = _mm256_unpacklo_epi8(low, high);
        const __m256i second = _mm256_unpackhi_epi8(low, high);
        const auto bits = [ends, shift](unsigned at) {
            return static_cast<unsigned>(ends >> (shift + at)) & 0xFF;
        };
        list = Pack(_mm256_castsi256_si128(first), bits(0), list);
        list = Pack(_mm256_castsi256_si128(second), bits(8), list);
        list = Pack(_mm256_extracti128_si256(first, 1), bits(16), list);
        list = Pack(_mm256_extracti128_si256(second, 1), bits(24), list);
    }
}

// The masks, the ends and the index of every unit of a block in one call.
__attribute__((target("avx2,popcnt"))) BlockEnds Avx2Block(const Byte* q, unsigned variant,
                                                           std::uint64_t nextLetter,
                                                           std::uint64_t nextCopy,
                                                           std::uint64_t prevEnds,
                                                           std::uint16_t* list) {
    const BlockEnds block = EndsOf(Avx2MasksOf(q, variant), nextLetter, nextCopy);
    Avx2UnitIndexes(q, block.ends, prevEnds, variant, list);
    return block;
}

struct Avx2Masks {
    static constexpr bool kUnitIndexes = true;
    static constexpr bool kAvx2Walk = true;
    // Inlined where it is called, so that the AVX2 walk compiles Avx2Block into itself.
    __attribute__((always_inline)) static BlockEnds Block(
        const Byte* q, unsigned variant, const std::uint8_t* /*flags*/, std::uint64_t nextLetter,
        std::uint64_t nextCopy, std::uint64_t prevEnds, std::uint16_t* list) {
        return Avx2Block(q, variant, nextLetter, nextCopy, prevEnds, list);
    }
};

// The bytes that end words have each a low four bits of its own (space 0x20, '(' 0x28, ')'
// 0x29, LF 0x0A, ',' 0x2C, CR 0x0D): per low four bits, the one byte with them that ends
// words, or one with other low bits that no byte can equal (twice, for the two lanes of pshufb).
struct WordEndsByLowBits {
    alignas(32) std::array<std::uint8_t, 32> bytes{};
    explicit constexpr WordEndsByLowBits(bool lf) {
        for (unsigned low = 0; low < 16; ++low) bytes[low] = static_cast<std::uint8_t>(low ^ 1);
        for (const char c : {' ', ',', '(', ')', '\r', '\n'})
            if (c != '\n' || lf)
                bytes[static_cast<std::uint8_t>(c) & 15] = static_cast<std::uint8_t>(c);
        for (unsigned low = 0; low < 16; ++low) bytes[16 + low] = bytes[low];
    }
};
constexpr WordEndsByLowBits kWordEndsByLowBits[2] = {WordEndsByLowBits(false),
                                                     WordEndsByLowBits(true)};

// Bit j set where p[j] (j below 32) ends a word in word-check mode: a space, ',', '(', ')', CR,
// and LF when lf. One lookup by the low four bits gives the byte that would end a word there;
// a byte of 0x80 or above looks up 0 (pshufb), which it never equals.
__attribute__((target("avx2"))) std::uint32_t Avx2WordEnds(const void* p, bool lf) {
    const __m256i x = _mm256_loadu_si256(static_cast<const __m256i*>(p));
    const __m256i table = _mm256_load_si256(
        reinterpret_cast<const __m256i*>(kWordEndsByLowBits[lf ? 1 : 0].bytes.data()));
    const __m256i ends = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, x), x);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(ends));
}

bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("bmi") != 0 &&
           __builtin_cpu_supports("bmi2") != 0 && __builtin_cpu_supports("popcnt") != 0;
}

// AVX-512 (F, BW, VL, VBMI, VBMI2): a block's masks and unit indexes 64 bytes at once, with k
// masks in place of the byte masks of the AVX2 code.
#define KOTOAMI_HAVE_AVX512_PATH 1
#define KOTOAMI_AVX512_TARGET \
    "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt"

// The masks of the 64 bytes at p: each ASCII byte's flags from one lookup in the first 128
// bytes of the variant's flags. The lookup reads only a byte's low seven bits, so a byte of 0x80
// and above gets no flags from it (else 0xC1 would be an 'A') and stops the walk.
__attribute__((target(KOTOAMI_AVX512_TARGET), always_inline)) inline Masks Avx512MasksOf(
    const Byte* p, unsigned variant, const std::uint8_t* flags) {
    const __m512i x = _mm512_loadu_si512(p);
    const __mmask64 upper = _mm512_movepi8_mask(x);
    const __m512i f = _mm512_maskz_permutex2var_epi8(~upper, _mm512_loadu_si512(flags), x,
                                                     _mm512_loadu_si512(flags + 64));
    Masks m;
    m.letter = _mm512_test_epi8_mask(f, _mm512_set1_epi8(kLetterFlag));
    m.vowel = _mm512_test_epi8_mask(f, _mm512_set1_epi8(kVowelFlag));
    m.stop = _mm512_test_epi8_mask(f, _mm512_set1_epi8(kStopFlag)) | upper;
    m.cr = CrIsUnit(variant) ? _mm512_test_epi8_mask(f, _mm512_set1_epi8(kCrFlag)) : 0;
    return m;
}

// The index of each unit that ends in the 64 bytes at q, as Avx2UnitIndexes finds them, written
// at list in order (64 are written): the low and the high byte of every index chosen by the
// length masks, the bytes of the units' ends gathered to the front (compress), then put
// together as 16-bit indexes.
__attribute__((target(KOTOAMI_AVX512_TARGET), always_inline)) inline void Avx512UnitIndexes(
    const Byte* q, std::uint64_t ends, std::uint64_t prevEnds, unsigned variant,
    std::uint16_t* list) {
    const auto [twoOrMore, threeOrMore, fourOrMore] = UnitLengths(ends, prevEnds);
    const __m512i x0 = _mm512_loadu_si512(q);
    const __m512i x1 = _mm512_loadu_si512(q - 1);
    const __m512i x2 = _mm512_loadu_si512(q - 2);
    const __m512i all = _mm512_set1_epi8(static_cast<char>(0xFF));
    // Low byte: the byte itself, or the last letter's five bits and the low three bits of the
    // one before (bitwise: the mask 31 chooses between x0 and x1 moved up by five).
    const __m512i pairLow =
        _mm512_ternarylogic_epi32(_mm512_set1_epi8(31), x0, _mm512_slli_epi16(x1, 5), 0xCA);
    __m512i low = _mm512_mask_mov_epi8(x0, twoOrMore, pairLow);
    low = _mm512_mask_mov_epi8(low, fourOrMore, all);
    // High byte: the variant, or 0x10 and bits 3-4 of the letter before the last, or 0x80, the
    // first letter's five bits and those two. The 16-bit shifts move no kept bit across bytes.
    static_assert(Tables::PairIndex(0, 0) == 0x1000 && Tables::TripleIndex(0, 0, 0) == 0x8000);
    const __m512i top = _mm512_and_si512(_mm512_srli_epi16(x1, 3), _mm512_set1_epi8(3));
    const __m512i pairHigh = _mm512_or_si512(top, _mm512_set1_epi8(0x10));
    const __m512i tripleHigh = _mm512_ternarylogic_epi32(
        _mm512_slli_epi16(x2, 2), _mm512_set1_epi8(0x7C),
        _mm512_or_si512(top, _mm512_set1_epi8(static_cast<char>(0x80))), 0xEA);
    __m512i high = _mm512_mask_mov_epi8(
        _mm512_set1_epi8(static_cast<char>(Tables::SingleIndex(variant, 0) >> 8)), twoOrMore,
        pairHigh);
    high = _mm512_mask_mov_epi8(high, threeOrMore, tripleHigh);
    high = _mm512_mask_mov_epi8(high, fourOrMore, all);
    const __m512i lowUnits = _mm512_maskz_compress_epi8(ends, low);
    const __m512i highUnits = _mm512_maskz_compress_epi8(ends, high);
    // Byte 2j of the indexes is low byte j, byte 2j + 1 high byte j (64 + j of the pair).
    alignas(64) static constexpr std::array<std::uint8_t, 128> kInterleave = [] {
        std::array<std::uint8_t, 128> order{};
        for (unsigned j = 0; j < 64; ++j) {
            order[2 * j] = static_cast<std::uint8_t>(j);
            order[2 * j + 1] = static_cast<std::uint8_t>(64 + j);
        }
        return order;
    }();
    _mm512_storeu_si512(
        list, _mm512_permutex2var_epi8(lowUnits, _mm512_load_si512(kInterleave.data()), highUnits));
    _mm512_storeu_si512(
        list + 32,
        _mm512_permutex2var_epi8(lowUnits, _mm512_load_si512(kInterleave.data() + 64), highUnits));
}

// The masks, the ends and the index of every unit of a block in one call.
__attribute__((target(KOTOAMI_AVX512_TARGET))) BlockEnds Avx512Block(
    const Byte* q, unsigned variant, const std::uint8_t* flags, std::uint64_t nextLetter,
    std::uint64_t nextCopy, std::uint64_t prevEnds, std::uint16_t* list) {
    const BlockEnds block = EndsOf(Avx512MasksOf(q, variant, flags), nextLetter, nextCopy);
    Avx512UnitIndexes(q, block.ends, prevEnds, variant, list);
    return block;
}

struct Avx512Masks {
    static constexpr bool kUnitIndexes = true;
    static constexpr bool kAvx2Walk = true;
    __attribute__((always_inline)) static BlockEnds Block(
        const Byte* q, unsigned variant, const std::uint8_t* flags, std::uint64_t nextLetter,
        std::uint64_t nextCopy, std::uint64_t prevEnds, std::uint16_t* list) {
        return Avx512Block(q, variant, flags, nextLetter, nextCopy, prevEnds, list);
    }
};

bool CpuHasAvx512() {
    __builtin_cpu_init();
    return CpuHasAvx2() && __builtin_cpu_supports("avx512f") != 0 &&
           __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
           __builtin_cpu_supports("avx512vbmi") != 0 && __builtin_cpu_supports("avx512vbmi2") != 0;
}
#else
bool CpuHasAvx2() { return false; }
bool CpuHasAvx512() { return false; }
#endif

#if defined(__wasm_simd128__)
#define KOTOAMI_HAVE_WASM_SIMD_PATH 1

// WebAssembly SIMD (a build for it, -msimd128): the masks from comparisons on 16 bytes at a
// time, for the variant's rules, as Avx2MasksOf finds them.
inline Masks WasmSimdMasksOf(const Byte* p, unsigned variant) {
    const bool stopped = (variant & kStopped) != 0;
    const bool wordCheck = (variant & kWordCheck) != 0;
    const bool wordEndsStop = wordCheck && (variant & kWordEndSteps) == 0;
    const bool lf = (variant & kLfEndsWord) != 0;
    const bool crIsUnit = CrIsUnit(variant);
    const char first = stopped ? 'A' : 'a';
    const v128_t fold = wasm_i8x16_splat(stopped ? 0 : 0x20);
    const v128_t shift = wasm_i8x16_splat(static_cast<std::int8_t>(0x80 - first));
    const v128_t letterLimit = wasm_i8x16_splat(-128 + 26);
    Masks m{0, 0, 0, 0};
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const v128_t x = wasm_v128_load(p + 16 * quarter);
        const auto eq = [&x](char c) { return wasm_i8x16_eq(x, wasm_i8x16_splat(c)); };
        // Letters folded to small ones unless upper-casing has stopped, then shifted so that
        // 26 letters are the 26 smallest signed bytes.
        const v128_t folded = wasm_v128_or(x, fold);
        const v128_t letter = wasm_i8x16_lt(wasm_i8x16_add(folded, shift), letterLimit);
        const auto is = [&folded, first](char upper) {
            return wasm_i8x16_eq(folded, wasm_i8x16_splat(static_cast<char>(first + upper - 'A')));
        };
        const v128_t vowel = wasm_v128_or(
            wasm_v128_or(wasm_v128_or(is('A'), is('I')), wasm_v128_or(is('U'), is('E'))), is('O'));
        v128_t stop = wasm_v128_or(eq(0), wasm_i8x16_lt(x, wasm_i8x16_splat(0)));
        const v128_t cr = eq('\r');
        if (wordCheck && !crIsUnit) stop = wasm_v128_or(stop, cr);
        if (wordEndsStop) {
            stop = wasm_v128_or(
                stop, wasm_v128_or(wasm_v128_or(eq(' '), eq(',')), wasm_v128_or(eq('('), eq(')'))));
            if (lf) stop = wasm_v128_or(stop, eq('\n'));
        }
        const unsigned at = 16 * quarter;
        m.letter |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(letter)) << at;
        m.vowel |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(vowel)) << at;
        m.stop |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(stop)) << at;
        if (crIsUnit) m.cr |= static_cast<std::uint64_t>(wasm_i8x16_bitmask(cr)) << at;
    }
    return m;
}

// The index of each unit that ends in the 64 bytes at q, written at list in order, as
// Avx2UnitIndexes finds them: 16 lanes of bytes at a time, the low and the high byte of each
// index apart, packed eight indexes at a time (a swizzle gives 0 for an index beyond 15).
inline void WasmSimdUnitIndexes(const Byte* q, std::uint64_t ends, std::uint64_t prevEnds,
                                unsigned variant, std::uint16_t* list) {
    const auto [twoOrMore, threeOrMore, fourOrMore] = UnitLengths(ends, prevEnds);
    const v128_t low5 = wasm_i8x16_splat(31);
    const v128_t single =
        wasm_i8x16_splat(static_cast<std::int8_t>(Tables::SingleIndex(variant, 0) >> 8));
    // 16 lanes of bytes, all ones where the bit of bits is set.
    const v128_t laneBits =
        wasm_u8x16_make(1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128);
    const auto byteMask = [&laneBits](std::uint64_t bits) {
        const v128_t v =
            wasm_i8x16_swizzle(wasm_i16x8_splat(static_cast<std::int16_t>(bits)),
                               wasm_u8x16_make(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
        return wasm_i8x16_eq(wasm_v128_and(v, laneBits), laneBits);
    };
    const auto pack = [&list](v128_t v, unsigned bits) {
        const v128_t order = wasm_v128_load(kPackOrders[bits].data());
        wasm_v128_store(list, wasm_i8x16_swizzle(v, order));
        list += std::popcount(bits);
    };
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const Byte* const p = q + 16 * quarter;
        const unsigned shift = 16 * quarter;
        const v128_t m2 = byteMask(twoOrMore >> shift);
        const v128_t m3 = byteMask(threeOrMore >> shift);
        const v128_t m4 = byteMask(fourOrMore >> shift);
        const v128_t x0 = wasm_v128_load(p);
        const v128_t a0 = wasm_v128_and(x0, low5);
        const v128_t a1 = wasm_v128_and(wasm_v128_load(p - 1), low5);
        const v128_t a2 = wasm_v128_and(wasm_v128_load(p - 2), low5);
        // Low byte: the byte itself, or the last letter and the low three bits of the one
        // before; high byte: the variant, or 0x10 and the top two bits of the letter before the
        // last, or 0x80, the first letter's five bits and those two.
        const v128_t pairLow = wasm_v128_or(a0, wasm_i8x16_shl(a1, 5));
        v128_t low = wasm_v128_bitselect(pairLow, x0, m2);
        const v128_t top = wasm_u8x16_shr(a1, 3);
        const v128_t pairHigh = wasm_v128_or(top, wasm_i8x16_splat(0x10));
        const v128_t tripleHigh = wasm_v128_or(wasm_v128_or(wasm_i8x16_shl(a2, 2), top),
                                               wasm_i8x16_splat(static_cast<std::int8_t>(0x80)));
        v128_t high =
            wasm_v128_bitselect(wasm_v128_bitselect(tripleHigh, pairHigh, m3), single, m2);
        low = wasm_v128_or(low, m4);
        high = wasm_v128_or(high, m4);
        const unsigned bits = static_cast<unsigned>(ends >> shift);
        pack(wasm_i8x16_shuffle(low, high, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23),
             bits & 0xFF);
        pack(wasm_i8x16_shuffle(low, high, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15,
                                31),
             bits >> 8 & 0xFF);
    }
}

struct WasmSimdMasks {
    static constexpr bool kUnitIndexes = true;
    [[maybe_unused]] static constexpr bool kAvx2Walk = false;  // read only in x86-64 builds
    static BlockEnds Block(const Byte* q, unsigned variant, const std::uint8_t* /*flags*/,
                           std::uint64_t nextLetter, std::uint64_t nextCopy, std::uint64_t prevEnds,
                           std::uint16_t* list) {
        const BlockEnds block = EndsOf(WasmSimdMasksOf(q, variant), nextLetter, nextCopy);
        WasmSimdUnitIndexes(q, block.ends, prevEnds, variant, list);
        return block;
    }
};
#endif

ConvertPath& SelectedPath() {
    static ConvertPath path = DefaultConvertPath();
    return path;
}

// The position of the set bit of x that has r set bits below it (r below their count).
std::size_t SelectBit(std::uint64_t x, unsigned r) {
    std::size_t at = 0;
    // Halving, without branches: which half holds the bit is as good as random.
    const auto step = [&](unsigned width) {
        const std::uint64_t low = x & ((std::uint64_t{1} << width) - 1);
        const auto below = static_cast<unsigned>(std::popcount(low));
        const bool high = r >= below;
        r -= high ? below : 0;
        x = high ? x >> width : low;
        at += high ? width : 0;
    };
    step(32);
    step(16);
    step(8);
    step(4);
    step(2);
    step(1);
    return at;
}

#ifdef KOTOAMI_HAVE_AVX2_PATH
__attribute__((target("bmi,bmi2"))) std::size_t SelectBitBmi2(std::uint64_t x, unsigned r) {
    return static_cast<std::size_t>(_tzcnt_u64(_pdep_u64(std::uint64_t{1} << r, x)));
}
#endif

// Returns value, which the compiler then has to keep in a register: given a 64-bit constant, it
// may build it again as an immediate inside a loop.
template <class T>
T InRegister(T value) {
#if defined(__x86_64__)
    __asm__("" : "+r"(value));
#endif
    return value;
}

bool IsTrailByte(Byte c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The bytes that end a word: the five delimiters, and LF under the lone-LF rule.
struct WordEnds {
    std::array<bool, 256> ends{};
    explicit WordEnds(bool lf) {
        for (const Byte c : {' ', ',', '(', ')', '\r'}) ends[c] = true;
        ends['\n'] = lf;
    }
};

// The walk of IsFullyConverted over the bytes of a converted word, one byte at a time.
struct FullyConvertedWalk {
    bool skipNext = false;
    bool failed = false;
    void Feed(Byte c) {
        if (skipNext)
            skipNext = false;
        else if (c == 0x82)
            skipNext = true;
        else if (c >= 'A' && c <= 'Z')
            failed = true;
    }
};

// Where a walk stopped: at in[end]. In word-check mode, in the word that began at
// in[wordStart], whose result begins at wordOut; left when a letter stays in that result (in
// whole-text mode: in anything the walk wrote).
struct WalkState {
    std::size_t end;
    std::size_t wordStart;
    char* wordOut;
    bool left;
};

// kUtf8: the text is ASCII and the result is written in UTF-8 (else both are code page 932).
// Only the units' results differ: every other byte of an ASCII text is copied as it is.
// kRanges: the unconverted ranges are noted in ranges, as offsets from in and out (the
// bookkeeping lives in the rare paths of the walk and exists only in this instantiation).
template <bool kUtf8, bool kRanges>
class Converter {
public:
    // The result is written at out; ranges are noted as offsets from inBase and outBase (where
    // the call began), those before ranges[firstRange] being a caller's.
    Converter(const Byte* inBase, const char* outBase, char* out,
              std::vector<UnconvertedRange>* ranges, std::size_t firstRange)
        : m_tables(GetTables()),
          m_path(SelectedPath()),
          m_out(out),
          m_inBase(inBase),
          m_outBase(outBase),
          m_ranges(ranges),
          m_firstRange(firstRange) {}

    char* Out() const { return m_out; }
    void Put(char byte) { *m_out++ = byte; }

    // Whole-text mode over a text without the 0-byte split.
    void WholeText(const Byte* in, std::size_t n, bool& upperStopped) {
        static const WordEnds none(false);
        char* o = m_out;
        bool leftover = false;
        std::size_t i = 0;
        while (i < n) {
            i = Ascii<kRanges>(in, i, n, upperStopped ? kStopped : 0u, o, leftover);
            if (i < n) i = Other(in, i, n, none.ends.data(), o, upperStopped);
        }
        m_out = o;
    }

    // Word-check mode over a text without the 0-byte split.
    void Words(const Byte* in, std::size_t n, const WordEnds& wordEnds, bool lfEndsWord) {
        const bool* ends = wordEnds.ends.data();
        const unsigned variant = kWordCheck | (lfEndsWord ? kLfEndsWord : 0u);
        char* o = m_out;
        std::size_t i = 0;
        for (;;) {
            [[maybe_unused]] const std::size_t walkFrom = i;
            // Words of ASCII bytes, one after another, up to a CR, a 0 byte, a byte of 0x80 or
            // above or the end.
            const WalkState word = Walk<true, kRanges>(in, i, n, variant | kWordEndSteps, o);
            i = word.end;
            const std::size_t wordStart = word.wordStart;
            char* const wordOut = word.wordOut;
            bool upperStopped = false;
            FullyConvertedWalk walk;
            walk.failed = word.left;
            // The literal converter upper-cases and searches each word as a string of its own,
            // which ends at the first byte that ends words.
            while (i < n && !ends[in[i]]) {
                char* const charOut = o;
                i = Other(in, i, n, ends, o, upperStopped);
                for (const char* p = charOut; p < o; ++p) walk.Feed(static_cast<Byte>(*p));
                const unsigned v = variant | (upperStopped ? kStopped : 0u);
                if (!walk.skipNext) {
                    // The result is hiragana pairs, letters and ASCII bytes that are no capital,
                    // so the walk stays in step.
                    i = Ascii<false>(in, i, n, v, o, walk.failed);
                } else {
                    char* const runOut = o;
                    bool leftover = false;
                    i = Ascii<false>(in, i, n, v, o, leftover);
                    for (const char* p = runOut; p < o; ++p) walk.Feed(static_cast<Byte>(*p));
                }
            }
            if (walk.failed) {
                // Unconverted ranges: a word kept as typed that the walk of ASCII words did not
                // finish (it goes on past a byte of 0x80 or above, or ends at a CR, a 0 byte or
                // the end) is noted here when it holds an ASCII letter.
                if constexpr (kRanges) {
                    const std::size_t skip = AfterCr(in, walkFrom, wordStart);
                    if (HoldsAsciiLetter(in + wordStart + skip, i - wordStart - skip))
                        NoteRange(in + wordStart + skip, in + i, wordOut + skip,
                                  wordOut + (i - wordStart));
                }
                std::memcpy(wordOut, in + wordStart, i - wordStart);
                o = wordOut + (i - wordStart);
            }
            if (i >= n) break;
            const Byte delimiter = in[i++];
            *o++ = static_cast<char>(delimiter);
            // The character after a CR is copied as typed and belongs to no word; a
            // double-byte character is copied whole.
            if (delimiter == '\r' && i < n) {
                const Byte next = in[i++];
                if constexpr (kUtf8) RequireAscii(next);
                *o++ = static_cast<char>(next);
                if (IsCp932LeadByte(next) && i < n && IsTrailByte(in[i]))
                    *o++ = static_cast<char>(in[i++]);
            }
        }
        m_out = o;
    }

private:
    // The ASCII bytes from in[i] on, up to n or the first byte that stops the variant's walk;
    // the result is written at out. Returns the index of that byte; leftover is set when a
    // letter stays in the result. kLeftovers: whole-text mode's leftover letters are noted.
    template <bool kLeftovers>
    std::size_t Ascii(const Byte* in, std::size_t i, std::size_t n, unsigned variant, char*& out,
                      bool& leftover) const {
        const WalkState s = Walk<false, kLeftovers>(in, i, n, variant, out);
        leftover |= s.left;
        return s.end;
    }

    template <bool kWords, bool kNote>
    WalkState Walk(const Byte* in, std::size_t i, std::size_t n, unsigned variant,
                   char*& out) const {
#ifdef KOTOAMI_HAVE_AVX2_PATH
        if (m_path == ConvertPath::Avx512) return WalkAvx512<kWords, kNote>(in, i, n, variant, out);
        if (m_path == ConvertPath::Avx2) return WalkAvx2<kWords, kNote>(in, i, n, variant, out);
#endif
#ifdef KOTOAMI_HAVE_WASM_SIMD_PATH
        if (m_path == ConvertPath::WasmSimd)
            return WalkUnits<kWords, kNote, WasmSimdMasks>(in, i, n, variant, out);
#endif
        return WalkUnits<kWords, kNote, ScalarMasks>(in, i, n, variant, out);
    }

#ifdef KOTOAMI_HAVE_AVX2_PATH
    // The walk compiled for CPUs with AVX2 (and BMI1, BMI2 and POPCNT, which they all have),
    // with what it calls compiled into it: so is the work per block, whose constants then stay
    // in registers from one block to the next.
    template <bool kWords, bool kNote>
    __attribute__((target("avx2,bmi,bmi2,popcnt"), flatten)) WalkState WalkAvx2(
        const Byte* in, std::size_t i, std::size_t n, unsigned variant, char*& out) const {
        return WalkUnits<kWords, kNote, Avx2Masks>(in, i, n, variant, out);
    }

    // The same for CPUs with AVX-512, the work per block done with 64-byte vectors.
    template <bool kWords, bool kNote>
    __attribute__((target(KOTOAMI_AVX512_TARGET), flatten)) WalkState WalkAvx512(
        const Byte* in, std::size_t i, std::size_t n, unsigned variant, char*& out) const {
        return WalkUnits<kWords, kNote, Avx512Masks>(in, i, n, variant, out);
    }
#endif

    // The walk over units (see the top of this file). kWords: word-check mode, whose word ends
    // are units flagged kEndsWord; a word that keeps a letter is copied as typed at its end.
    // kNote: the unconverted ranges are noted (words kept as typed, or in whole-text mode the
    // letters no key takes), only ever on the rare paths.
    template <bool kWords, bool kNote, class MaskSource>
    __attribute__((always_inline)) WalkState WalkUnits(const Byte* in, std::size_t i, std::size_t n,
                                                       unsigned variant, char*& out) const {
        // The units of up to kBatch blocks are listed first (their entries' indexes, in order),
        // then written one after another: with vector code the indexes of a block come 64 at a
        // time, from the bytes at and before each unit end, and are packed into the list; else
        // each unit's index comes from its bytes as it is written, a block at a time.
        constexpr bool kIndexes = MaskSource::kUnitIndexes;
        // Without vector indexes one block at a time, each unit's index found as it is written.
        constexpr unsigned kBatch = kIndexes ? 4 : 1;
        const std::uint8_t* const flags = m_tables.ByteFlags(variant);
        const Entry* const units = m_tables.Units();
        const Tables::Utf8Entry* const utf8Units = m_tables.Utf8Units();
        [[maybe_unused]] const Tables::PartsByLength& parts = m_tables.Parts(variant);
        // A unit's flags as put gives them: where an entry holds them.
        constexpr unsigned kShift = kUtf8 ? 0 : kFlagsShift;
        // Units that need a look: a long syllable; in word-check mode, and where leftover
        // letters are noted, a unit that leaves a letter; with vector indexes, the end of the
        // list. Any other unit is written and passed.
        constexpr Entry kRare =
            Entry{(kWords || kNote ? (kLong | kLeftover) : kLong) | (kIndexes ? kListEnd : 0)}
            << kShift;
        const Entry rare = InRegister(kRare);
        char* o = out;
        const std::size_t first = i;
        char* const outStart = o;
        [[maybe_unused]] std::size_t s = i;  // where the current unit starts
        std::size_t stopAt = n;
        // Whole-text mode: every unit's flags ORed, and whether a long syllable left a letter.
        // Word-check mode: left, the word under way keeps a letter, and once it is known to,
        // where it begins in the text and in the result.
        [[maybe_unused]] Entry seen = 0;
        bool left = false;
        [[maybe_unused]] std::size_t wordStart = first;
        [[maybe_unused]] char* wordOut = o;
        // What lies before the walk ends units.
        [[maybe_unused]] std::uint64_t prevEnds = ~std::uint64_t{0};
        // Packing writes eight indexes at a time (AVX-512: 64 from a block's first unit on).
        alignas(32) std::uint16_t list[kBatch * 64 + 8];
        struct Listed {
            std::size_t base;    // the block's first byte
            std::uint64_t ends;  // where its units end
            std::size_t from;    // its first unit in the list
        };
        Listed blocks[kBatch + 1];
        for (std::size_t base = i; base < n;) {
            std::size_t count = 0;
            unsigned listed = 0;
            bool stopped = false;
            do {
                std::uint64_t nextLetter = 0;
                std::uint64_t nextCopy = 0;  // the byte after the block is ASCII and no letter
                // The block's bytes, with the two before it for the indexes.
                const Byte* q = in + base;
                Byte padded[2 + 64];
                if (n - base > 64 && (!kIndexes || base >= 2)) {
                    const std::uint8_t next = flags[in[base + 64]];
                    nextLetter = (next & kLetterFlag) != 0 ? 1 : 0;
                    nextCopy = next == 0 ? 1 : 0;
                } else {
                    // At the start or the end of the text: a copy, after the end 0 bytes, which
                    // stop the walk.
                    std::memset(padded, 0, sizeof padded);
                    const std::size_t before = std::min<std::size_t>(base, 2);
                    const std::size_t bytes = std::min<std::size_t>(n - base, 64);
                    std::memcpy(padded + 2 - before, in + base - before, before + bytes);
                    if (n - base > 64) {
                        const std::uint8_t next = flags[in[base + 64]];
                        nextLetter = (next & kLetterFlag) != 0 ? 1 : 0;
                        nextCopy = next == 0 ? 1 : 0;
                    }
                    q = padded + 2;
                }
                BlockEnds block;
                if constexpr (kIndexes) {
                    block = MaskSource::Block(q, variant, flags, nextLetter, nextCopy, prevEnds,
                                              list + count);
                } else {
                    block = EndsOf(MaskSource::Get(q, variant, flags), nextLetter, nextCopy);
                }
                blocks[listed++] = {base, block.ends, count};
                count += static_cast<std::size_t>(std::popcount(block.ends));
                prevEnds = block.ends;
                if (block.stop < 64) {
                    stopAt = base + static_cast<std::size_t>(block.stop);
                    stopped = true;
                }
                base += 64;
            } while (!stopped && listed < kBatch && base < n);
            blocks[listed] = {base, 0, count};
            for (unsigned j = listed + 1; j <= kBatch; ++j) blocks[j].from = SIZE_MAX;
            if constexpr (kIndexes) list[count] = Tables::kListEndIndex;
            // Without vector indexes: where the unit put last ends.
            [[maybe_unused]] std::size_t lastEnd = 0;
            // Where the unit at list[k], the one put last, ends in the text (for the rare paths).
            const auto endOf = [&](std::size_t k) {
                if constexpr (!kIndexes) return lastEnd;
                // Which block: without a branch, whose way would be as good as random (the
                // blocks after the last one listed start after every unit).
                unsigned b = 0;
                for (unsigned j = 1; j <= kBatch; ++j) b += blocks[j].from <= k ? 1 : 0;
                const auto r = static_cast<unsigned>(k - blocks[b].from);
#ifdef KOTOAMI_HAVE_AVX2_PATH
                if constexpr (MaskSource::kAvx2Walk)
                    return blocks[b].base + SelectBitBmi2(blocks[b].ends, r);
#endif
                return blocks[b].base + SelectBit(blocks[b].ends, r);
            };
            std::size_t index = 0;  // the entry of the unit put last
            [[maybe_unused]] std::uint64_t unlisted = blocks[0].ends;  // kBatch 1: ends to come
            // Writes the result of the unit at list[k] (without vector indexes: the next unit of
            // the block, whose index comes from its bytes); returns its flags (at kShift).
            const auto put = [&]([[maybe_unused]] std::size_t k) -> Entry {
                if constexpr (kIndexes) {
                    index = list[k];
                } else {
                    const std::size_t e =
                        blocks[0].base + static_cast<std::size_t>(std::countr_zero(unlisted));
                    unlisted &= unlisted - 1;
                    lastEnd = e;
                    const std::size_t length = std::min<std::size_t>(e - s + 1, 4);
                    const Tables::IndexParts* const part = parts[length & 3].data();
                    index = length > 3 ? Tables::kLongIndex
                                       : std::size_t{part[in[s]].first} +
                                             part[in[s + (length >> 1)]].middle + part[in[e]].last;
                    s = e + 1;
                }
                if constexpr (kUtf8) {
                    const Tables::Utf8Entry& u = utf8Units[index];
                    std::memcpy(o, &u, sizeof u);
                    o += u.length;
                    return u.flags;
                } else {
                    const Entry entry = units[index];
                    std::memcpy(o, &entry, sizeof entry);
                    // The length loaded on its own (the entry's top byte, little-endian): one
                    // load that runs beside the entry's rather than a copy of it and a shift.
                    Byte length;
                    std::memcpy(&length, reinterpret_cast<const Byte*>(units + index) + 7, 1);
                    o += length;
                    return entry;
                }
            };
            // A syllable of four letters or more ends at in[e] (its entry wrote nothing): its
            // letters go through the table pass, behind a cache. Returns whether a letter stays.
            const auto putLong = [&](std::size_t e) -> bool {
                const std::uint8_t* const cls = m_tables.Classes(variant);
                std::size_t start = e;
                while (start > first && IsConsonantClass(cls[in[start - 1]])) --start;
                char* const unitOut = o;
                LongSyllable syllable;
                if constexpr (kUtf8) {
                    thread_local std::string cp932;
                    cp932.resize(2 * (e + 1 - start) + kSlack);
                    syllable = Long(in, start, n, cls, cp932.data());
                    o = PutCp932ResultAsUtf8(
                        std::string_view(cp932.data(),
                                         static_cast<std::size_t>(syllable.out - cp932.data())),
                        o);
                } else {
                    syllable = Long(in, start, n, cls, o);
                    o = syllable.out;
                }
                // Unconverted ranges: the letters of a long syllable that no key takes.
                if constexpr (kNote && !kWords)
                    if (syllable.leftover != 0)
                        NoteLeftovers(in, start, LongEnd(in, start, n, cls), cls, unitOut);
                return syllable.leftover != 0;
            };
            // Word-check mode: the word under way, which keeps a letter, ends at in[e]: it is
            // copied as typed over its result.
            [[maybe_unused]] const auto keepAsTyped = [&](std::size_t e) {
                const std::size_t typed = e + 1 - wordStart;
                // Unconverted ranges: the word, without the byte that ends it (ASCII only, and
                // a letter stays in its result: it holds a letter).
                if constexpr (kNote) {
                    const std::size_t skip = AfterCr(in, first, wordStart);
                    NoteRange(in + wordStart + skip, in + e, wordOut + skip, wordOut + (typed - 1));
                }
                // A short word in one fixed-size copy rather than a call. The room allows it:
                // it holds the longest result the text could give and kSlack bytes more, so the
                // kSlack bytes after the word's end lie in it, and so do the 32 from its start
                // once the word is longer than 32 - kSlack.
                static_assert(kSlack >= 16);
                const Byte* const from = in + wordStart;
                if (typed <= 16 && n - wordStart >= 16) {
                    std::memcpy(wordOut, from, 16);
                } else if (typed <= 32 && n - wordStart >= 32) {
                    std::memcpy(wordOut, from, 32);
                } else {
                    std::memcpy(wordOut, from, typed);
                }
                o = wordOut + typed;
                left = false;
            };
            std::size_t k = 0;
            for (;;) {
                if constexpr (kWords) {
                    if (left) {
                        // The word under way keeps a letter: its units are written up to the
                        // byte that ends it, and there it is copied as typed over its result.
                        if (k == count) break;
                        const Entry got = put(k);
                        if ((got & Entry{kLong} << kShift) != 0) putLong(endOf(k));
                        if ((got & Entry{kEndsWord} << kShift) != 0) keepAsTyped(endOf(k));
                        ++k;
                        continue;
                    }
                }
                // The units that need no look, one after another.
                Entry got = 0;
                for (; kIndexes || k < count; ++k) {
                    got = put(k);
                    if constexpr (!kWords) seen |= got;
                    if ((got & rare) != 0) break;
                }
                if (k == count) break;
                const std::size_t e = endOf(k);
                ++k;
                // Where the unit's result begins: a long syllable's entry wrote nothing.
                const std::size_t length =
                    kUtf8 ? utf8Units[index].length : static_cast<std::size_t>(got >> kLengthShift);
                char* const unitOut = o - length;
                bool leftover;
                if ((got & Entry{kLong} << kShift) != 0) {
                    leftover = putLong(e);
                } else {
                    leftover = true;
                    if constexpr (kNote && !kWords) {
                        // Unconverted ranges: the letters of a syllable that no key takes, and
                        // where each lands in its result, as the table holds them.
                        const Tables::Leftovers& l = m_tables.LeftoversOf(index);
                        const Byte* const unit = in + e + 1 - Tables::UnitLetters(index);
                        for (std::size_t p = 0; p < 3; ++p) {
                            if ((l.letters >> p & 1) == 0) continue;
                            const std::size_t offset = kUtf8 ? l.utf8[p] : l.cp932[p];
                            NoteRange(unit + p, unit + p + 1, unitOut + offset,
                                      unitOut + offset + 1);
                        }
                    }
                }
                if constexpr (kWords) {
                    if (leftover) {
                        // The word stays as typed: where it starts in the text and in the result
                        // is found by looking back, here only.
                        left = true;
#ifdef KOTOAMI_HAVE_AVX2_PATH
                        // The AVX2 walk looks back here itself, so that the look is compiled
                        // into it rather than called.
                        if constexpr (MaskSource::kAvx2Walk) {
                            const bool lf = (variant & kLfEndsWord) != 0;
                            const std::uint32_t before =
                                e - first >= 32 ? Avx2WordEnds(in + e - 32, lf) : 0;
                            wordStart = before != 0
                                            ? e - static_cast<std::size_t>(std::countl_zero(before))
                                            : WordStart(in, first, e, variant);
                            const std::uint32_t outBefore =
                                unitOut - outStart >= 32 ? Avx2WordEnds(unitOut - 32, lf) : 0;
                            wordOut = outBefore != 0 ? unitOut - std::countl_zero(outBefore)
                                                     : WordOut(outStart, unitOut, variant);
                        } else {
                            wordStart = WordStart(in, first, e, variant);
                            wordOut = WordOut(outStart, unitOut, variant);
                        }
#else
                        wordStart = WordStart(in, first, e, variant);
                        wordOut = WordOut(outStart, unitOut, variant);
#endif
#ifdef KOTOAMI_HAVE_AVX2_PATH
                        // When the byte that ends the word is among the 32 after this unit and
                        // the bytes listed, the word is copied at once and its units up to that
                        // byte are passed unwritten.
                        if constexpr (MaskSource::kAvx2Walk) {
                            if (n - e > 32) {
                                const std::uint32_t ends =
                                    Avx2WordEnds(in + e + 1, (variant & kLfEndsWord) != 0);
                                const std::size_t end =
                                    e + 1 + static_cast<std::size_t>(std::countr_zero(ends));
                                if (ends != 0 && end < std::min(stopAt, blocks[listed].base)) {
                                    keepAsTyped(end);
                                    const Listed& b = blocks[(end - blocks[0].base) / 64];
                                    const std::uint64_t through =
                                        (std::uint64_t{2} << (end - b.base)) - 1;
                                    k = b.from +
                                        static_cast<std::size_t>(std::popcount(b.ends & through));
                                }
                            }
                        }
#endif
                    }
                } else {
                    left = left || leftover;
                }
            }
            if (stopped) break;
        }
        out = o;
        if constexpr (kWords) {
            if (left) return {stopAt, wordStart, wordOut, true};
            return {stopAt, WordStart(in, first, stopAt, variant), WordOut(outStart, o, variant),
                    false};
        }
        return {stopAt, first, outStart, left || ((seen >> kShift) & kLeftover) != 0};
    }

    // Whether the walk is one compiled for AVX2 (the AVX2 or the AVX-512 one), whose look for word
    // ends 32 bytes at a time may be used here too.
    bool WalksWithAvx2() const {
        return m_path == ConvertPath::Avx2 || m_path == ConvertPath::Avx512;
    }

    // The start of the word that in[end] is in: after the last byte of in[first, end) that
    // ends words, or first.
    std::size_t WordStart(const Byte* in, std::size_t first, std::size_t end,
                          unsigned variant) const {
#ifdef KOTOAMI_HAVE_AVX2_PATH
        // The 32 bytes before at once, without a branch per byte.
        if (WalksWithAvx2() && end - first >= 32) {
            const std::uint32_t ends = Avx2WordEnds(in + end - 32, (variant & kLfEndsWord) != 0);
            if (ends != 0) return end - static_cast<std::size_t>(std::countl_zero(ends));
        }
#endif
        const std::uint8_t* const cls = m_tables.Classes(variant);
        while (end > first && cls[in[end - 1]] != kWordEnd && in[end - 1] != '\r') --end;
        return end;
    }

    // The same in the result from first to end: no unit's result holds a byte that ends words,
    // and each such byte of the input is copied to the result.
    char* WordOut(char* first, char* end, unsigned variant) const {
#ifdef KOTOAMI_HAVE_AVX2_PATH
        if (WalksWithAvx2() && end - first >= 32) {
            const std::uint32_t ends = Avx2WordEnds(end - 32, (variant & kLfEndsWord) != 0);
            if (ends != 0) return end - std::countl_zero(ends);
        }
#endif
        const std::uint8_t* const cls = m_tables.Classes(variant);
        while (end > first && cls[static_cast<Byte>(end[-1])] != kWordEnd && end[-1] != '\r') --end;
        return end;
    }

    // A syllable of three or more consonants from in[start] on, up to its vowel or the end of
    // the letters.
    struct LongSyllable {
        char* out;
        std::uint8_t leftover;
    };
    // The index after the last letter of the syllable that starts at in[start].
    static std::size_t LongEnd(const Byte* in, std::size_t start, std::size_t n,
                               const std::uint8_t* cls) {
        std::size_t end = start;
        while (end < n && IsConsonantClass(cls[in[end]])) ++end;
        if (end < n && IsVowelClass(cls[in[end]])) ++end;
        return end;
    }
    LongSyllable Long(const Byte* in, std::size_t start, std::size_t n, const std::uint8_t* cls,
                      char* o) const {
        const std::size_t end = LongEnd(in, start, n, cls);
        // A two-way cache of syllables of up to seven letters, by their letters (five bits each,
        // never 0), the one used last first. A result is at most two bytes per letter.
        struct CacheEntry {
            std::uint64_t key = 0;
            char bytes[14];
            std::uint8_t length;
            std::uint8_t leftover;
        };
        static_assert(sizeof(CacheEntry::bytes) >= 2 * 7);
        constexpr std::size_t kCachedLetters = 7;
        constexpr unsigned kCacheBits = 10;
        thread_local std::array<std::array<CacheEntry, 2>, std::size_t{1} << kCacheBits> cache{};
        char letters[kCachedLetters];
        const std::size_t count = end - start;
        if (count <= kCachedLetters) {
            std::uint64_t key = 0;
            for (std::size_t p = 0; p < count; ++p) {
                letters[p] = m_tables.LetterOfClass(cls[in[start + p]]);
                key = key << 5 | static_cast<std::uint64_t>(letters[p] - 'A' + 1);
            }
            std::array<CacheEntry, 2>& set =
                cache[(key * 0x9E3779B97F4A7C15ULL) >> (64 - kCacheBits)];
            if (set[0].key != key) {
                std::swap(set[0], set[1]);
            }
            CacheEntry& entry = set[0];
            if (entry.key != key) {
                thread_local std::string result;
                result.clear();
                entry.leftover = m_tables.ResolveLetters(std::string_view(letters, count), result);
                std::memcpy(entry.bytes, result.data(), result.size());
                entry.length = static_cast<std::uint8_t>(result.size());
                entry.key = key;
            }
            // The caller's buffer has room for two bytes per letter and kSlack more.
            std::memcpy(o, entry.bytes, sizeof entry.bytes);
            return {o + entry.length, entry.leftover};
        }
        thread_local std::string word;
        thread_local std::string result;
        word.clear();
        result.clear();
        for (std::size_t p = start; p < end; ++p) word += m_tables.LetterOfClass(cls[in[p]]);
        const bool left = m_tables.ResolveLetters(word, result);
        std::memcpy(o, result.data(), result.size());
        return {o + result.size(), static_cast<std::uint8_t>(left ? 1 : 0)};
    }

    // The unconverted range in[begin, end) -> out[outBegin, outEnd), joined to the last one
    // this call noted when it touches it.
    void NoteRange(const Byte* begin, const Byte* end, const char* outBegin,
                   const char* outEnd) const {
        const auto inB = static_cast<std::size_t>(begin - m_inBase);
        const auto inE = static_cast<std::size_t>(end - m_inBase);
        const auto outB = static_cast<std::size_t>(outBegin - m_outBase);
        const auto outE = static_cast<std::size_t>(outEnd - m_outBase);
        AppendRange(*m_ranges, m_firstRange, {inB, inE, outB, outE});
    }

    // Notes the letters of the syllable in[start, end) that no key takes; its result begins at
    // unitOut.
    void NoteLeftovers(const Byte* in, std::size_t start, std::size_t end, const std::uint8_t* cls,
                       const char* unitOut) const {
        thread_local std::string letters;
        letters.clear();
        for (std::size_t p = start; p < end; ++p) letters += m_tables.LetterOfClass(cls[in[p]]);
        m_tables.ForEachLeftover(letters, kUtf8, [&](std::size_t p, std::size_t offset) {
            NoteRange(in + start + p, in + start + p + 1, unitOut + offset, unitOut + offset + 1);
        });
    }

    // 1 when the walk's word from in[start] begins with the byte after a CR that the walk took
    // as a word end (an ASCII byte that is no letter, which the walk lets start the next word):
    // that byte belongs to no word. Else 0.
    static std::size_t AfterCr(const Byte* in, std::size_t first, std::size_t start) {
        return start > first && in[start - 1] == '\r' ? 1 : 0;
    }

    // Whether a word holds an ASCII letter, a one-byte character: a lead byte takes the byte
    // after it unless the word ends there or that byte is 0, as the word's walk does.
    static bool HoldsAsciiLetter(const Byte* word, std::size_t n) {
        for (std::size_t k = 0; k < n; ++k) {
            const Byte b = word[k];
            if (IsCp932LeadByte(b)) {
                if (k + 1 < n && word[k + 1] != 0) ++k;
            } else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
                return true;
            }
        }
        return false;
    }

    // The UTF-8 result is for ASCII texts only: every other byte of a text comes here, where
    // it is copied, before the walk gives it to Other or copies it after a CR.
    static void RequireAscii(Byte b) {
        if (b >= 0x80) throw std::invalid_argument("ConvertAsciiToUtf8: the text is not ASCII");
    }

    // One character that is no letter of the run, at in[i]. The string that the literal
    // converter upper-cases and searches ends at n or at the first byte in ends. Returns the
    // index after it.
    std::size_t Other(const Byte* in, std::size_t i, std::size_t n, const bool* ends, char*& o,
                      bool& upperStopped) const {
        const Byte b = in[i];
        if constexpr (kUtf8) RequireAscii(b);
        if (!IsCp932LeadByte(b)) {
            *o++ = static_cast<char>(b);
            if (b == 0) upperStopped = true;  // upper-casing walks only up to the first 0
            return i + 1;
        }
        if (i + 1 >= n || in[i + 1] == 0 || ends[in[i + 1]]) {
            // A lead byte before the end or a 0: a character of one byte, and no character that
            // upper-casing could map.
            upperStopped = true;
            *o++ = static_cast<char>(b);
            return i + 1;
        }
        const Byte trail = in[i + 1];
        auto code = static_cast<std::uint16_t>(b << 8 | trail);
        if (!upperStopped) {
            const std::uint16_t capital = m_tables.Upper(code);
            if (capital == 0)
                upperStopped = true;
            else
                code = capital;
        }
        o[0] = static_cast<char>(code >> 8);
        o[1] = static_cast<char>(code & 0xFF);
        o += 2;
        return i + 2;
    }

    const Tables& m_tables;
    [[maybe_unused]] ConvertPath m_path;  // the walk's, as selected when the conversion began
    char* m_out;
    // Where the call's input and result begin, and the ranges it notes (kRanges only): those
    // before m_firstRange are a caller's.
    const Byte* m_inBase;
    const char* m_outBase;
    std::vector<UnconvertedRange>* m_ranges;
    std::size_t m_firstRange;
};

template <class AnyConverter>
void ConvertPieces(const Byte* in, std::size_t n, int nWordChk, ConvertRules rules,
                   AnyConverter& converter, bool& upperStopped) {
    const WordEnds wordEnds(rules.lfEndsWord);
    auto piece = [&](const Byte* p, std::size_t len) {
        if (nWordChk == 1)
            converter.Words(p, len, wordEnds, rules.lfEndsWord);
        else
            converter.WholeText(p, len, upperStopped);
    };
    if (!rules.nulIsBoundary) {
        piece(in, n);
        return;
    }
    // Each piece between 0 bytes is a text of its own; the 0 bytes are copied through.
    std::size_t start = 0;
    for (;;) {
        const void* nul = std::memchr(in + start, 0, n - start);
        const std::size_t stop =
            nul == nullptr ? n : static_cast<std::size_t>(static_cast<const Byte*>(nul) - in);
        piece(in + start, stop - start);
        if (stop == n) return;
        converter.Put('\0');
        upperStopped = false;  // upper-casing starts afresh after the 0
        start = stop + 1;
    }
}

}  // namespace

namespace {

constexpr bool HasWasmSimd() {
#ifdef KOTOAMI_HAVE_WASM_SIMD_PATH
    return true;
#else
    return false;
#endif
}

}  // namespace

bool IsConvertPathAvailable(ConvertPath path) {
    switch (path) {
        case ConvertPath::Scalar:
            return true;
        case ConvertPath::Avx2:
            return CpuHasAvx2();
        case ConvertPath::Avx512:
            return CpuHasAvx512();
        case ConvertPath::WasmSimd:
            return HasWasmSimd();
    }
    return false;
}

ConvertPath DefaultConvertPath() {
    static const ConvertPath path = HasWasmSimd()    ? ConvertPath::WasmSimd
                                    : CpuHasAvx512() ? ConvertPath::Avx512
                                    : CpuHasAvx2()   ? ConvertPath::Avx2
                                                     : ConvertPath::Scalar;
    return path;
}

bool SelectConvertPath(ConvertPath path) {
    if (!IsConvertPathAvailable(path)) return false;
    SelectedPath() = path;
    return true;
}

ConvertPath SelectedConvertPath() { return SelectedPath(); }

namespace {

template <bool kUtf8, bool kRanges>
void ConvertWith(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
                 ConvertCarry* carry, std::vector<UnconvertedRange>* unconverted) {
    // The tables are built from code page 932's lead bytes.
    if (ProcessCodePage() != CodePageId::Cp932)
        throw std::logic_error("fast converter: the process code page is not 932");
    const std::size_t old = out.size();
    const std::size_t firstRange = unconverted != nullptr ? unconverted->size() : 0;
    const auto* bytes = reinterpret_cast<const Byte*>(in.data());
    bool upperStopped = carry != nullptr && carry->upperStopped;
    // A letter becomes at most one hiragana (two bytes, three in UTF-8) and every other byte
    // stays one byte.
    constexpr std::size_t kGrowth = kUtf8 ? 3 : 2;
    out.reserve(old + kGrowth * in.size() + kSlack);
    // The text goes in pieces cut where the converter may cut it, each written into room for
    // the longest result it could give.
    std::size_t at = old;  // where the result so far ends
    std::size_t done = 0;
    while (done < in.size()) {
        std::size_t length = in.size() - done;
        if (length > kPieceBytes) {
            const std::size_t cut = LastCutPoint(in.substr(done, kPieceBytes), nWordChk, rules);
            if (cut > 0) length = cut;
        }
        const std::size_t room = at + kGrowth * length + kSlack;
        const auto convert = [&](char* data) {
            Converter<kUtf8, kRanges> converter(bytes, data + old, data + at, unconverted,
                                                firstRange);
            ConvertPieces(bytes + done, length, nWordChk, rules, converter, upperStopped);
            at = static_cast<std::size_t>(converter.Out() - data);
        };
#ifdef __cpp_lib_string_resize_and_overwrite
        // The room is taken as it is, not cleared first. An exception must not leave the
        // operation: it is carried out and thrown again, the string ending where the pieces
        // before this one ended.
        std::exception_ptr error;
        out.resize_and_overwrite(room, [&](char* data, std::size_t) {
            try {
                convert(data);
            } catch (...) {
                error = std::current_exception();
            }
            return at;
        });
        if (error) std::rethrow_exception(error);
#else
        // The room is cleared just before the piece is written (while it is in the cache), not
        // for the whole text at once, and kept until the end: a piece clears only the room
        // beyond that of the pieces before, about as much as a piece's result, not the twice
        // or three times its length that it might need.
        if (out.size() < room) out.resize(room);
        convert(out.data());
#endif
        done += length;
    }
    out.resize(at);
    if (carry != nullptr) carry->upperStopped = upperStopped;
}

// The walk with the bookkeeping of the unconverted ranges only when they are asked for.
template <bool kUtf8>
void Convert(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
             ConvertCarry* carry, std::vector<UnconvertedRange>* unconverted) {
    if (unconverted != nullptr)
        ConvertWith<kUtf8, true>(in, nWordChk, rules, out, carry, unconverted);
    else
        ConvertWith<kUtf8, false>(in, nWordChk, rules, out, carry, nullptr);
}

}  // namespace

void ConvertBytes(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
                  ConvertCarry* carry, std::vector<UnconvertedRange>* unconverted) {
    Convert<false>(in, nWordChk, rules, out, carry, unconverted);
}

bool IsAscii(std::string_view text) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const char* p = text.data();
    const char* const end = p + text.size();
    std::uint64_t any = 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        any |= word;
    }
    for (; p < end; ++p) any |= static_cast<unsigned char>(*p);
    return (any & kHigh) == 0;
}

void ConvertAsciiToUtf8(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
                        ConvertCarry* carry, std::vector<UnconvertedRange>* unconverted) {
    // A byte of 0x80 or above throws where the walk meets it; what the call added goes again.
    const std::size_t size = out.size();
    const std::size_t ranges = unconverted != nullptr ? unconverted->size() : 0;
    try {
        Convert<true>(in, nWordChk, rules, out, carry, unconverted);
    } catch (const std::invalid_argument&) {
        out.resize(size);
        if (unconverted != nullptr) unconverted->resize(ranges);
        throw;
    }
}

void JoinUnconvertedRanges(std::vector<UnconvertedRange>& whole,
                           const std::vector<UnconvertedRange>& piece, std::size_t inOffset,
                           std::size_t outOffset) {
    for (const UnconvertedRange& r : piece) {
        const UnconvertedRange moved{r.inBegin + inOffset, r.inEnd + inOffset,
                                     r.outBegin + outOffset, r.outEnd + outOffset};
        AppendRange(whole, 0, moved);
    }
}

std::size_t LastCutPoint(std::string_view in, int nWordChk, ConvertRules rules) {
    for (std::size_t p = in.size(); p > 0; --p) {
        const auto c = static_cast<Byte>(in[p - 1]);
        const bool cut = nWordChk == 1 ? c == ' ' || c == ',' || c == '(' || c == ')' ||
                                             (rules.lfEndsWord && c == '\n') ||
                                             (rules.nulIsBoundary && c == 0)
                                       : c < 0x40;
        if (cut) return p;
    }
    return 0;
}

}  // namespace kotoami
