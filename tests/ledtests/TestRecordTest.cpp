/*
 * Tests the TESTPARAM and EFFECTPARAM records: their copies are deep, self-assignment keeps every
 * field, colourSequence picks its list by bGradientTransition, and isStop looks only at clr[0].
 */
#include "TESTPARAM.h"

#include <gtest/gtest.h>

TEST(TestRecord, EffectRecordCopiesAreDeep)
{
    EFFECTPARAM source;
    source.vecKeyColors = {0x0000FF, 0x00FF00};
    source.vecTransColors = {0x000001};
    source.strReserved1 = QStringLiteral("a");
    source.szText[0] = u'x';

    TESTPARAM request;
    request.effect = source;
    // The copy is taken before request changes, so a deep copy keeps the old vector and text.
    const TESTPARAM copy = request;
    request.effect.vecKeyColors.push_back(0xFF0000);
    request.effect.szText[0] = u'y';

    EXPECT_EQ(copy.effect.vecKeyColors, (std::vector<COLORREF>{0x0000FF, 0x00FF00}));
    EXPECT_EQ(copy.effect.szText[0], u'x');
    EXPECT_EQ(source.vecKeyColors.size(), 2u);

    EFFECTPARAM& alias = source;
    source = alias; // assignment to itself keeps everything
    EXPECT_EQ(source.vecKeyColors, (std::vector<COLORREF>{0x0000FF, 0x00FF00}));
    EXPECT_EQ(source.vecTransColors, (std::vector<COLORREF>{0x000001}));
    EXPECT_EQ(source.strReserved1, QStringLiteral("a"));
}

TEST(TestRecord, TheColourSequenceFollowsTheTransitionFlag)
{
    EFFECTPARAM effect;
    effect.vecKeyColors = {1, 2};
    effect.vecTransColors = {3};
    EXPECT_EQ(effect.colourSequence(), (std::vector<COLORREF>{1, 2}));
    // With the flag set, the transition colours are returned instead of the key colours.
    effect.bGradientTransition = 1;
    EXPECT_EQ(effect.colourSequence(), (std::vector<COLORREF>{3}));
}

TEST(TestRecord, OnlyTheFirstColourAllOnesIsAStop)
{
    TESTPARAM request;
    EXPECT_FALSE(request.isStop());
    request.clr[1] = 0xFFFFFFFF;
    EXPECT_FALSE(request.isStop());
    // clr[0] all ones makes a stop whatever nKind holds, while all ones in clr[1] does not.
    request.clr[0] = 0xFFFFFFFF;
    request.nKind = TESTPARAM::KindGrid;
    EXPECT_TRUE(request.isStop());
}
