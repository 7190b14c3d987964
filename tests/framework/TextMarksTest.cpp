// The marks of a text without a widget: how they replace each other, how they move with edits
// and which one F8 and Shift+F8 go to.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextMarks.h"

namespace {

std::string Describe(const std::vector<TextMark>& marks) {
    std::string s;
    for (const TextMark& m : marks)
        s += "[" + std::to_string(m.from) + "," + std::to_string(m.to) + ")";
    return s;
}

TextMarks MarksOf(const std::vector<TextMark>& marks) {
    TextMarks all;
    all.Replace(0, 1000, marks);
    return all;
}

TEST(TextMarks, ReplaceKeepsThePartsOutsideAndJoinsTouchingMarks) {
    const std::vector<TextMark> start{{3, 7}, {11, 15}, {19, 23}};
    const struct {
        int from, to;
        std::vector<TextMark> marks;
        std::vector<TextMark> after;
        std::vector<TextMark> changed;
    } cases[] = {
        // Marks reaching beyond the stretch keep their parts outside.
        {5,
         13,
         {{7, 10}},
         {{3, 5}, {7, 10}, {13, 15}, {19, 23}},
         {{3, 7}, {3, 5}, {7, 10}, {11, 15}, {13, 15}}},
        // A new mark touching an old one on either side becomes one with it.
        {7, 11, {{7, 11}}, {{3, 15}, {19, 23}}, {{3, 7}, {3, 15}, {11, 15}}},
        // Nothing new: the marks inside go, the one that touches keeps its part outside.
        {0, 19, {}, {{19, 23}}, {{3, 7}, {11, 15}}},
        // The same marks again: nothing changed, nothing to repaint.
        {0, 30, start, start, {}},
        // New marks are clipped to the stretch.
        {24,
         30,
         {{20, 26}, {28, 40}},
         {{3, 7}, {11, 15}, {19, 23}, {24, 26}, {28, 30}},
         {{24, 26}, {28, 30}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to) + " " +
                     Describe(c.marks));
        TextMarks marks = MarksOf(start);
        const std::vector<TextMark> changed = marks.Replace(c.from, c.to, c.marks);
        EXPECT_EQ(Describe(marks.All()), Describe(c.after));
        EXPECT_EQ(Describe(changed), Describe(c.changed));
    }
}

TEST(TextMarks, MoveWithEditsOfTheText) {
    const std::vector<TextMark> start{{3, 7}, {11, 15}};
    const struct {
        const char* edit;
        int position, removed, added;
        std::vector<TextMark> after;
    } cases[] = {
        {"insertion before", 0, 0, 2, {{5, 9}, {13, 17}}},
        {"insertion at a mark's end", 7, 0, 2, {{3, 7}, {13, 17}}},
        {"insertion inside", 5, 0, 3, {{3, 10}, {14, 18}}},
        {"removal inside", 4, 2, 0, {{3, 5}, {9, 13}}},
        {"removal into a mark", 1, 4, 0, {{1, 3}, {7, 11}}},
        {"removal of a whole mark", 2, 6, 0, {{5, 9}}},
        {"removal across two", 5, 8, 0, {{3, 5}, {5, 7}}},
        {"replacement inside", 12, 1, 3, {{3, 7}, {11, 17}}},
        {"same length", 4, 2, 2, {{3, 7}, {11, 15}}},
        {"after the marks", 20, 3, 0, {{3, 7}, {11, 15}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        TextMarks marks = MarksOf(start);
        marks.Move(c.position, c.removed, c.added);
        EXPECT_EQ(Describe(marks.All()), Describe(c.after));
    }
}

TEST(TextMarks, NextGoesForwardAndBackWrappingRound) {
    const TextMarks marks = MarksOf({{4, 7}, {14, 18}});
    const struct {
        int start;
        bool selected, forward;
        int from;
    } cases[] = {
        {0, false, true, 4},   {4, false, true, 4},  // a caret at a mark's start: that mark
        {4, true, true, 14},   {9, false, true, 14},  {14, true, true, 4},  // wraps round
        {20, false, true, 4},  {9, false, false, 4},  {14, true, false, 4},
        {4, false, false, 14}, {0, false, false, 14}, {20, false, false, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.selected ? " selected" : "") +
                     (c.forward ? " forward" : " back"));
        const TextMark* mark = marks.Next(c.start, c.selected, c.forward);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->from, c.from);
    }
    EXPECT_EQ(TextMarks().Next(0, false, true), nullptr);
    EXPECT_EQ(TextMarks().Next(0, false, false), nullptr);
}

}  // namespace
