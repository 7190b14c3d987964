// The production converter (see FastConverter.h).
//
// The literal table pass replaces, row after row, every occurrence of the row's key that lies
// in letters no earlier row has taken, leftmost first. Over one run of capital letters that is
// exactly this: list every (row, position) where a key occurs, take them in the order of row,
// then position, and accept each one whose letters no accepted one holds. ResolveLetters does
// that for any run; the syllable table holds its result for every syllable of up to three
// consonants and a vowel (or up to three consonants ending a run), so that common text costs
// one lookup per syllable.
#include "FastConverter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "CString.h"
#include "CodePage.h"
#include "RomajiTable.h"

namespace kotoami {

namespace {

using Byte = unsigned char;

// Letter classes: 0 no letter, 1..21 a consonant, kVowel + 0..4 a vowel.
constexpr std::uint8_t kVowel = 32;
constexpr int kConsonantCount = 21;
constexpr int kMaxTableConsonants = 3;
constexpr int kNoVowel = 5;  // a syllable that ends the run without a vowel
constexpr std::size_t kSyllableSlots =
    (kConsonantCount + 1) * (kConsonantCount + 1) * (kConsonantCount + 1) * (kNoVowel + 1);
// Bytes a caller's buffer needs beyond the result: a syllable is stored with one 8-byte write.
constexpr std::size_t kSlack = 16;

struct alignas(16) Syllable {
    char bytes[8];
    std::uint8_t length;
    bool leftover;  // a letter stays in the result
};

struct Row {
    int length;
    std::string_view value;
};

class Tables {
public:
    Tables()
    {
        const char* vowels = "AIUEO";
        std::uint8_t nextConsonant = 1;
        for (int c = 'A'; c <= 'Z'; ++c) {
            const char* v = std::strchr(vowels, c);
            const std::uint8_t cls = v != nullptr ? static_cast<std::uint8_t>(kVowel + (v - vowels))
                                                  : nextConsonant++;
            m_classAny[c] = m_classCapital[c] = cls;
            m_classAny[c - 'A' + 'a'] = cls;
            m_letterOfClass[cls] = static_cast<char>(c);
        }

        // The rows that the literal pass applies: up to and including the first key "N".
        for (int r = 0; r < kRomajiRowCount; ++r) {
            const RomajiRow& row = g_RomajiTable[r];
            const std::string_view key(row.key.GetString());
            m_rows.push_back({static_cast<int>(key.size()),
                              std::string_view(row.value.GetString())});
            m_keyRow.emplace(Pack(key), r);
            m_maxKey = std::max(m_maxKey, static_cast<int>(key.size()));
            // ConvertBytes sizes its output for at most two bytes per letter.
            if (key.empty() || m_rows.back().value.size() > 2 * key.size())
                throw std::logic_error("romaji table: a value longer than two bytes per letter");
            if (row.key == "N")
                break;
        }

        // Every syllable of up to three consonants, with a vowel or at the end of a run.
        m_syllables.resize(kSyllableSlots);
        std::string letters;
        std::string result;
        for (int k = 0; k <= kMaxTableConsonants; ++k) {
            int combinations = 1;
            for (int j = 0; j < k; ++j)
                combinations *= kConsonantCount;
            for (int combo = 0; combo < combinations; ++combo) {
                std::uint32_t index = 0;
                letters.clear();
                for (int j = 0, rest = combo; j < k; ++j, rest /= kConsonantCount) {
                    const int cls = rest % kConsonantCount + 1;
                    index = index * (kConsonantCount + 1) + static_cast<std::uint32_t>(cls);
                    letters += m_letterOfClass[cls];
                }
                for (int v = 0; v <= kNoVowel; ++v) {
                    if (k == 0 && v == kNoVowel)
                        continue;
                    std::string word = letters;
                    if (v != kNoVowel)
                        word += m_letterOfClass[kVowel + v];
                    result.clear();
                    const bool leftover = ResolveLetters(word, result);
                    Syllable& s = m_syllables[index * (kNoVowel + 1) + static_cast<std::uint32_t>(v)];
                    std::memcpy(s.bytes, result.data(), result.size());
                    s.length = static_cast<std::uint8_t>(result.size());
                    s.leftover = leftover;
                }
            }
        }

        // The capital of every double-byte character, or 0 for a pair that is no character.
        m_upper.resize(0x10000);
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsCp932LeadByte(static_cast<Byte>(lead)))
                continue;
            for (int trail = 1; trail <= 0xFF; ++trail) {
                const auto code = static_cast<std::uint16_t>(lead << 8 | trail);
                if (IsCp932Char(static_cast<Byte>(lead), static_cast<Byte>(trail)))
                    m_upper[code] = Cp932ToUpper(code);
            }
        }
    }

