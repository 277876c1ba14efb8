/*
 * Checks the rules behind the lamp-type editor without any dialog: default pin counts per IC
 * position, pin labels and colour-order mapping, parsing of pin-count text, and how the
 * driver-chip menu covers the IC name list.
 */
#include "LampModelRules.h"
#include "IcMenu.h"
#include "IcNames.h"

#include <gtest/gtest.h>

#include <set>

TEST(LampModelRules, DefaultPinCountsByIcPosition)
{
    // Positions 87 and 99 and the out-of-range -1 and 100 give -1, while 28 and 34 give a real
    // count of 0.
    const struct
    {
        int icIndex;
        int pins; // -1: the pin count stays as it is
    } cases[] = {
        {0, 9},   {8, 9},  {55, 9}, {9, 12},  {20, 12}, {67, 12}, {73, 12},  {57, 16},
        {74, 16}, {60, 8}, {37, 6}, {86, 6},  {77, 4},  {28, 0},  {34, 0},   {1, 3},
        {5, 3},   {35, 3}, {85, 3}, {87, -1}, {99, -1}, {-1, -1}, {100, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LampModelRules::defaultPinCount(c.icIndex), c.pins) << "IC position " << c.icIndex;
}

TEST(LampModelRules, PinLabelsAndColourOrder)
{
    EXPECT_EQ(LampModelRules::pinLabels(4, false), QStringList({"R1", "G1", "B1", "R2"}));
    EXPECT_EQ(LampModelRules::pinLabels(5, true), QStringList({"R1", "G1", "B1", "W1", "R2"}));
    // 64 RGB pins make 21 full groups (63 pins) plus one more, so the last label is R22.
    EXPECT_EQ(LampModelRules::pinLabels(64, false).last(), "R22");

    // Six pins in GRB order take the entries 2, 1, 3, 5, 4, 6.
    std::vector<int> grb;
    // Entries are 1-based, and the swap repeats in each group of three, offset by 3 for the second
    // group.
    for (int i = 0; i < 6; ++i)
        grb.push_back(LampModelRules::colorOrderEntry(i, 2));
    EXPECT_EQ(grb, (std::vector<int>{2, 1, 3, 5, 4, 6}));
    EXPECT_EQ(LampModelRules::colorOrderEntry(2, 5), 1); // BGR: third pin is R
}

TEST(LampModelRules, PinCountTexts)
{
    EXPECT_EQ(LampModelRules::leadingInteger("12"), 12);
    EXPECT_EQ(LampModelRules::leadingInteger(" 7abc"), 7);
    EXPECT_EQ(LampModelRules::leadingInteger("abc"), 0);
    EXPECT_EQ(LampModelRules::leadingInteger(""), 0);
    // Digit runs too large for int clamp to INT_MAX rather than wrapping.
    EXPECT_EQ(LampModelRules::leadingInteger("99999999999"), INT_MAX);
    EXPECT_TRUE(LampModelRules::isValidPinCountText("0"));
    EXPECT_TRUE(LampModelRules::isValidPinCountText("64"));
    // Only whole texts from 0 to 64 pass; a sign, trailing letters or empty text fail.
    EXPECT_FALSE(LampModelRules::isValidPinCountText("65"));
    EXPECT_FALSE(LampModelRules::isValidPinCountText("-1"));
    EXPECT_FALSE(LampModelRules::isValidPinCountText("3x"));
    EXPECT_FALSE(LampModelRules::isValidPinCountText(""));
}

TEST(IcMenu, CoversEveryIcButTheUnlistedOnes)
{
    std::set<int> covered;
    std::set<int> commandIds;
    int items = 0;
    for (const IcMenu::Maker& maker : IcMenu::makers()) {
        for (const IcMenu::Item& item : maker.items) {
            ++items;
            commandIds.insert(item.commandId);
            // Menu names are Latin-1 C strings, matched exactly against the IC list.
            const int position = IcNames::findIcIndex(QString::fromLatin1(item.icName));
            if (position < 0)
                EXPECT_STREQ(item.icName, "UCS3903"); // the one item outside the IC list
            else
                covered.insert(position);
        }
    }
    EXPECT_EQ(IcMenu::makers().size(), 16u);
    // The set size equals the item count only if no id repeats.
    EXPECT_EQ(commandIds.size(), size_t(items)); // command ids are unique
    std::set<int> expected;
    for (int i = 0; i < IcNames::kCount; ++i) {
        // Positions 14 to 16, 63 and 87 to 97 have no menu item; every other position must be
        // covered.
        if (i != 14 && i != 15 && i != 16 && i != 63 && (i < 87 || i > 97))
            expected.insert(i);
    }
    EXPECT_EQ(covered, expected);
}
