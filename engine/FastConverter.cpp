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
// bytes that stop the walk (with AVX2 where the CPU has it, with WebAssembly SIMD in a build
// for it, else with portable code): a unit ends at a vowel, at a byte that is no letter and at
// a letter that no letter follows. The walk takes the ends one by one (count trailing zeros,
// clear the lowest bit) and finds each unit's
// result in a table indexed directly by its letters: one for single bytes, one for two letters
// (21 x 26), one for two consonants and a vowel (21 x 21 x 5). The entry is eight bytes (up to
// six of result, its length, its flags) written whole; the output moves on by the length. No
// unit depends on the one before but through the output position, so the work of several units
// overlaps. Longer syllables (about one in three hundred) go to ResolveLetters behind a small
// per-thread cache. Other bytes (0, and 0x80 and above) and, in word-check mode, CR stop the
// walk and are handled one by one.
//
// In word-check mode the other bytes that end words are units like any other, flagged in their
// entry: the flag "a letter stays" of every unit is ORed into the word's, and tested once per
// word end, where the word's start in the text and in the result is noted without a branch.
// Only a word that keeps a letter in its result (one in twenty in mail) is copied as typed over
// its result.
#include "FastConverter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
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

bool IsLetterClass(std::uint8_t k) { return k >= 1 && k < kCopy; }
bool IsConsonantClass(std::uint8_t k) { return k >= 1 && k <= kConsonantCount; }
bool IsVowelClass(std::uint8_t k) { return k >= kFirstVowel && k < kCopy; }

// Which class table: bit 0 upper-casing has stopped (small letters are no letters), bit 1
// word-check mode (the bytes that end words stop the walk), bit 2 a lone LF ends words.
// Bit 3: the bytes that end words (but CR) are units of the walk, of class kWordEnd.
enum ClassVariant : unsigned { kStopped = 1, kWordCheck = 2, kLfEndsWord = 4, kWordEndSteps = 8 };
constexpr unsigned kVariantCount = 16;

// A unit's entry: bytes 0-5 the result, byte 6 its length, byte 7 the flags.
using Entry = std::uint64_t;
constexpr unsigned kLengthShift = 48;
constexpr unsigned kFlagsShift = 56;
constexpr std::uint32_t kLeftover = 1;  // a letter stays in the result
constexpr std::uint32_t kEndsWord = 2;  // the byte ends a word
constexpr std::uint32_t kLong = 4;      // a syllable of four letters or more: no entry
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

