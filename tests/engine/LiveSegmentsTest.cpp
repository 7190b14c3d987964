// The live segments under random edits: after every edit the converted text, spliced from the
// changes, is the conversion of the whole text, and so are its marks.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LiveSegments.h"

namespace kotoami {
namespace {

class Text : public EditedText {
public:
    std::u16string text;
    std::size_t Length() const override { return text.size(); }
    std::u16string Range(std::size_t from, std::size_t to) const override {
        return text.substr(from, to - from);
    }
};

const UnicodeForm kForm;

// The whole text converted at once, and its marks in the result.
struct Whole {
    std::u16string converted;
    std::vector<TextSpan> marks;
};

Whole ConvertWhole(std::u16string_view text, int nWordChk, ConvertRules rules) {
    EngineText input;
    kForm.ToEngine(text, input);
    std::string out;
    std::vector<UnconvertedRange> ranges;
    ConvertBytes(input.bytes, nWordChk, rules, out, nullptr, &ranges);
    Whole whole;
    whole.converted = kForm.FromEngine(out, input.standIns);
    whole.marks = SpansOfRanges(kForm, whole.converted, ranges, true);
    return whole;
}

// Marks that touch are one, as a mark of the whole text would be.
std::vector<TextSpan> Joined(const std::vector<TextSpan>& marks) {
    std::vector<TextSpan> joined;
    for (const TextSpan& m : marks) {
        if (!joined.empty() && joined.back().to == m.from)
            joined.back().to = m.to;
        else
            joined.push_back(m);
    }
    return joined;
}

// What a front end holds: the converted text and its marks, kept up to date from the changes.
struct Shown {
    std::u16string viewer;
    std::vector<TextSpan> marks;

