#include "ChunkMap.h"

#include <algorithm>

std::vector<qsizetype> ChunkMap::Cuts(QStringView line) {
    std::vector<qsizetype> cuts;
    const qsizetype n = line.size();
    if (n <= kChunkMax) return cuts;
    constexpr qsizetype kPiece = kChunkMax / 2;
    constexpr qsizetype kLookBack = kChunkMax / 16;
    const qsizetype pieces = (n + kPiece - 1) / kPiece;
    for (qsizetype k = 1; k < pieces; ++k) {
        qsizetype cut = n * k / pieces;
        const qsizetype least = std::max(cuts.empty() ? 1 : cuts.back() + 1, cut - kLookBack);
        for (qsizetype i = cut; i >= least; --i)
            if (line[i - 1] == u' ') {
                cut = i;
                break;
            }
        if (line[cut - 1].isHighSurrogate()) ++cut;
        cuts.push_back(cut);
    }
    return cuts;
}

bool ChunkMap::IsStart(int documentPosition) const {
    return std::binary_search(m_starts.begin(), m_starts.end(), documentPosition);
}

int ChunkMap::StartsThrough(int documentPosition) const {
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), documentPosition);
    return static_cast<int>(it - m_starts.begin());
}

int ChunkMap::DocumentPosition(int textPosition, bool atChunkEnd) const {
    // Continuation i starts at text position m_starts[i] - i - 1 (ascending): count the
    // continuations that start before the position (at or before it, for the start of the next
    // chunk).
    std::size_t lo = 0, hi = m_starts.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const int start = m_starts[mid] - static_cast<int>(mid) - 1;
        if (atChunkEnd ? start < textPosition : start <= textPosition)
            lo = mid + 1;
        else
            hi = mid;
    }
    return textPosition + static_cast<int>(lo);
}

QString ChunkMap::TextOf(QString documentText, int from) const {
    const int to = from + static_cast<int>(documentText.size());
    // The separators before the continuations b in (from, to] stand at b - 1.
    const auto lo = std::upper_bound(m_starts.begin(), m_starts.end(), from);
    const auto hi = std::upper_bound(lo, m_starts.end(), to);
    if (lo == hi) return documentText;
    QString out;
    out.reserve(documentText.size() - (hi - lo));
    int piece = from;
    for (auto it = lo; it != hi; ++it) {
        out.append(QStringView(documentText).mid(piece - from, *it - 1 - piece));
        piece = *it;
    }
    out.append(QStringView(documentText).mid(piece - from));
    return out;
}

ChunkMap::TextChange ChunkMap::Apply(int position, int removed, int added,
                                     const std::vector<int>& addedStarts) {
    // The separators removed stood before the continuations that started in
    // (position, position + removed]; those added stand before the ones that start in
    // (position, position + added].
    auto lo = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    const auto hi = std::upper_bound(lo, m_starts.end(), position + removed);
    const int before = static_cast<int>(lo - m_starts.begin());
    const int removedStarts = static_cast<int>(hi - lo);
    lo = m_starts.erase(lo, hi);
    for (auto it = lo; it != m_starts.end(); ++it) *it += added - removed;
    m_starts.insert(lo, addedStarts.begin(), addedStarts.end());
    return {position - before, removed - removedStarts,
            added - static_cast<int>(addedStarts.size())};
}