// A result of the table (hiragana pairs and ASCII letters) in UTF-8.
std::string Cp932ResultToUtf8(std::string_view cp932) {
    std::string utf8;
    for (std::size_t k = 0; k < cp932.size(); ++k) {
        const auto b = static_cast<unsigned char>(cp932[k]);
        if (b < 0x80) {
            utf8 += static_cast<char>(b);
            continue;
        }
        const std::int32_t c = k + 1 < cp932.size()
                                   ? Cp932DecodePair(b, static_cast<unsigned char>(cp932[k + 1]))
                                   : -1;
        if (c < 0x800 || c > 0xFFFF)
            throw std::logic_error("romaji table: a value that is no hiragana");
        utf8 += static_cast<char>(0xE0 | (c >> 12));
        utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
        ++k;
    }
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

class Tables {
public:
    Tables() {
        BuildClasses();
        BuildRows();
        BuildUnits();
        BuildUtf8Units();
        BuildUpper();
    }

    // The table pass over a run of capital letters, appended to out. Returns whether a letter
    // stays in the result.
    bool ResolveLetters(std::string_view run, std::string& out) const {
        const std::vector<int>& taken = Take(run);
        const int n = static_cast<int>(run.size());
        bool leftover = false;
        for (int p = 0; p < n;) {
            const int row = taken[static_cast<std::size_t>(p)];
            if (row >= 0) {
                const Row& r = m_rows[static_cast<std::size_t>(row)];
                out += r.value;
                p += r.length;
            } else {
                out += run[static_cast<std::size_t>(p)];
                leftover = true;
                ++p;
            }
        }
        return leftover;
    }

    // The letters of run that no key takes, for the unconverted ranges: note(p, offset) for
    // each run[p], offset being where it lands in the run's result (counted in UTF-8 when utf8).
    template <class Note>
    void ForEachLeftover(std::string_view run, bool utf8, Note note) const {
        const std::vector<int>& taken = Take(run);
        const std::size_t n = run.size();
        std::size_t offset = 0;
        for (std::size_t p = 0; p < n;) {
            const int row = taken[p];
            if (row >= 0) {
                const Row& r = m_rows[static_cast<std::size_t>(row)];
                offset += utf8 ? Utf8Length(r.value) : r.value.size();
                p += static_cast<std::size_t>(r.length);
            } else {
                note(p, offset);
                ++offset;
                ++p;
            }
        }
    }

    const std::uint8_t* Classes(unsigned variant) const { return m_classes[variant].data(); }
    const std::uint8_t* ByteFlags(unsigned variant) const { return m_byteFlags[variant].data(); }
    char LetterOfClass(std::uint8_t cls) const { return m_letterOfClass[cls]; }
    std::uint16_t Upper(std::uint16_t code) const { return m_upper[code]; }

    // The units of up to three bytes, in one table: two letters at PairIndex, three at
    // TripleIndex, one byte at SingleIndex. The letter index counts the vowels first, so that a
    // syllable's entries lie together; both index tables are by the letter's low five bits (the
    // same for a capital and a small letter) and give 0 for what they do not index, so that any
    // byte gives an index in range.
    static constexpr std::size_t kPairs = kConsonantCount * kLetterCount;
    static constexpr std::size_t kTriples = kConsonantCount * kConsonantCount * kLetterCount;
    static constexpr std::size_t PairIndex(std::size_t c0, std::size_t l1) {
        return c0 * kLetterCount + l1;
    }
    static constexpr std::size_t TripleIndex(std::size_t c0, std::size_t c1, std::size_t l2) {
        return kPairs + (c0 * kConsonantCount + c1) * kLetterCount + l2;
    }
    static constexpr std::size_t SingleIndex(unsigned variant, std::size_t b) {
        return kPairs + kTriples + variant * std::size_t{256} + b;
    }
    // The entry of a unit that has none (kLong), after the others.
    static constexpr std::size_t kLongIndex =
        kConsonantCount * kLetterCount * (1 + kConsonantCount) + kVariantCount * 256;
    const Entry* Units() const { return m_units.data(); }
    // The same units with their result in UTF-8 (up to three hiragana: nine bytes).
    struct alignas(16) Utf8Entry {
        char bytes[14];
        std::uint8_t length;
        std::uint8_t flags;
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
    // How many letters the unit of an index has: a pair, a triple or one byte.
    static constexpr std::size_t UnitLetters(std::size_t index) {
        return index < kPairs ? 2 : index < kPairs + kTriples ? 3 : 1;
    }
    // The letter and consonant index of a letter by its low five bits.
    const std::array<std::uint8_t, 32>& LetterIndex() const { return m_letterIndex; }
    const std::array<std::uint8_t, 32>& ConsonantIndex() const { return m_consonantIndex; }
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

    // The entries of every unit of up to three bytes, and the indexes.
    void BuildUnits() {
        std::string letters;  // in the order of the letter index: vowels first
        for (int k = kFirstVowel; k < kCopy; ++k)
            letters += m_letterOfClass[static_cast<std::size_t>(k)];
        for (int k = 1; k <= kConsonantCount; ++k)
            letters += m_letterOfClass[static_cast<std::size_t>(k)];
        const std::string_view consonants = std::string_view(letters).substr(kVowelCount);
        std::array<std::size_t, 32> letterIndex{};     // by the low five bits
        std::array<std::size_t, 32> consonantIndex{};  // 0 for a vowel
        for (std::size_t l = 0; l < letters.size(); ++l) {
            const auto low = static_cast<std::size_t>(letters[l] & 31);
            letterIndex[low] = l;
            m_letterIndex[low] = static_cast<std::uint8_t>(l);
            if (l >= kVowelCount) consonantIndex[low] = l - kVowelCount;
            m_consonantIndex[low] = static_cast<std::uint8_t>(consonantIndex[low]);
        }
        for (unsigned variant = 0; variant < kVariantCount; ++variant) {
            PartsByLength& parts = m_parts[variant];
            for (std::size_t b = 0; b < 256; ++b) {
                const auto part = [](std::size_t index) {
                    return static_cast<std::uint16_t>(index);
                };
                parts[1][b].first = part(SingleIndex(variant, b));
                if (!IsLetterClass(m_classes[variant][b])) continue;
                const std::size_t c = consonantIndex[b & 31];
                const std::size_t l = letterIndex[b & 31];
                parts[2][b] = {part(PairIndex(c, 0)), 0, part(l), 0};
                parts[3][b] = {part(TripleIndex(c, 0, 0)),
                               part(TripleIndex(0, c, 0) - TripleIndex(0, 0, 0)), part(l), 0};
            }
        }
        m_units.resize(kLongIndex + 1);
        m_leftovers.resize(kLongIndex + 1);
        static_assert(kLongIndex < 0x10000, "unit indexes are 16 bits");
        static_assert(kLongIndex == SingleIndex(kVariantCount, 0));
        m_units[kLongIndex] = static_cast<Entry>(kLong) << kFlagsShift;
        for (std::size_t c0 = 0; c0 < consonants.size(); ++c0) {
            for (std::size_t l1 = 0; l1 < letters.size(); ++l1) {
                SetUnit(PairIndex(c0, l1), std::string{consonants[c0], letters[l1]});
                for (std::size_t l2 = 0; l2 < letters.size() && l1 >= kVowelCount; ++l2)
                    SetUnit(TripleIndex(c0, l1 - kVowelCount, l2),
                            std::string{consonants[c0], letters[l1], letters[l2]});
            }
        }
        for (unsigned variant = 0; variant < kVariantCount; ++variant) {
            for (std::size_t b = 0; b < 256; ++b) {
                const std::uint8_t k = m_classes[variant][b];
                Entry& entry = m_units[SingleIndex(variant, b)];
                if (IsLetterClass(k))
                    SetUnit(SingleIndex(variant, b), std::string(1, m_letterOfClass[k]));
                else if (k == kCopy || k == kWordEnd || (b == '\r' && CrIsUnit(variant)))
                    entry = static_cast<Entry>(b) | Entry{1} << kLengthShift |
                            static_cast<Entry>(k != kCopy ? kEndsWord : 0) << kFlagsShift;
            }
        }
    }

    void BuildUtf8Units() {
        m_utf8Units.resize(m_units.size());
        for (std::size_t k = 0; k < m_units.size(); ++k) {
            const Entry entry = m_units[k];
            char bytes[8];
            std::memcpy(bytes, &entry, sizeof bytes);
            const std::string utf8 =
                Cp932ResultToUtf8(std::string_view(bytes, (entry >> kLengthShift) & 0xFF));
            Utf8Entry& u = m_utf8Units[k];
            std::memset(&u, 0, sizeof u);
            if (utf8.size() > sizeof u.bytes)
                throw std::logic_error("romaji table: a syllable's result too long in UTF-8");
            std::memcpy(u.bytes, utf8.data(), utf8.size());
            u.length = static_cast<std::uint8_t>(utf8.size());
            u.flags = static_cast<std::uint8_t>(entry >> kFlagsShift);
        }
    }

    void SetUnit(std::size_t index, const std::string& letters) {
        m_units[index] = MakeEntry(letters);
        Leftovers& l = m_leftovers[index];
        ForEachLeftover(letters, false, [&](std::size_t p, std::size_t offset) {
            l.letters = static_cast<std::uint8_t>(l.letters | 1u << p);
            l.cp932[p] = static_cast<std::uint8_t>(offset);
        });
        ForEachLeftover(letters, true, [&](std::size_t p, std::size_t offset) {
            l.utf8[p] = static_cast<std::uint8_t>(offset);
        });
    }

    Entry MakeEntry(const std::string& letters) const {
        std::string result;
        const bool leftover = ResolveLetters(letters, result);
        if (result.size() > kEntryResultBytes)
            throw std::logic_error("romaji table: a syllable's result longer than six bytes");
        Entry entry = 0;
        std::memcpy(&entry, result.data(), result.size());
        return entry | static_cast<Entry>(result.size()) << kLengthShift |
               static_cast<Entry>(leftover ? kLeftover : 0) << kFlagsShift;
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
    std::vector<Entry> m_units;
    std::vector<Utf8Entry> m_utf8Units;
    std::vector<Leftovers> m_leftovers;
    std::array<PartsByLength, kVariantCount> m_parts{};
    std::array<std::uint8_t, 32> m_letterIndex{};
    std::array<std::uint8_t, 32> m_consonantIndex{};
};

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
struct ScalarMasks {
    static constexpr bool kUnitIndexes = false;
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

// Which units of a block are one, two and three bytes long (bit j: the unit that ends at byte
// j), from ends and prevEnds (the ends of the 64 bytes before); the others are longer.
struct UnitLengthMasks {
    std::uint64_t one, two, three;
};

inline UnitLengthMasks UnitLengths(std::uint64_t ends, std::uint64_t prevEnds) {
    const std::uint64_t e1 = ends << 1 | prevEnds >> 63;
    const std::uint64_t e2 = ends << 2 | prevEnds >> 62;
    const std::uint64_t e3 = ends << 3 | prevEnds >> 61;
    return {e1, ~e1 & e2, ~e1 & ~e2 & e3};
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

// 32 bytes looked up by their low five bits in a table of 32 (lo: 0-15, hi: 16-31).
__attribute__((target("avx2"), always_inline)) inline __m256i Lookup32(__m256i x, __m256i lo,
                                                                       __m256i hi) {
    const __m256i low5 = _mm256_and_si256(x, _mm256_set1_epi8(31));
    return _mm256_blendv_epi8(_mm256_shuffle_epi8(lo, low5), _mm256_shuffle_epi8(hi, low5),
                              _mm256_slli_epi16(low5, 3));
}

// 16 lanes of 16 bits, all ones where the bit of bits is set.
__attribute__((target("avx2"), always_inline)) inline __m256i LaneMask(std::uint64_t bits) {
    const __m256i k = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096,
                                        8192, 16384, -32768);
    const __m256i v = _mm256_set1_epi16(static_cast<short>(bits & 0xFFFF));
    return _mm256_cmpeq_epi16(_mm256_and_si256(v, k), k);
}

// Bytes 16 * quarter to 16 * quarter + 15 of v as 16 lanes of 16 bits.
__attribute__((target("avx2"), always_inline)) inline __m256i Widen(__m256i v, unsigned quarter) {
    return _mm256_cvtepu8_epi16(quarter == 0 ? _mm256_castsi256_si128(v)
                                             : _mm256_extracti128_si256(v, 1));
}

__attribute__((target("avx2"), always_inline)) inline __m256i Table32(
    const std::array<std::uint8_t, 32>& t, unsigned half) {
    const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + 16 * half));
    return _mm256_broadcastsi128_si256(h);
}

// The index of the unit that ends at each of the 64 bytes at q (q[-2] and q[-1] readable),
// from the lengths that ends (bit j: a unit ends at q[j]) and prevEnds (the 64 bytes before)
// give: the byte's own entry, a pair, a triple, or kLongIndex.
__attribute__((target("avx2"), always_inline)) inline void Avx2UnitIndexes(
    const Byte* q, std::uint64_t ends, std::uint64_t prevEnds, std::uint16_t singles,
    const Tables& tables, std::uint16_t* indexes) {
    const auto [length1, length2, length3] = UnitLengths(ends, prevEnds);
    const __m256i letterLo = Table32(tables.LetterIndex(), 0);
    const __m256i letterHi = Table32(tables.LetterIndex(), 1);
    const __m256i consonantLo = Table32(tables.ConsonantIndex(), 0);
    const __m256i consonantHi = Table32(tables.ConsonantIndex(), 1);
    const __m256i singleBase = _mm256_set1_epi16(static_cast<short>(singles));
    const __m256i pairBase = _mm256_set1_epi16(static_cast<short>(Tables::PairIndex(0, 0)));
    const __m256i tripleBase = _mm256_set1_epi16(static_cast<short>(Tables::TripleIndex(0, 0, 0)));
    const __m256i longIndex = _mm256_set1_epi16(static_cast<short>(Tables::kLongIndex));
    const __m256i letters = _mm256_set1_epi16(kLetterCount);
    const __m256i consonants = _mm256_set1_epi16(kConsonantCount);
    for (unsigned half = 0; half < 2; ++half) {
        const Byte* const p = q + 32 * half;
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
        const __m256i x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 2));
        const __m256i last = Lookup32(x0, letterLo, letterHi);
        const __m256i middle = Lookup32(x1, consonantLo, consonantHi);
        const __m256i firstOfThree = Lookup32(x2, consonantLo, consonantHi);
        for (unsigned quarter = 0; quarter < 2; ++quarter) {
            const __m256i b = Widen(x0, quarter);
            const __m256i l = Widen(last, quarter);
            const __m256i c1 = Widen(middle, quarter);
            const __m256i c2 = Widen(firstOfThree, quarter);
            const __m256i one = _mm256_add_epi16(b, singleBase);
            const __m256i two =
                _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c1, letters), l), pairBase);
            const __m256i three = _mm256_add_epi16(
                _mm256_add_epi16(
                    _mm256_mullo_epi16(_mm256_add_epi16(_mm256_mullo_epi16(c2, consonants), c1),
                                       letters),
                    l),
                tripleBase);
            const unsigned shift = 32 * half + 16 * quarter;
            __m256i index = _mm256_blendv_epi8(longIndex, three, LaneMask(length3 >> shift));
            index = _mm256_blendv_epi8(index, two, LaneMask(length2 >> shift));
            index = _mm256_blendv_epi8(index, one, LaneMask(length1 >> shift));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(indexes + shift), index);
        }
    }
}

