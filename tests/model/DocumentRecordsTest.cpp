#include "ArchiveReader.h"
#include "ArchiveWriter.h"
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

TEST(ReceiveCards, ArchiveAsCountAndRaw28ByteBlocks)
{
    std::vector<LEDRECEIVECARDDATA> cards(2);
    cards[0] = {1, 64, 32, 255, 254, 253, 0};
    cards[1] = {2, 128, 16, 1, 2, 3, -1};
    ArchiveWriter writer;
    storeReceiveCards(writer, cards);

    QByteArray expected;
    expected += QByteArray::fromHex("0200"); // count 2
    // card 1: nNum, nWdith, nHeight, nRed, nGreen, nBlue, reserved
    expected += QByteArray::fromHex("01000000"
                                    "40000000"
                                    "20000000"
                                    "ff000000"
                                    "fe000000"
                                    "fd000000"
                                    "00000000");
    // card 2
    expected += QByteArray::fromHex("02000000"
                                    "80000000"
                                    "10000000"
                                    "01000000"
                                    "02000000"
                                    "03000000"
                                    "ffffffff");
    ASSERT_EQ(writer.data().toHex(), expected.toHex());

    ArchiveReader reader(expected);
    std::vector<LEDRECEIVECARDDATA> loaded;
    loadReceiveCards(reader, loaded);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].nWdith, 128);
    EXPECT_EQ(loaded[1].nReserved, -1);
    EXPECT_TRUE(reader.atEnd());
}

TEST(ReceiveCards, AShortArchiveRaisesAndKeepsTheList)
{
    const std::vector<LEDRECEIVECARDDATA> before(1, LEDRECEIVECARDDATA{9, 9, 9, 9, 9, 9, 9});
    const QByteArray inputs[] = {
        QByteArray::fromHex("0200") + QByteArray(28 + 27, '\0'), // second record one byte short
        QByteArray::fromHex("ffffffffff7f"),                     // huge count, nothing behind it
        QByteArray::fromHex("01"),                               // count itself cut
    };
    for (const QByteArray& input : inputs) {
        std::vector<LEDRECEIVECARDDATA> cards = before;
        ArchiveReader reader(input);
        EXPECT_THROW(loadReceiveCards(reader, cards), ArchiveError) << input.toHex().constData();
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0].nNum, 9);
    }
}
