// The chunks of long lines without a widget: where lines are cut, and the mapping between text
// and document positions held against a model document in which the separators are characters
// of their own, through random edits.

#include <gtest/gtest.h>

#include <QString>
#include <random>
#include <vector>

#include "ChunkMap.h"

namespace {

// A document as a string: '|' is the separator before a continuation, '\n' a line break.
constexpr char16_t kSeparator = u'|';

std::vector<int> StartsOf(const QString& document) {
    std::vector<int> starts;
    for (qsizetype i = 0; i < document.size(); ++i)
        if (document[i] == kSeparator) starts.push_back(static_cast<int>(i + 1));
    return starts;
}

ChunkMap MapOf(const QString& document) {
    ChunkMap map;
    map.Assign(StartsOf(document));
    return map;
}

int ModelTextPosition(const QString& document, int documentPosition) {
    return documentPosition - static_cast<int>(document.left(documentPosition).count(kSeparator));
}

TEST(ChunkMap, CutsKeepEveryPieceWithinTheChunkSizesAfterASpaceAndOffSurrogatePairs) {
    const QString emoji = QStringLiteral("\U0001F600");
    const struct {
        const char* name;
        QString line;
    } cases[] = {
        {"short", QString(ChunkMap::kChunkMax, u'a')},
        {"one over", QString(ChunkMap::kChunkMax + 1, u'a')},
        {"no space", QString(5000, u'a')},
        {"words", QStringLiteral("konnichiha sekai ").repeated(300)},
        {"surrogate pairs", emoji.repeated(1500)},
        {"odd surrogates", (QStringLiteral("a") + emoji).repeated(800)},
        {"spaces only", QString(700, u' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<qsizetype> cuts = ChunkMap::Cuts(c.line);
        if (c.line.size() <= ChunkMap::kChunkMax) {
            EXPECT_TRUE(cuts.empty());
            continue;
        }
        ASSERT_FALSE(cuts.empty());
        qsizetype last = 0;
        for (std::size_t i = 0; i <= cuts.size(); ++i) {
            const qsizetype cut = i < cuts.size() ? cuts[i] : c.line.size();
            EXPECT_GE(cut - last, ChunkMap::kChunkMin) << "piece " << i;
            EXPECT_LE(cut - last, ChunkMap::kChunkMax) << "piece " << i;
            if (i < cuts.size()) {
                EXPECT_FALSE(c.line[cut - 1].isHighSurrogate()) << cut;
            }
            last = cut;
        }
    }
    // A line of words is cut after a space.
    for (qsizetype cut : ChunkMap::Cuts(QStringLiteral("konnichiha sekai ").repeated(300)))
        EXPECT_EQ(QStringLiteral("konnichiha sekai ").repeated(300)[cut - 1], u' ') << cut;
}

TEST(ChunkMap, PositionsAndTextMatchTheModelDocument) {
    // Continuations after one another, at the start of a line, and a line break between.
    const QString document = QStringLiteral("abcd|efg|h|ij\nkl|mnop\n|q");
    const ChunkMap map = MapOf(document);
    const int length = static_cast<int>(document.size());
    for (int p = 0; p <= length; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(map.TextPosition(p), ModelTextPosition(document, p));
        EXPECT_EQ(map.IsStart(p), p > 0 && document[p - 1] == kSeparator);
    }
    // Each text position stands for the last document position that maps to it, or with
    // atChunkEnd the first (the end of the chunk before a separator).
    const int textLength = ModelTextPosition(document, length);
    for (int t = 0; t <= textLength; ++t) {
        SCOPED_TRACE(t);
        int first = -1, last = -1;
        for (int p = 0; p <= length; ++p)
            if (ModelTextPosition(document, p) == t) {
                if (first < 0) first = p;
                last = p;
            }
        EXPECT_EQ(map.DocumentPosition(t), last);
        EXPECT_EQ(map.DocumentPosition(t, true), first);
    }
    // The text of any stretch of the document: the separators in it left out.
    for (int from = 0; from <= length; ++from)
        for (int to = from; to <= length; ++to) {
            QString expected = document.mid(from, to - from);
            expected.remove(kSeparator);
            EXPECT_EQ(map.TextOf(document.mid(from, to - from), from), expected)
                << from << ".." << to;
        }
}

TEST(ChunkMap, LineBlocksCountTheChunksOfEachLine) {
    const QString document = QStringLiteral("a|b|c\nd\ne|f\n|g\nh");
    const ChunkMap map = MapOf(document);
    // Blocks end at separators and line breaks alike.
    auto blockNumber = [&](int position) {
        int n = 0;
        for (int i = 0; i < position; ++i)
            if (document[i] == kSeparator || document[i] == u'\n') ++n;
        return n;
    };
    const std::pair<int, int> expected[] = {{0, 3}, {3, 1}, {4, 2}, {6, 2}, {8, 1}};
    for (int line = 0; line < 5; ++line) {
        SCOPED_TRACE(line);
        EXPECT_EQ(map.LineBlocks(line, blockNumber), expected[line]);
    }
}

TEST(ChunkMap, ApplyFollowsRandomEditsOfTheDocument) {
    // Edits of every kind: separators removed and added, at and around continuation starts;
    // the map told each as the view's document reports it.
    std::mt19937 random(26);
    const QString alphabet = QStringLiteral("ab|\n");
    QString document = QStringLiteral("abc|def|gh\nij|kl");
    ChunkMap map = MapOf(document);
    for (int step = 0; step < 3000; ++step) {
        const int length = static_cast<int>(document.size());
        const int position = std::uniform_int_distribution<int>(0, length)(random);
        const int removed =
            std::uniform_int_distribution<int>(0, std::min(4, length - position))(random);
        QString inserted;
        for (int n = std::uniform_int_distribution<int>(0, 4)(random); n > 0; --n)
            inserted += alphabet[std::uniform_int_distribution<int>(0, 3)(random)];
        const QString before = document;
        document.replace(position, removed, inserted);
        std::vector<int> addedStarts;
        for (int i = 0; i < inserted.size(); ++i)
            if (inserted[i] == kSeparator) addedStarts.push_back(position + i + 1);
        SCOPED_TRACE(before.toStdString() + " -> " + document.toStdString());
        const ChunkMap::TextChange change =
            map.Apply(position, removed, int(inserted.size()), addedStarts);
        ASSERT_EQ(map.Starts(), StartsOf(document));
        const ChunkMap::TextChange expected{
            ModelTextPosition(before, position),
            removed - static_cast<int>(before.mid(position, removed).count(kSeparator)),
            static_cast<int>(inserted.size() - inserted.count(kSeparator))};
        ASSERT_EQ(change, expected);
        if (document.size() > 60) {
            document = document.left(20);
            map = MapOf(document);
        }
    }
}

}  // namespace