// The masks, the ends and the index of every unit of a block in one call.
__attribute__((target("avx2"))) BlockEnds Avx2Block(const Byte* q, unsigned variant,
                                                    std::uint64_t nextLetter,
                                                    std::uint64_t nextCopy, std::uint64_t prevEnds,
                                                    std::uint16_t singles, const Tables& tables,
                                                    std::uint16_t* indexes) {
    const BlockEnds block = EndsOf(Avx2MasksOf(q, variant), nextLetter, nextCopy);
    Avx2UnitIndexes(q, block.ends, prevEnds, singles, tables, indexes);
    return block;
}

struct Avx2Masks {
    static constexpr bool kUnitIndexes = true;
    static BlockEnds Block(const Byte* q, unsigned variant, std::uint64_t nextLetter,
                           std::uint64_t nextCopy, std::uint64_t prevEnds, std::uint16_t singles,
                           const Tables& tables, std::uint16_t* indexes) {
        return Avx2Block(q, variant, nextLetter, nextCopy, prevEnds, singles, tables, indexes);
    }
};

bool CpuHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#else
bool CpuHasAvx2() { return false; }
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

// 16 bytes looked up by their low five bits in a table of 32 (lo: 0-15, hi: 16-31): a swizzle
// gives 0 for an index beyond 15.
inline v128_t WasmLookup32(v128_t x, v128_t lo, v128_t hi) {
    const v128_t low5 = wasm_v128_and(x, wasm_i8x16_splat(31));
    return wasm_v128_or(wasm_i8x16_swizzle(lo, low5),
                        wasm_i8x16_swizzle(hi, wasm_i8x16_sub(low5, wasm_i8x16_splat(16))));
}

