// The production converter (see FastConverter.h).
//
// The literal table pass replaces, row after row, every occurrence of the row's key that lies
// in letters no earlier row has taken, leftmost first. Over one run of capital letters that is
// exactly this: list every (row, position) where a key occurs, take them in the order of row,
// then position, and accept each one whose letters no accepted one holds. ResolveLetters does
// that for any run. No key holds a vowel but as its last letter, so a run falls into syllables
// that end after each vowel, and each syllable converts alone.
//
// The ASCII bytes of a text go through an automaton whose state is the syllable's consonants
// so far (up to two): one table step per byte, without a branch on what the byte is. A step
// writes eight bytes (the syllable's result once its vowel comes, or the pending consonants'
// result and the byte itself when a byte that is no letter comes) and moves the output on by
// the length that counts. A third consonant (in under one syllable in twenty) leaves the
// automaton for ResolveLetters, behind a small per-thread cache of the syllables seen; that
// keeps the table small enough to build in well under a millisecond and to stay in cache.
// Other bytes (0, and 0x80 and above) and, in word-check mode, CR stop the automaton and are
// handled one by one.
//
// In word-check mode the other bytes that end words are steps of the automaton as well, so a
// word end costs no jump (a word ends at about one byte in five, which no branch predictor
// foresees). Only a word that keeps a letter in its result (one in twenty in mail) is found
// again, back to the last byte that ends words in the text and in the result, and copied as
// typed over its result.
#include "FastConverter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "CString.h"
#include "CodePage.h"
#include "RomajiTable.h"

