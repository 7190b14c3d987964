#include "TextMarks.h"

#include <algorithm>
#include <iterator>

void TextMarks::Move(int position, int removed, int added) {
    // (The document reports some changes of block formats, and the chunking of a long line, as
    // the text replaced by itself: those leave every mark where it was.)
    if (removed == added) return;
    const int end = position + removed;
    const int delta = added - removed;
    auto move = [&](int p) { return p >= end ? p + delta : std::min(p, position + added); };
    auto it = std::upper_bound(m_marks.begin(), m_marks.end(), position,
                               [](int p, const TextMark& m) { return p < m.to; });
    auto out = it;
    for (; it != m_marks.end(); ++it) {
        const TextMark m{move(it->from), move(it->to)};
        if (m.from < m.to) *out++ = m;
    }
    m_marks.erase(out, m_marks.end());
}

std::vector<TextMark> TextMarks::Replace(int from, int to, const std::vector<TextMark>& marks) {
    // The marks that lie in or touch [from, to) give way to the new ones and the parts of them
    // outside it.
    const auto lo = std::lower_bound(m_marks.begin(), m_marks.end(), from,
                                     [](const TextMark& m, int p) { return m.to < p; });
    const auto hi = std::upper_bound(lo, m_marks.end(), to,
                                     [](int p, const TextMark& m) { return p < m.from; });
    std::vector<TextMark> fresh;
    fresh.reserve(marks.size() + 2);
    auto add = [&](TextMark m) {
        if (m.from >= m.to) return;
        if (!fresh.empty() && fresh.back().to >= m.from)
            fresh.back().to = std::max(fresh.back().to, m.to);
        else
            fresh.push_back(m);
    };
    if (lo != hi && lo->from < from) add({lo->from, from});
    for (const TextMark& m : marks) add({std::max(m.from, from), std::min(m.to, to)});
    if (lo != hi && std::prev(hi)->to > to) add({to, std::prev(hi)->to});
    // The marks that changed, of those that went and of those that came (both lists ascending).
    std::vector<TextMark> changed;
    auto b = fresh.cbegin();
    for (auto a = lo; a != hi || b != fresh.cend();) {
        if (b == fresh.cend() || (a != hi && a->from < b->from)) {
            changed.push_back(*a++);
        } else if (a == hi || b->from < a->from) {
            changed.push_back(*b++);
        } else {
            if (!(*a == *b)) {
                changed.push_back(*a);
                changed.push_back(*b);
            }
            ++a;
            ++b;
        }
    }
    const auto at = m_marks.erase(lo, hi);
    m_marks.insert(at, fresh.begin(), fresh.end());
    return changed;
}

TextMarks::const_iterator TextMarks::FirstEndingAfter(int position) const {
    return std::upper_bound(m_marks.begin(), m_marks.end(), position,
                            [](int p, const TextMark& m) { return p < m.to; });
}

const TextMark* TextMarks::Next(int start, bool selected, bool forward) const {
    if (m_marks.empty()) return nullptr;
    if (forward) {
        // Without a selection the caret may stand at the start of the mark to go to.
        auto it = std::lower_bound(
            m_marks.begin(), m_marks.end(), start,
            [&](const TextMark& m, int p) { return !selected ? m.from < p : m.from <= p; });
        return &*(it == m_marks.end() ? m_marks.begin() : it);
    }
    auto it = std::lower_bound(m_marks.begin(), m_marks.end(), start,
                               [](const TextMark& m, int p) { return m.from < p; });
    return &*(it == m_marks.begin() ? std::prev(m_marks.end()) : std::prev(it));
}