// The index of the unit that ends at each of the 64 bytes at q, as Avx2UnitIndexes finds it.
inline void WasmSimdUnitIndexes(const Byte* q, std::uint64_t ends, std::uint64_t prevEnds,
                                std::uint16_t singles, const Tables& tables,
                                std::uint16_t* indexes) {
    const auto [length1, length2, length3] = UnitLengths(ends, prevEnds);
    const v128_t letterLo = wasm_v128_load(tables.LetterIndex().data());
    const v128_t letterHi = wasm_v128_load(tables.LetterIndex().data() + 16);
    const v128_t consonantLo = wasm_v128_load(tables.ConsonantIndex().data());
    const v128_t consonantHi = wasm_v128_load(tables.ConsonantIndex().data() + 16);
    const auto splat = [](std::size_t value) {
        return wasm_i16x8_splat(static_cast<std::int16_t>(value));
    };
    const v128_t singleBase = splat(singles);
    const v128_t pairBase = splat(Tables::PairIndex(0, 0));
    const v128_t tripleBase = splat(Tables::TripleIndex(0, 0, 0));
    const v128_t longIndex = splat(Tables::kLongIndex);
    const v128_t letters = splat(kLetterCount);
    const v128_t consonants = splat(kConsonantCount);
    // 8 lanes of 16 bits, all ones where the bit of bits is set.
    const v128_t laneBits = wasm_i16x8_make(1, 2, 4, 8, 16, 32, 64, 128);
    const auto laneMask = [&laneBits, &splat](std::uint64_t bits) {
        return wasm_i16x8_eq(wasm_v128_and(splat(bits & 0xFF), laneBits), laneBits);
    };
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const Byte* const p = q + 16 * quarter;
        const v128_t x0 = wasm_v128_load(p);
        const v128_t last = WasmLookup32(x0, letterLo, letterHi);
        const v128_t middle = WasmLookup32(wasm_v128_load(p - 1), consonantLo, consonantHi);
        const v128_t firstOfThree = WasmLookup32(wasm_v128_load(p - 2), consonantLo, consonantHi);
        for (unsigned half = 0; half < 2; ++half) {
            const auto widen = [half](v128_t v) {
                return half == 0 ? wasm_u16x8_extend_low_u8x16(v) : wasm_u16x8_extend_high_u8x16(v);
            };
            const v128_t l = widen(last);
            const v128_t c1 = widen(middle);
            const v128_t one = wasm_i16x8_add(widen(x0), singleBase);
            const v128_t two =
                wasm_i16x8_add(wasm_i16x8_add(wasm_i16x8_mul(c1, letters), l), pairBase);
            const v128_t three = wasm_i16x8_add(
                wasm_i16x8_add(
                    wasm_i16x8_mul(
                        wasm_i16x8_add(wasm_i16x8_mul(widen(firstOfThree), consonants), c1),
                        letters),
                    l),
                tripleBase);
            const unsigned shift = 16 * quarter + 8 * half;
            v128_t index = wasm_v128_bitselect(three, longIndex, laneMask(length3 >> shift));
            index = wasm_v128_bitselect(two, index, laneMask(length2 >> shift));
            index = wasm_v128_bitselect(one, index, laneMask(length1 >> shift));
            wasm_v128_store(indexes + shift, index);
        }
    }
}