    // The table pass over a run of capital letters, appended to out. Returns whether a letter
    // stays in the result.
    bool ResolveLetters(std::string_view run, std::string& out) const
    {
        struct Match {
            int row;
            int position;
        };
        thread_local std::vector<Match> matches;
        thread_local std::vector<int> taken;  // per position: the accepted row starting there,
                                              // -1 free, -2 held by a match to its left
        const int n = static_cast<int>(run.size());
        matches.clear();
        for (int p = 0; p < n; ++p) {
            for (int len = 1; len <= m_maxKey && p + len <= n; ++len) {
                const auto it = m_keyRow.find(Pack(run.substr(static_cast<std::size_t>(p),
                                                              static_cast<std::size_t>(len))));
                if (it != m_keyRow.end())
                    matches.push_back({it->second, p});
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
            if (!free)
                continue;
            taken[static_cast<std::size_t>(m.position)] = m.row;
            for (int j = m.position + 1; j < m.position + len; ++j)
                taken[static_cast<std::size_t>(j)] = -2;
        }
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

    const std::uint8_t* ClassTable(bool upperStopped) const
    {
        return upperStopped ? m_classCapital.data() : m_classAny.data();
    }
    const Syllable* Syllables() const { return m_syllables.data(); }
    char LetterOfClass(std::uint8_t cls) const { return m_letterOfClass[cls]; }
    std::uint16_t Upper(std::uint16_t code) const { return m_upper[code]; }

private:
    static std::uint32_t Pack(std::string_view letters)
    {
        std::uint32_t code = 0;
        for (const char c : letters)
            code = code * 27 + static_cast<std::uint32_t>(c - 'A' + 1);
        return code;
    }

    std::array<std::uint8_t, 256> m_classAny{};
    std::array<std::uint8_t, 256> m_classCapital{};
    std::array<char, 64> m_letterOfClass{};
    std::vector<Row> m_rows;
    std::unordered_map<std::uint32_t, int> m_keyRow;
    int m_maxKey = 0;
    std::vector<Syllable> m_syllables;
    std::vector<std::uint16_t> m_upper;
};

const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

bool IsTrailByte(Byte c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The bytes that end a word: the five delimiters, and LF under the lone-LF rule.
struct WordEnds {
    std::array<bool, 256> ends{};
    explicit WordEnds(bool lf)
    {
        for (const Byte c : {' ', ',', '(', ')', '\r'})
            ends[c] = true;
        ends['\n'] = lf;
    }
};

// The walk of IsFullyConverted over the bytes of a converted word, one byte at a time.
struct FullyConvertedWalk {
    bool skipNext = false;
    bool failed = false;
    void Feed(Byte c)
    {
        if (skipNext)
            skipNext = false;
        else if (c == 0x82)
            skipNext = true;
        else if (c >= 'A' && c <= 'Z')
            failed = true;
    }
};

class Converter {
public:
    explicit Converter(char* out) : m_tables(GetTables()), m_out(out) {}

    char* Out() const { return m_out; }
    void Put(char byte) { *m_out++ = byte; }

    // Whole-text mode over a text without the 0-byte split.
    void WholeText(const Byte* in, std::size_t n, bool& upperStopped)
    {
        static const WordEnds none(false);
        char* o = m_out;
        bool leftover = false;
        std::size_t i = 0;
        while (i < n) {
            const std::uint8_t* cls = m_tables.ClassTable(upperStopped);
            const Byte b = in[i];
            if (cls[b] != 0) {
                i = Run(in, i, n, cls, o, leftover);
            } else if (b < 0x80 && b != 0) {
                *o++ = static_cast<char>(b);
                ++i;
            } else {
                i = Other(in, i, n, none.ends.data(), o, upperStopped);
            }
        }
        m_out = o;
    }

    // Word-check mode over a text without the 0-byte split.
    void Words(const Byte* in, std::size_t n, const WordEnds& wordEnds)
    {
        const bool* ends = wordEnds.ends.data();
        char* o = m_out;
        std::size_t i = 0;
        for (;;) {
            const std::size_t wordStart = i;
            char* const wordOut = o;
            bool upperStopped = false;
            FullyConvertedWalk walk;
            // The literal converter upper-cases and searches each word as a string of its own,
            // which ends at the first byte that ends words.
            while (i < n) {
                const std::uint8_t* cls = m_tables.ClassTable(upperStopped);
                const Byte b = in[i];
                if (cls[b] != 0) {
                    if (!walk.skipNext) {
                        // The result is hiragana pairs and letters, so the walk stays in step.
                        i = Run(in, i, n, cls, o, walk.failed);
                    } else {
                        char* const runOut = o;
                        bool leftover = false;
                        i = Run(in, i, n, cls, o, leftover);
                        for (const char* p = runOut; p < o; ++p)
                            walk.Feed(static_cast<Byte>(*p));
                    }
                } else if (ends[b]) {
                    break;
                } else if (b < 0x80 && b != 0) {
                    *o++ = static_cast<char>(b);
                    walk.skipNext = false;  // no 0x82 and no capital
                    ++i;
                } else {
                    char* const charOut = o;
                    i = Other(in, i, n, ends, o, upperStopped);
                    for (const char* p = charOut; p < o; ++p)
                        walk.Feed(static_cast<Byte>(*p));
                }
            }
            if (walk.failed) {
                std::memcpy(wordOut, in + wordStart, i - wordStart);
                o = wordOut + (i - wordStart);
            }
            if (i >= n)
                break;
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
    // One run of letters starting at in[i] (cls[in[i]] != 0), its result written at o. Returns
    // the index after it.
    std::size_t Run(const Byte* in, std::size_t i, std::size_t n, const std::uint8_t* cls,
                    char*& out, bool& leftover) const
    {
        const Syllable* syllables = m_tables.Syllables();
        char* o = out;
        bool left = false;
        std::uint32_t index = 0;
        std::size_t start = i;  // the syllable's first letter
        for (;;) {
            const std::uint8_t c = i < n ? cls[in[i]] : 0;
            if (c == 0 || c >= kVowel) {
                // The syllable ends: at its vowel, or without one at the end of the run.
                const bool vowel = c != 0;
                if (vowel)
                    ++i;
                if (i - start - (vowel ? 1 : 0) <= kMaxTableConsonants) {
                    if (i == start)
                        break;
                    const Syllable& s =
                        syllables[index * (kNoVowel + 1) + (vowel ? c - kVowel : kNoVowel)];
                    std::memcpy(o, s.bytes, sizeof s.bytes);
                    o += s.length;
                    left |= s.leftover;
                } else {
                    o = Slow(in + start, in + i, cls, o, left);
                }
                if (!vowel)
                    break;
                index = 0;
                start = i;
            } else {
                index = index * (kConsonantCount + 1) + c;
                ++i;
            }
        }
        out = o;
        leftover |= left;
        return i;
    }

    // A syllable with more consonants than the table holds.
    char* Slow(const Byte* first, const Byte* last, const std::uint8_t* cls, char* o,
               bool& leftover) const
    {
        thread_local std::string letters;
        thread_local std::string result;
        letters.clear();
        result.clear();
        for (const Byte* p = first; p < last; ++p)
            letters += m_tables.LetterOfClass(cls[*p]);
        leftover |= m_tables.ResolveLetters(letters, result);
        std::memcpy(o, result.data(), result.size());
        return o + result.size();
    }

    // One character that is no letter of the run, at in[i]. The string that the literal
    // converter upper-cases and searches ends at n or at the first byte in ends. Returns the
    // index after it.
    std::size_t Other(const Byte* in, std::size_t i, std::size_t n, const bool* ends, char*& o,
                      bool& upperStopped) const
    {
        const Byte b = in[i];
        if (!IsCp932LeadByte(b)) {
            *o++ = static_cast<char>(b);
            if (b == 0)
                upperStopped = true;  // upper-casing walks only up to the first 0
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
    char* m_out;
};

void ConvertPieces(const Byte* in, std::size_t n, int nWordChk, ConvertRules rules,
                   Converter& converter, bool& upperStopped)
{
    const WordEnds wordEnds(rules.lfEndsWord);
    auto piece = [&](const Byte* p, std::size_t len) {
        if (nWordChk == 1)
            converter.Words(p, len, wordEnds);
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
        const std::size_t stop = nul == nullptr ? n : static_cast<std::size_t>(
                                                          static_cast<const Byte*>(nul) - in);
        piece(in + start, stop - start);
        if (stop == n)
            return;
        converter.Put('\0');
        upperStopped = false;  // upper-casing starts afresh after the 0
        start = stop + 1;
    }
}

}  // namespace

void ConvertBytes(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
                  ConvertCarry* carry)
{
    if (ProcessCodePage() != CodePageId::Cp932) {
        CString text(in);
        ConvertTextLiteral(text, nWordChk, rules);
        out += text.View();
        return;
    }
    const std::size_t old = out.size();
    // A letter becomes at most two bytes (one hiragana per letter at most) and every other
    // byte stays one byte.
    out.resize(old + 2 * in.size() + kSlack);
    Converter converter(out.data() + old);
    bool upperStopped = carry != nullptr && carry->upperStopped;
    ConvertPieces(reinterpret_cast<const Byte*>(in.data()), in.size(), nWordChk, rules,
                  converter, upperStopped);
    out.resize(static_cast<std::size_t>(converter.Out() - out.data()));
    if (carry != nullptr)
        carry->upperStopped = upperStopped;
}

std::size_t LastCutPoint(std::string_view in, int nWordChk, ConvertRules rules)
{
    for (std::size_t p = in.size(); p > 0; --p) {
        const auto c = static_cast<Byte>(in[p - 1]);
        const bool cut = nWordChk == 1 ? c == ' ' || c == ',' || c == '(' || c == ')' ||
                                             (rules.lfEndsWord && c == '\n') ||
                                             (rules.nulIsBoundary && c == 0)
                                       : c < 0x40;
        if (cut)
            return p;
    }
    return 0;
}

}  // namespace kotoami