    void Take(const LiveSegments::Change& change) {
        viewer.replace(change.viewerFrom, change.viewerTo - change.viewerFrom, change.viewer);
        const auto moved = static_cast<std::ptrdiff_t>(change.viewer.size()) -
                           static_cast<std::ptrdiff_t>(change.viewerTo - change.viewerFrom);
        // The marks before the change's span stay, those after it move.
        const TextSpan span = change.viewerMarks.span;
        const auto oldSpanEnd = static_cast<std::ptrdiff_t>(span.to) - moved;
        std::vector<TextSpan> next;
        for (const TextSpan& m : marks)
            if (m.to <= span.from) next.push_back(m);
        next.insert(next.end(), change.viewerMarks.marks.begin(), change.viewerMarks.marks.end());
        for (const TextSpan& m : marks)
            if (static_cast<std::ptrdiff_t>(m.from) >= oldSpanEnd)
                next.push_back({m.from + moved, m.to + moved});
        marks = std::move(next);
    }
};

std::u16string Repeat(std::u16string_view piece, std::size_t units) {
    std::u16string out;
    while (out.size() < units) out += piece;
    return out;
}

struct Shape {
    const char* name;
    std::u16string text;
};

std::vector<Shape> Shapes() {
    return {
        {"mail",
         Repeat(u"konnichiha, kyou ha PDF wo okurimasu (mail).\r\nonegaishimsu\r\n", 24000)},
        {"lines", Repeat(u"kyouhaiitenkidesune\nあしたもはれ\n", 24000)},
        {"prose", Repeat(u"今日は良い天気です。明日も晴れるでしょう。", 16000)},
        {"word", Repeat(u"kyouhaiitenkidesunennkka", 24000)},
        {"kana word", Repeat(u"kaあkiアku漢", 24000)},
    };
}

// Edits that move cut points: delimiters typed and removed, line ends, letters that join two
// words or leave one as typed, characters of two bytes, a 0 and pastes.
const std::u16string kInserts[] = {
    u" ",
    u",",
    u"\r",
    u"\n",
    u"\r\n",
    u"k",
    u"a",
    u"n",
    u"L",
    u"KA",
    u"\U0001F600",
    u"あ",
    std::u16string(1, u'\0'),
    u"(sushi)",
    u"\uF70D",
};

TEST(LiveSegments, RandomEditsKeepTheConversionTrueToTheWholeText) {
    const ConvertRules ruleSets[] = {{true, false}, {true, true}, {false, false}};
    for (const Shape& shape : Shapes())
        for (const int nWordChk : {1, 0})
            for (const ConvertRules& rules : ruleSets) {
                SCOPED_TRACE(std::string(shape.name) + (nWordChk == 1 ? " word check" : " whole") +
                             (rules.lfEndsWord ? " lf" : ""));
                LiveSegments live(kForm);
                Text text;
                text.text = shape.text;
                LiveSegments::Change change;
                live.Convert(text, nWordChk, rules, change);
                Shown shown;
                shown.Take(change);
                EXPECT_GT(live.SegmentLengths().size(), 5u);
                std::mt19937 rng(7);
                for (int edit = 0; edit < 200; ++edit) {
                    const std::size_t at = rng() % (text.text.size() + 1);
                    const std::size_t removed =
                        rng() % 2 == 0 ? rng() % (rng() % 10 == 0 ? 5000 : 3) : 0;
                    const std::size_t end = std::min(text.text.size(), at + removed);
                    std::u16string inserted = kInserts[rng() % std::size(kInserts)];
                    if (rng() % 20 == 0) inserted = shape.text.substr(rng() % 1000, 3000);
                    text.text.replace(at, end - at, inserted);
                    if (!live.Update(text, at, at + inserted.size(), change)) {
                        live.Convert(text, nWordChk, rules, change);
                        shown = {};
                    }
                    shown.Take(change);
                    if (edit % 10 != 0) continue;
                    SCOPED_TRACE("edit " + std::to_string(edit));
                    const Whole whole = ConvertWhole(text.text, nWordChk, rules);
                    ASSERT_TRUE(shown.viewer == whole.converted);
                    ASSERT_EQ(Joined(shown.marks), whole.marks);
                    ASSERT_EQ(Joined(live.ViewerMarks()), whole.marks);
                }
            }
}

// Edits one after another, each checked against the whole text's conversion; returns how many
// code units of the converted text each one replaced.
struct Edit {
    std::size_t at;
    std::size_t removed;
    std::u16string inserted;
};

std::vector<std::size_t> CheckEdits(std::u16string start, int nWordChk, ConvertRules rules,
                                    const std::vector<Edit>& edits) {
    LiveSegments live(kForm);
    Text text;
    text.text = std::move(start);
    LiveSegments::Change change;
    live.Convert(text, nWordChk, rules, change);
    Shown shown;
    shown.Take(change);
    std::vector<std::size_t> replaced;
    for (const auto& [at, removed, inserted] : edits) {
        SCOPED_TRACE("edit at " + std::to_string(at));
        text.text.replace(at, removed, inserted);
        EXPECT_TRUE(live.Update(text, at, at + inserted.size(), change));
        shown.Take(change);
        replaced.push_back(change.viewerTo - change.viewerFrom);
        const Whole whole = ConvertWhole(text.text, nWordChk, rules);
        EXPECT_TRUE(shown.viewer == whole.converted);
        EXPECT_EQ(Joined(shown.marks), whole.marks);
    }
    return replaced;
}

// A word longer than a segment is converted in pieces: a letter left in one piece keeps the
// whole word as typed (all of it shown again), an edit in another piece keeps that verdict and
// converts one piece again, and taking the letter out converts the whole word again.
TEST(LiveSegments, AWordInPiecesHasOneVerdict) {
    const std::vector<std::size_t> replaced =
        CheckEdits(Repeat(u"kakiku", 72000), 1, {true, false},
                   {{3000, 0, u"q"}, {9001, 0, u"ke"}, {200, 0, u"ko"}, {60000, 0, u"sa"}});
    ASSERT_EQ(replaced.size(), 4u);
    EXPECT_GE(replaced[0], 36000u);  // the converted word, one code unit a syllable
    EXPECT_LT(replaced[1], 8192u);
    EXPECT_LT(replaced[2], 8192u);
    EXPECT_LT(replaced[3], 8192u);
    const std::vector<std::size_t> back =
        CheckEdits(u"q" + Repeat(u"kakiku", 72000), 1, {true, false}, {{0, 1, u""}});
    EXPECT_GE(back.at(0), 72000u);  // the word as typed, gone
}

// Whole-text mode without the 0-byte rule: a 0 stops upper-casing for good, so a 0 typed near
// the start changes the conversion of every segment after it; an edit after it does not.
TEST(LiveSegments, ACarryChangeReachesTheRestOfTheText) {
    const std::u16string text = Repeat(u"kyou ha ii tenki desu ", 200000);
    const std::vector<std::size_t> replaced = CheckEdits(
        text, 0, {false, false}, {{10, 0, std::u16string(1, u'\0')}, {100000, 0, u"ka"}});
    ASSERT_EQ(replaced.size(), 2u);
    EXPECT_GT(replaced[0], text.size() / 2);
    EXPECT_LT(replaced[1], 8192u);
}

}  // namespace
}  // namespace kotoami