struct WasmSimdMasks {
    static constexpr bool kUnitIndexes = true;
    static BlockEnds Block(const Byte* q, unsigned variant, std::uint64_t nextLetter,
                           std::uint64_t nextCopy, std::uint64_t prevEnds, std::uint16_t singles,
                           const Tables& tables, std::uint16_t* indexes) {
        const BlockEnds block = EndsOf(WasmSimdMasksOf(q, variant), nextLetter, nextCopy);
        WasmSimdUnitIndexes(q, block.ends, prevEnds, singles, tables, indexes);
        return block;
    }
};
#endif

ConvertPath& SelectedPath() {
    static ConvertPath path = DefaultConvertPath();
    return path;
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
    Converter(const Byte* in, char* out, std::vector<UnconvertedRange>* ranges)
        : m_tables(GetTables()),
          m_avx2(SelectedPath() == ConvertPath::Avx2),
          m_wasmSimd(SelectedPath() == ConvertPath::WasmSimd),
          m_out(out),
          m_inBase(in),
          m_outBase(out),
          m_ranges(ranges),
          m_firstRange(ranges != nullptr ? ranges->size() : 0) {}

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
        if (m_avx2) return WalkUnits<kWords, kNote, Avx2Masks>(in, i, n, variant, out);
#endif
#ifdef KOTOAMI_HAVE_WASM_SIMD_PATH
        if (m_wasmSimd) return WalkUnits<kWords, kNote, WasmSimdMasks>(in, i, n, variant, out);
#endif
        return WalkUnits<kWords, kNote, ScalarMasks>(in, i, n, variant, out);
    }

    // The walk over units (see the top of this file). kWords: word-check mode, whose word ends
    // are units flagged kEndsWord; a word that keeps a letter is copied as typed at its end.
    // kNote: the unconverted ranges are noted (words kept as typed, or in whole-text mode the
    // letters no key takes), only ever on the rare paths.
    template <bool kWords, bool kNote, class MaskSource>
    WalkState WalkUnits(const Byte* in, std::size_t i, std::size_t n, unsigned variant,
                        char*& out) const {
        // With AVX2 or WebAssembly SIMD the index of every unit is found 64 at a time, from the
        // bytes at and before each unit end; else from the unit's bytes, one unit at a time.
        constexpr bool kIndexes = MaskSource::kUnitIndexes;
        const std::uint8_t* const flags = m_tables.ByteFlags(variant);
        const Entry* const units = m_tables.Units();
        const Tables::Utf8Entry* const utf8Units = m_tables.Utf8Units();
        const Tables::PartsByLength& parts = m_tables.Parts(variant);
        [[maybe_unused]] const auto singles =
            static_cast<std::uint16_t>(Tables::SingleIndex(variant, 0));
        // Units that need a look: kLong, and in word-check mode a word end with a letter left.
        constexpr std::uint32_t kRare = kWords ? (kLeftover | kEndsWord) : kLong;
        char* o = out;
        std::uint32_t left = 0;
        const std::size_t first = i;
        char* const outStart = o;
        std::size_t s = i;  // where the current unit starts
        std::size_t stopAt = n;
        // What lies before the walk ends units.
        [[maybe_unused]] std::uint64_t prevEnds = ~std::uint64_t{0};
        alignas(32) std::uint16_t indexes[64];
        for (std::size_t base = i; base < n; base += 64) {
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
                // At the start or the end of the text: a copy, after the end 0 bytes, which stop
                // the walk.
                std::memset(padded, 0, sizeof padded);
                const std::size_t before = std::min<std::size_t>(base, 2);
                const std::size_t count = std::min<std::size_t>(n - base, 64);
                std::memcpy(padded + 2 - before, in + base - before, before + count);
                if (n - base > 64) {
                    const std::uint8_t next = flags[in[base + 64]];
                    nextLetter = (next & kLetterFlag) != 0 ? 1 : 0;
                    nextCopy = next == 0 ? 1 : 0;
                }
                q = padded + 2;
            }
            BlockEnds block;
            if constexpr (kIndexes)
                block = MaskSource::Block(q, variant, nextLetter, nextCopy, prevEnds, singles,
                                          m_tables, indexes);
            else
                block = EndsOf(MaskSource::Get(q, variant, flags), nextLetter, nextCopy);
            std::uint64_t ends = block.ends;
            if (block.stop < 64) stopAt = base + static_cast<std::size_t>(block.stop);
            prevEnds = ends;
            while (ends != 0) {
                const int j = std::countr_zero(ends);
                const std::size_t e = base + static_cast<std::size_t>(j);
                ends &= ends - 1;
                std::size_t index;
                if constexpr (kIndexes) {
                    index = indexes[j];
                } else {
                    const std::size_t length = std::min<std::size_t>(e - s + 1, 4);
                    const Tables::IndexParts* const part = parts[length & 3].data();
                    index = length > 3 ? Tables::kLongIndex
                                       : std::size_t{part[in[s]].first} +
                                             part[in[s + (length >> 1)]].middle + part[in[e]].last;
                    s = e + 1;
                }
                if constexpr (kUtf8) {
                    const Tables::Utf8Entry& u = utf8Units[index];
                    std::memcpy(o, u.bytes, sizeof u);
                    o += u.length;
                    left |= u.flags;
                } else {
                    const Entry entry = units[index];
                    std::memcpy(o, &entry, sizeof entry);
                    o += (entry >> kLengthShift) & 0xFF;
                    left |= static_cast<std::uint32_t>(entry >> kFlagsShift);
                }
                if (left >= kRare) {
                    if ((left & kLong) != 0) {
                        // Its letters go through the table pass, behind a cache.
                        const std::uint8_t* const cls = m_tables.Classes(variant);
                        std::size_t start = e;
                        while (start > first && IsConsonantClass(cls[in[start - 1]])) --start;
                        std::uint8_t leftover;
                        char* const unitOut = o;
                        if constexpr (kUtf8) {
                            thread_local std::string cp932;
                            cp932.resize(2 * (e + 1 - start) + kSlack);
                            const LongSyllable syllable = Long(in, start, n, cls, cp932.data());
                            const std::string utf8 = Cp932ResultToUtf8(std::string_view(
                                cp932.data(),
                                static_cast<std::size_t>(syllable.out - cp932.data())));
                            std::memcpy(o, utf8.data(), utf8.size());
                            o += utf8.size();
                            leftover = syllable.leftover;
                        } else {
                            const LongSyllable syllable = Long(in, start, n, cls, o);
                            o = syllable.out;
                            leftover = syllable.leftover;
                        }
                        // Unconverted ranges: the letters of a long syllable that no key takes.
                        if constexpr (kNote && !kWords)
                            if (leftover != 0)
                                NoteLeftovers(in, start, LongEnd(in, start, n, cls), cls, unitOut);
                        left = (left & kLeftover) | leftover;
                    } else if constexpr (kWords) {
                        // The word that in[e] ends keeps a letter: it stays as typed. Its start
                        // is found again by looking back, here only.
                        const std::size_t start = WordStart(in, first, e, variant);
                        char* const wordOut = WordOut(outStart, o - 1, variant);
                        const std::size_t typed = e + 1 - start;
                        // Unconverted ranges: the word, without the byte that ends it (ASCII
                        // only, and a letter stays in its result: it holds a letter).
                        if constexpr (kNote) {
                            const std::size_t skip = AfterCr(in, first, start);
                            NoteRange(in + start + skip, in + e, wordOut + skip,
                                      wordOut + (typed - 1));
                        }
                        std::memcpy(wordOut, in + start, typed);
                        o = wordOut + typed;
                    }
                }
                if constexpr (kNote && !kWords) {
                    // Unconverted ranges: the letters of a syllable that no key takes (a long
                    // one is noted above). Its result ends at o.
                    std::uint32_t unitFlags;
                    std::size_t length;
                    if constexpr (kUtf8) {
                        unitFlags = utf8Units[index].flags;
                        length = utf8Units[index].length;
                    } else {
                        unitFlags = static_cast<std::uint32_t>(units[index] >> kFlagsShift);
                        length = (units[index] >> kLengthShift) & 0xFF;
                    }
                    if ((unitFlags & (kLeftover | kLong)) == kLeftover) {
                        const Tables::Leftovers& l = m_tables.LeftoversOf(index);
                        const Byte* const unit = in + e + 1 - Tables::UnitLetters(index);
                        const char* const unitOut = o - length;
                        for (std::size_t p = 0; p < 3; ++p) {
                            if ((l.letters >> p & 1) == 0) continue;
                            const std::size_t offset = kUtf8 ? l.utf8[p] : l.cp932[p];
                            NoteRange(unit + p, unit + p + 1, unitOut + offset,
                                      unitOut + offset + 1);
                        }
                    }
                }
                // A word end clears the word's flag: 3 and 2 become 0, 1 stays.
                if constexpr (kWords) left &= (left >> 1) ^ 1;
            }
            if (stopAt < n) break;
        }
        out = o;
        if constexpr (kWords)
            return {stopAt, WordStart(in, first, stopAt, variant), WordOut(outStart, o, variant),
                    left != 0};
        return {stopAt, first, outStart, left != 0};
    }

    // The start of the word that in[end] is in: after the last byte of in[first, end) that
    // ends words, or first.
    std::size_t WordStart(const Byte* in, std::size_t first, std::size_t end,
                          unsigned variant) const {
        const std::uint8_t* const cls = m_tables.Classes(variant);
        while (end > first && cls[in[end - 1]] != kWordEnd && in[end - 1] != '\r') --end;
        return end;
    }

    // The same in the result from first to end: no unit's result holds a byte that ends words,
    // and each such byte of the input is copied to the result.
    char* WordOut(char* first, char* end, unsigned variant) const {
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
        if (m_ranges->size() > m_firstRange) {
            UnconvertedRange& last = m_ranges->back();
            if (last.inEnd == inB && last.outEnd == outB) {
                last.inEnd = inE;
                last.outEnd = outE;
                return;
            }
        }
        m_ranges->push_back({inB, inE, outB, outE});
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

    // One character that is no letter of the run, at in[i]. The string that the literal
    // converter upper-cases and searches ends at n or at the first byte in ends. Returns the
    // index after it.
    std::size_t Other(const Byte* in, std::size_t i, std::size_t n, const bool* ends, char*& o,
                      bool& upperStopped) const {
        const Byte b = in[i];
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
    bool m_avx2;
    [[maybe_unused]] bool m_wasmSimd;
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
        case ConvertPath::WasmSimd:
            return HasWasmSimd();
    }
    return false;
}