namespace kotoami {

namespace {

using Byte = unsigned char;

// Byte classes of the automaton: 0 stops it, 1..21 a consonant, 22..26 a vowel, kCopy an ASCII
// byte that is no letter (copied through), kEnd the end of the letters (a column of its own).
constexpr int kConsonantCount = 21;
constexpr std::uint8_t kFirstVowel = kConsonantCount + 1;
constexpr std::uint8_t kCopy = kFirstVowel + 5;
constexpr std::uint8_t kEnd = kCopy + 1;
constexpr std::uint8_t kWordEnd = kEnd + 1;  // a byte that ends a word, in word-check mode
constexpr std::uint32_t kClassStride = 32;
constexpr int kMaxStateConsonants = 2;
constexpr std::uint32_t kStateCount = (kConsonantCount + 1) * (kConsonantCount + 1);
constexpr std::uint32_t kOverflow = 0xFFFFFFFF;  // a third consonant: leave the automaton
// Bytes a caller's buffer needs beyond the result: a step writes 8 bytes and one more.
constexpr std::size_t kSlack = 16;

bool IsConsonantClass(std::uint8_t k) { return k >= 1 && k <= kConsonantCount; }
bool IsVowelClass(std::uint8_t k) { return k >= kFirstVowel && k < kCopy; }

struct alignas(16) Step {
    char bytes[8];
    std::uint32_t next;     // where the next state's row starts, in bytes, or kOverflow
    std::uint8_t length;    // bytes of the result that count
    std::uint8_t advance;   // bytes the output moves on: length, and 1 if the input byte follows
    std::uint8_t leftover;  // a letter stays in the result
    std::uint8_t flags;     // bit 0 leftover, bit 1 the input byte ends a word, bit 2 next is
                            // kOverflow
};
static_assert(sizeof(Step) == 16);

// Which class table: bit 0 upper-casing has stopped (small letters are no letters), bit 1
// word-check mode (the bytes that end words stop the automaton), bit 2 a lone LF ends words.
// Bit 3: the bytes that end words (but CR) are steps of the automaton, of class kWordEnd.
enum ClassVariant : unsigned { kStopped = 1, kWordCheck = 2, kLfEndsWord = 4, kWordEndSteps = 8 };

struct Row {
    int length;
    std::string_view value;
};

class Tables {
public:
    Tables() {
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
        for (unsigned variant = 0; variant < m_classes.size(); ++variant) {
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
        }

        // The rows that the literal pass applies: up to and including the first key "N".
        for (int r = 0; r < kRomajiRowCount; ++r) {
            const RomajiRow& row = g_RomajiTable[r];
            const std::string_view key(row.key.GetString());
            m_rows.push_back(
                {static_cast<int>(key.size()), std::string_view(row.value.GetString())});
            AddKey(key, r);
            // ConvertBytes sizes its output for at most two bytes per letter.
            if (key.empty() || m_rows.back().value.size() > 2 * key.size())
                throw std::logic_error("romaji table: a value longer than two bytes per letter");
            // A word's result is found again by the last byte before it that ends words.
            if (m_rows.back().value.find_first_of(" ,()\r\n") != std::string_view::npos)
                throw std::logic_error("romaji table: a value holds a byte that ends words");
            if (row.key == "N") break;
        }

        // The automaton: a state for every string of up to two consonants.
        m_steps.resize(static_cast<std::size_t>(kStateCount) * kClassStride);
        std::string consonants;
        std::string result;
        for (int k = 0; k <= kMaxStateConsonants; ++k) {
            int combinations = 1;
            for (int j = 0; j < k; ++j) combinations *= kConsonantCount;
            for (int combo = 0; combo < combinations; ++combo) {
                std::uint32_t state = 0;
                consonants.clear();
                for (int j = 0, rest = combo; j < k; ++j, rest /= kConsonantCount) {
                    const int cls = rest % kConsonantCount + 1;
                    state = state * (kConsonantCount + 1) + static_cast<std::uint32_t>(cls);
                    consonants += m_letterOfClass[static_cast<std::size_t>(cls)];
                }
                Step* row = &m_steps[state * kClassStride];
                for (std::uint32_t c = 1; c <= kConsonantCount; ++c) {
                    row[c].next = k < kMaxStateConsonants
                                      ? (state * (kConsonantCount + 1) + c) * kClassStride *
                                            static_cast<std::uint32_t>(sizeof(Step))
                                      : kOverflow;
                    row[c].flags = row[c].next == kOverflow ? 4 : 0;
                }
                for (std::uint8_t v = kFirstVowel; v < kCopy; ++v)
                    SetResult(row[v], consonants + m_letterOfClass[v]);
                SetResult(row[kEnd], consonants);
                row[kCopy] = row[kEnd];
                ++row[kCopy].advance;
                row[kWordEnd] = row[kCopy];
                row[kWordEnd].flags |= 2;
            }
        }

        // The capital of every double-byte character, or 0 for a pair that is no character.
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

    // The table pass over a run of capital letters, appended to out. Returns whether a letter
    // stays in the result.
    bool ResolveLetters(std::string_view run, std::string& out) const {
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

    const std::uint8_t* Classes(unsigned variant) const { return m_classes[variant].data(); }
    const Step* Steps() const { return m_steps.data(); }
    char LetterOfClass(std::uint8_t cls) const { return m_letterOfClass[cls]; }
    std::uint16_t Upper(std::uint16_t code) const { return m_upper[code]; }

private:
    // A step that ends the state's syllable with the result of letters; the next state is the
    // start.
    void SetResult(Step& step, const std::string& letters) {
        std::string result;
        step.leftover = ResolveLetters(letters, result) ? 1 : 0;
        if (result.size() > sizeof step.bytes)
            throw std::logic_error("romaji table: a syllable's result longer than eight bytes");
        std::memcpy(step.bytes, result.data(), result.size());
        step.length = static_cast<std::uint8_t>(result.size());
        step.advance = step.length;
        step.flags = step.leftover;
        step.next = 0;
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

    std::array<std::array<std::uint8_t, 256>, 16> m_classes{};
    std::array<char, 32> m_letterOfClass{};
    std::vector<Row> m_rows;
    std::vector<KeyNode> m_keyTree;
    std::vector<Step> m_steps;
    std::vector<std::uint16_t> m_upper;
};

const Tables& GetTables() {
    static const Tables tables;
    return tables;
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

class Converter {
public:
    explicit Converter(char* out)
        : m_tables(GetTables()),
          m_steps(reinterpret_cast<const char*>(m_tables.Steps())),
          m_out(out) {}

    char* Out() const { return m_out; }
    void Put(char byte) { *m_out++ = byte; }

    // Whole-text mode over a text without the 0-byte split.
    void WholeText(const Byte* in, std::size_t n, bool& upperStopped) {
        static const WordEnds none(false);
        const std::uint8_t* classes[2] = {m_tables.Classes(0), m_tables.Classes(kStopped)};
        char* o = m_out;
        bool leftover = false;
        std::size_t i = 0;
        while (i < n) {
            i = Ascii(in, i, n, classes[upperStopped ? 1 : 0], o, leftover);
            if (i < n) i = Other(in, i, n, none.ends.data(), o, upperStopped);
        }
        m_out = o;
    }

    // Word-check mode over a text without the 0-byte split.
    void Words(const Byte* in, std::size_t n, const WordEnds& wordEnds, bool lfEndsWord) {
        const bool* ends = wordEnds.ends.data();
        const unsigned variant = kWordCheck | (lfEndsWord ? kLfEndsWord : 0u);
        const std::uint8_t* classes[2] = {m_tables.Classes(variant),
                                          m_tables.Classes(variant | kStopped)};
        const std::uint8_t* wordEndSteps = m_tables.Classes(variant | kWordEndSteps);
        char* o = m_out;
        std::size_t i = 0;
        for (;;) {
            // Words of ASCII bytes, one after another, up to a CR, a 0 byte, a byte of 0x80 or
            // above or the end; the word it stops in began at wordStart.
            AsciiWord word = AsciiWords(in, i, n, wordEndSteps, o);
            i = word.end;
            const std::size_t wordStart = word.start;
            char* const wordOut = word.out;
            bool upperStopped = false;
            FullyConvertedWalk walk;
            walk.failed = word.failed;
            // The literal converter upper-cases and searches each word as a string of its own,
            // which ends at the first byte that ends words.
            while (i < n && !ends[in[i]]) {
                char* const charOut = o;
                i = Other(in, i, n, ends, o, upperStopped);
                for (const char* p = charOut; p < o; ++p) walk.Feed(static_cast<Byte>(*p));
                const std::uint8_t* cls = classes[upperStopped ? 1 : 0];
                if (!walk.skipNext) {
                    // The result is hiragana pairs, letters and ASCII bytes that are no capital,
                    // so the walk stays in step.
                    i = Ascii(in, i, n, cls, o, walk.failed);
                } else {
                    char* const runOut = o;
                    bool leftover = false;
                    i = Ascii(in, i, n, cls, o, leftover);
                    for (const char* p = runOut; p < o; ++p) walk.Feed(static_cast<Byte>(*p));
                }
            }
            if (walk.failed) {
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
    // Where AsciiWords stopped: at in[end], in a word that began at in[start] and whose result
    // so far begins at out; failed when a letter stays in that result.
    struct AsciiWord {
        std::size_t end;
        std::size_t start;
        char* out;
        bool failed;
    };

    // Word-check mode over the ASCII bytes from in[i] on, up to n or the first byte of class 0
    // in cls (whose word ends are of class kWordEnd); the result is written at out. The bytes
    // that end words go through the automaton like any other, their steps marked; only a word
    // with a letter left in its result jumps, to copy the word as typed over its result.
    AsciiWord AsciiWords(const Byte* in, std::size_t i, std::size_t n, const std::uint8_t* cls,
                         char*& out) const {
        const char* const steps = m_steps;
        const std::size_t first = i;
        char* const outStart = out;
        char* o = out;
        // Bit 0: a letter stays in the current word's result; for one step, bit 1: the word
        // ends, bit 2: a third consonant.
        std::uint32_t left = 0;
        std::uint32_t state = 0;
        for (; i < n; ++i) {
            const Byte b = in[i];
            const std::uint32_t k = cls[b];
            if (k == 0) break;
            // The fields one by one, each a load of its own, all before the output is written
            // (which could alias the table as far as the compiler knows).
            const Step* const step =
                reinterpret_cast<const Step*>(steps + state + k * sizeof(Step));
            std::uint64_t bytes;
            std::memcpy(&bytes, step->bytes, sizeof bytes);
            const std::uint32_t next = step->next;
            const std::uint32_t resultLength = step->length;
            const std::uint32_t advance = step->advance;
            left |= step->flags;
            std::memcpy(o, &bytes, sizeof bytes);
            o[resultLength] = static_cast<char>(b);
            char* const before = o;
            o += advance;
            // One jump for both rare cases.
            if (left >= 3) {
                if (left == 3) {
                    // The word that in[i] ends keeps a letter: it stays as typed.
                    const std::size_t start = WordStart(in, first, i, cls);
                    char* const wordOut = WordOut(outStart, before, cls);
                    const std::size_t length = i - start;
                    std::memcpy(wordOut, in + start, length);
                    wordOut[length] = static_cast<char>(b);
                    o = wordOut + length + 1;
                } else {
                    // in[i] is the third consonant of a syllable that began at in[i - 2].
                    const LongSyllable s = Long(in, i - kMaxStateConsonants, n, cls, o);
                    o = s.out;
                    left = (left & 1) | s.leftover;
                    i = s.end - 1;
                    state = 0;
                    continue;
                }
            }
            left = left == 1 ? 1 : 0;
            state = next;
        }
        Step last;
        std::memcpy(&last, steps + state + kEnd * sizeof(Step), sizeof last);
        std::memcpy(o, last.bytes, sizeof last.bytes);
        o += last.length;
        left |= last.leftover;
        out = o;
        return {i, WordStart(in, first, i, cls), WordOut(outStart, o, cls), left != 0};
    }

    // The start of the word that in[end] is in: after the last byte of in[first, end) that
    // ends words, or first.
    static std::size_t WordStart(const Byte* in, std::size_t first, std::size_t end,
                                 const std::uint8_t* cls) {
        while (end > first && cls[in[end - 1]] != kWordEnd) --end;
        return end;
    }

    // The same in the result from first to end: no step's result holds a byte that ends words,
    // and each such byte of the input is copied to the result.
    static char* WordOut(char* first, char* end, const std::uint8_t* cls) {
        while (end > first && cls[static_cast<Byte>(end[-1])] != kWordEnd) --end;
        return end;
    }

    // The ASCII bytes from in[i] on, through the automaton, up to n or the first byte of class
    // 0 in cls; the result is written at out. Returns the index of that byte. leftover is set
    // when a letter stays in the result.
    std::size_t Ascii(const Byte* in, std::size_t i, std::size_t n, const std::uint8_t* cls,
                      char*& out, bool& leftover) const {
        // Steps are addressed in bytes, so that the chain from one step to the next is a load
        // and an add. The address of the table is at hand in a register: a word starts here.
        const char* const steps = m_steps;
        char* o = out;
        std::uint8_t left = 0;
        std::uint32_t state = 0;
        for (; i < n; ++i) {
            const Byte b = in[i];
            const std::uint32_t k = cls[b];
            if (k == 0) break;
            // Read the step whole before writing: the output could alias it as far as the
            // compiler knows.
            Step step;
            std::memcpy(&step, steps + state + k * sizeof(Step), sizeof step);
            std::memcpy(o, step.bytes, sizeof step.bytes);
            o[step.length] = static_cast<char>(b);
            o += step.advance;
            left |= step.leftover;
            state = step.next;
            if (state == kOverflow) {
                // in[i] is the third consonant of a syllable that began at in[i - 2].
                const LongSyllable s = Long(in, i - kMaxStateConsonants, n, cls, o);
                o = s.out;
                left |= s.leftover;
                i = s.end - 1;
                state = 0;
            }
        }
        Step end;
        std::memcpy(&end, steps + state + kEnd * sizeof(Step), sizeof end);
        std::memcpy(o, end.bytes, sizeof end.bytes);
        o += end.length;
        left |= end.leftover;
        out = o;
        leftover |= left != 0;
        return i;
    }

    // A syllable of three or more consonants from in[start] on, up to its vowel or the end of
    // the letters. Returns the index after it.
    struct LongSyllable {
        std::size_t end;
        char* out;
        std::uint8_t leftover;
    };
    LongSyllable Long(const Byte* in, std::size_t start, std::size_t n, const std::uint8_t* cls,
                      char* o) const {
        std::size_t end = start;
        while (end < n && IsConsonantClass(cls[in[end]])) ++end;
        if (end < n && IsVowelClass(cls[in[end]])) ++end;
        // A two-way cache of syllables of up to seven letters, by their letters (five bits each,
        // never 0), the one used last first. A result is at most two bytes per letter.
        struct Entry {
            std::uint64_t key = 0;
            char bytes[14];
            std::uint8_t length;
            std::uint8_t leftover;
        };
        static_assert(sizeof(Entry::bytes) >= 2 * 7);
        constexpr std::size_t kCachedLetters = 7;
        constexpr unsigned kCacheBits = 10;
        thread_local std::array<std::array<Entry, 2>, std::size_t{1} << kCacheBits> cache{};
        char letters[kCachedLetters];
        const std::size_t count = end - start;
        if (count <= kCachedLetters) {
            std::uint64_t key = 0;
            for (std::size_t p = 0; p < count; ++p) {
                letters[p] = m_tables.LetterOfClass(cls[in[start + p]]);
                key = key << 5 | static_cast<std::uint64_t>(letters[p] - 'A' + 1);
            }
            std::array<Entry, 2>& set = cache[(key * 0x9E3779B97F4A7C15ULL) >> (64 - kCacheBits)];
            if (set[0].key != key) {
                std::swap(set[0], set[1]);
            }
            Entry& entry = set[0];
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
            return {end, o + entry.length, entry.leftover};
        }
        thread_local std::string word;
        thread_local std::string result;
        word.clear();
        result.clear();
        for (std::size_t p = start; p < end; ++p) word += m_tables.LetterOfClass(cls[in[p]]);
        const bool left = m_tables.ResolveLetters(word, result);
        std::memcpy(o, result.data(), result.size());
        return {end, o + result.size(), static_cast<std::uint8_t>(left ? 1 : 0)};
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
    const char* m_steps;  // the automaton's table, addressed in bytes
    char* m_out;
};

void ConvertPieces(const Byte* in, std::size_t n, int nWordChk, ConvertRules rules,
                   Converter& converter, bool& upperStopped) {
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

void ConvertBytes(std::string_view in, int nWordChk, ConvertRules rules, std::string& out,
                  ConvertCarry* carry) {
    // The tables are built from code page 932's lead bytes.
    if (ProcessCodePage() != CodePageId::Cp932)
        throw std::logic_error("fast converter: the process code page is not 932");
    const std::size_t old = out.size();
    // A letter becomes at most two bytes (one hiragana per letter at most) and every other
    // byte stays one byte.
    out.resize(old + 2 * in.size() + kSlack);
    Converter converter(out.data() + old);
    bool upperStopped = carry != nullptr && carry->upperStopped;
    ConvertPieces(reinterpret_cast<const Byte*>(in.data()), in.size(), nWordChk, rules, converter,
                  upperStopped);
    out.resize(static_cast<std::size_t>(converter.Out() - out.data()));
    if (carry != nullptr) carry->upperStopped = upperStopped;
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
