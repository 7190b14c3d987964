#pragma once
// The marked stretches of a text (what a spell checker would underline), kept ascending and
// apart, moved with every edit of the text as an editor's moving ranges are: the owner reports
// each change of the text and the marks follow it, so that they stay on their characters until
// the owner sets them right. Positions are those of the text; nothing here draws.

#include <vector>

// A marked stretch of a text, in text positions: [from, to).
struct TextMark {
    int from = 0;
    int to = 0;
    bool operator==(const TextMark&) const = default;
};

class TextMarks {
public:
    using const_iterator = std::vector<TextMark>::const_iterator;

    // The marks, ascending and apart (an edit may leave two touching until they are replaced).
    const std::vector<TextMark>& All() const { return m_marks; }
    bool Empty() const { return m_marks.empty(); }
    void Clear() { m_marks.clear(); }

    // Moves the marks with a change of the text: removed units at position replaced by added
    // ones. A mark before the change stays, one after it moves; a mark's end inside the removed
    // units keeps its place in the added ones as far as they reach, so an edit inside a mark
    // shrinks it, and a mark the change removed whole goes. A change that replaces units by as
    // many leaves every mark where it was.
    void Move(int position, int removed, int added);

    // Makes marks (ascending, within [from, to)) the marks of the text between from and to. A
    // mark that reaches beyond from or to keeps its part outside; marks that touch become one.
    // Returns the marks that changed: those that went and those that came, for a repaint.
    std::vector<TextMark> Replace(int from, int to, const std::vector<TextMark>& marks);

    // The first mark that ends after position.
    const_iterator FirstEndingAfter(int position) const;
    // The mark that F8 goes to from a selection that starts at start (a caret, unless
    // selected): forward, the first mark that starts after it (at it too, for a caret); back,
    // the last one that starts before it; wrapping round the text's end. nullptr when there is
    // none.
    const TextMark* Next(int start, bool selected, bool forward) const;

private:
    std::vector<TextMark> m_marks;
};