ConvertPath DefaultConvertPath() {
    static const ConvertPath path = HasWasmSimd()  ? ConvertPath::WasmSimd
                                    : CpuHasAvx2() ? ConvertPath::Avx2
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
    // A letter becomes at most one hiragana (two bytes, three in UTF-8) and every other byte
    // stays one byte.
    out.resize(old + (kUtf8 ? 3 : 2) * in.size() + kSlack);
    const auto* bytes = reinterpret_cast<const Byte*>(in.data());
    Converter<kUtf8, kRanges> converter(bytes, out.data() + old, unconverted);
    bool upperStopped = carry != nullptr && carry->upperStopped;
    ConvertPieces(bytes, in.size(), nWordChk, rules, converter, upperStopped);
    out.resize(static_cast<std::size_t>(converter.Out() - out.data()));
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
    if (!IsAscii(in)) throw std::invalid_argument("ConvertAsciiToUtf8: the text is not ASCII");
    Convert<true>(in, nWordChk, rules, out, carry, unconverted);
}

void JoinUnconvertedRanges(std::vector<UnconvertedRange>& whole,
                           const std::vector<UnconvertedRange>& piece, std::size_t inOffset,
                           std::size_t outOffset) {
    for (const UnconvertedRange& r : piece) {
        const UnconvertedRange moved{r.inBegin + inOffset, r.inEnd + inOffset,
                                     r.outBegin + outOffset, r.outEnd + outOffset};
        if (!whole.empty() && whole.back().inEnd == moved.inBegin &&
            whole.back().outEnd == moved.outBegin) {
            whole.back().inEnd = moved.inEnd;
            whole.back().outEnd = moved.outEnd;
        } else {
            whole.push_back(moved);
        }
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
