#include "TaviscoDoc.h"

#include <gtest/gtest.h>

TEST(TaviscoDoc, NewDocumentIsTitledCorvaneAndStartsEmpty)
{
    CTaviscoDoc doc;
    EXPECT_TRUE(doc.m_VPlayListData.empty());
    EXPECT_TRUE(doc.m_ledTimer.empty());
    EXPECT_TRUE(doc.m_ReceiveCardData.empty());
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("Corvane"));
}

TEST(DocumentRecords, NewRecordsHoldTheirInitialValues)
{
    const LedTimer timer;
    EXPECT_EQ(timer.nCommand, 0);
    EXPECT_EQ(timer.nMode, 0);
    EXPECT_EQ(timer.bDone, 0);
    for (BOOL day : timer.bWeekday)
        EXPECT_EQ(day, 0);
    EXPECT_TRUE(timer.strFile.isEmpty() && timer.strWeekText.isEmpty() && timer.strTimeFrom.isEmpty());

    const CPlayListData list;
    EXPECT_TRUE(list.strName.isEmpty());
    EXPECT_EQ(list.rcPlay, RECT());
    EXPECT_EQ(list.nCurFile, 0);
    EXPECT_EQ(list.nTime, 30);
    EXPECT_TRUE(list.arrFiles.isEmpty());
}
