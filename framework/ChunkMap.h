#pragma once
// The long lines of an edit view held as several blocks (chunks), and the mapping between
// positions of the text and positions of the document that holds it.
//
// A line longer than kChunkMax UTF-16 units is held as blocks of kChunkMin to kChunkMax units,
// so that an edit lays out a short block instead of the whole line. Each block after the first
// of its line (a continuation) starts after a separator that is no character of the text. The
// map keeps the document positions where continuations start, ascending, so that a text
// position is a document position minus the separators before it. It knows nothing of widgets:
// the view tells it each change of its document.

#include <QString>
#include <QStringView>
#include <cstddef>
#include <utility>
#include <vector>

class ChunkMap {
public:
    static constexpr int kChunkMax = 256;
    static constexpr int kChunkMin = kChunkMax / 4;

    // Where a line (without its line break) is cut into chunks: offsets in the line, ascending,
    // none for a line of kChunkMax units or fewer. Each piece is about half of kChunkMax; a cut
    // goes after a space when one is near, so that the chunk ends read as wrapped lines, and
    // never between the halves of a surrogate pair.
    static std::vector<qsizetype> Cuts(QStringView line);

    bool Empty() const { return m_starts.empty(); }
    // The number of continuation blocks (the separators in the document).
    int Count() const { return static_cast<int>(m_starts.size()); }
    // The document positions where continuations start, ascending.
    const std::vector<int>& Starts() const { return m_starts; }
    void Assign(std::vector<int> starts) { m_starts = std::move(starts); }

    // Whether a continuation starts at the document position.
    bool IsStart(int documentPosition) const;
    // The number of continuations that start at or before the document position.
    int StartsThrough(int documentPosition) const;
    // Document position -> text position. Both sides of a separator are one text position.
    int TextPosition(int documentPosition) const {
        return documentPosition - StartsThrough(documentPosition);
    }
    // Text position -> document position. A text position at a chunk end stands for two
    // document positions: the start of the next chunk, or with atChunkEnd the end of the one
    // before it.
    int DocumentPosition(int textPosition, bool atChunkEnd = false) const;
    // The text of the document's units [from, from + documentText.size()) without the
    // separators in it (those before the continuations that start in (from, to]).
    QString TextOf(QString documentText, int from) const;

    // The block number of the line's first chunk and the number of its chunks, for a document
    // whose block at a document position has the number blockNumber(position).
    template <typename BlockNumberFn>
    std::pair<int, int> LineBlocks(int line, BlockNumberFn blockNumber) const;

    // A change of the document, in text positions.
    struct TextChange {
        int position = 0;
        int removed = 0;
        int added = 0;
        bool operator==(const TextChange&) const = default;
    };
    // Takes in a change of the document: removed units at position replaced by added ones,
    // among which continuations now start at addedStarts (ascending, within
    // (position, position + added]). Returns the change of the text; a change of the chunks
    // alone is a change of 0 units.
    TextChange Apply(int position, int removed, int added, const std::vector<int>& addedStarts);

private:
    std::vector<int> m_starts;
};

template <typename BlockNumberFn>
std::pair<int, int> ChunkMap::LineBlocks(int line, BlockNumberFn blockNumber) const {
    // Continuation i belongs to the line of its block number minus i + 1 (ascending in i).
    auto lineOf = [&](std::size_t i) { return blockNumber(m_starts[i]) - static_cast<int>(i) - 1; };
    auto firstAbove = [&](int value) {  // the first continuation of a line after value
        std::size_t lo = 0, hi = m_starts.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (lineOf(mid) <= value)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    const std::size_t before = firstAbove(line - 1);
    const std::size_t through = firstAbove(line);
    return {line + static_cast<int>(before), 1 + static_cast<int>(through - before)};
}
