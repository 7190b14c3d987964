// The romaji table's invariants: keys and values, order, the closing "N" row.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "RomajiTable.h"

using kotoami::g_RomajiTable;
using kotoami::kRomajiRowCount;

namespace {

std::string Key(int row) { return g_RomajiTable[row - 1].key.Bytes(); }  // 1-based rows
std::string Value(int row) { return g_RomajiTable[row - 1].value.Bytes(); }

TEST(RomajiTable, KeysAndValues) {
    std::set<std::string> keys;
    for (int row = 1; row <= kRomajiRowCount; ++row) {
        SCOPED_TRACE(row);
        const std::string key = Key(row);
        const std::string value = Value(row);
        ASSERT_GE(key.size(), 1u);
        ASSERT_LE(key.size(), 4u);
        for (char c : key) EXPECT_TRUE(c >= 'A' && c <= 'Z');
        EXPECT_TRUE(keys.insert(key).second) << key << " twice";

        // 1 to 3 hiragana: lead byte 0x82 and a second byte in 0x9F-0xF1.
        ASSERT_EQ(value.size() % 2, 0u);
        ASSERT_GE(value.size(), 2u);
        ASSERT_LE(value.size(), 6u);
        for (std::size_t i = 0; i < value.size(); i += 2) {
            EXPECT_EQ(static_cast<unsigned char>(value[i]), 0x82);
            EXPECT_GE(static_cast<unsigned char>(value[i + 1]), 0x9F);
            EXPECT_LE(static_cast<unsigned char>(value[i + 1]), 0xF1);
        }
    }
}

TEST(RomajiTable, OrderPutsLongerKeysFirstAndEndsWithN) {
    // A key that contains another key stands before it: no row contains an earlier row's key.
    for (int row = 1; row <= kRomajiRowCount; ++row) {
        for (int earlier = 1; earlier < row; ++earlier) {
            EXPECT_EQ(Key(row).find(Key(earlier)), std::string::npos)
                << "row " << row << " " << Key(row) << " contains row " << earlier << " "
                << Key(earlier);
        }
    }
    // Exactly one "N", the last row.
    for (int row = 1; row < kRomajiRowCount; ++row)
        EXPECT_FALSE(g_RomajiTable[row - 1].key == "N") << row;
    EXPECT_TRUE(g_RomajiTable[kRomajiRowCount - 1].key == "N");
}

TEST(RomajiTable, Rows) {
    struct Case {
        int row;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        // The first row of each run.
        {1, "KKYA", "\x82\xc1\x82\xab\x82\xe1"},  // っきゃ
        {93, "SSHI", "\x82\xc1\x82\xb5"},         // っし
        {96, "FFA", "\x82\xc1\x82\xd3\x82\x9f"},  // っふぁ
        {107, "KYA", "\x82\xab\x82\xe1"},         // きゃ
        {204, "KKA", "\x82\xc1\x82\xa9"},         // っか
        {267, "SHI", "\x82\xb5"},                 // し
        {270, "FA", "\x82\xd3\x82\x9f"},          // ふぁ
        {281, "KA", "\x82\xa9"},                  // か
        {349, "NN", "\x82\xf1"},                  // ん
        {350, "A", "\x82\xa0"},                   // あ
        {354, "O", "\x82\xa8"},                   // お
        {355, "N", "\x82\xf1"},                   // ん
        // Rows that end a run or fill a gap.
        {106, "JJO", "\x82\xc1\x82\xb6\x82\xe5"},  // っじょ
        {224, "FFU", "\x82\xc1\x82\xd3"},          // っふ
        {251, "JJI", "\x82\xc1\x82\xb6"},          // っじ
        {348, "PO", "\x82\xdb"},                   // ぽ
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Key(c.row), c.key);
        EXPECT_EQ(Value(c.row), c.value);
    }
}

TEST(RomajiTable, KeysThatShareAValue) {
    auto valueOf = [](const std::string& key) {
        for (const auto& row : g_RomajiTable)
            if (row.key.Bytes() == key) return row.value.Bytes();
        return std::string("(missing)");
    };
    const std::set<std::string> groups[] = {
        {"SHA", "SYA"}, {"CHA", "CYA", "TYA"}, {"ZYA", "JYA", "JA"}, {"SI", "SHI"}, {"TI", "CHI"},
        {"TU", "TSU"},  {"HU", "FU"},          {"ZI", "JI"},         {"WU", "U"},   {"NN", "N"},
    };
    for (const auto& group : groups) {
        const std::string first = valueOf(*group.begin());
        EXPECT_NE(first, "(missing)");
        for (const std::string& key : group) EXPECT_EQ(valueOf(key), first) << key;
    }
    // Letters with no row of their own.
    for (const char* key : {"L", "Q", "V", "X", "C", "K", "CA", "LA", "XA"})
        EXPECT_EQ(valueOf(key), "(missing)") << key;
}

}  // namespace
