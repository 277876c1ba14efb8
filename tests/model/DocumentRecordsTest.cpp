/*
 * Tests the document's record types and their archive form. It covers a new CTaviscoDoc, freshly
 * built records, receive cards stored as a 16-bit count followed by 28-byte blocks, and play-list
 * records stored through ArchiveObjectWriter with class and object references. Writers append to
 * an ArchiveWriter, readers consume an ArchiveReader and raise ArchiveError with a kind, and
 * failed loads leave the caller's list alone. Object indices run across a whole writer or reader,
 * so the order of Store and Load calls decides every reference.
 */
#include "ArchiveObjects.h"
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
    // OnNewDocument succeeds and sets the title.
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
    // nTime starts at 30, the only non-zero initial value checked here; a play-list record read
    // back from an archive has it too.
    EXPECT_EQ(list.nTime, 30);
    EXPECT_TRUE(list.arrFiles.isEmpty());
}

TEST(ReceiveCards, ArchiveAsCountAndRaw28ByteBlocks)
{
    std::vector<LEDRECEIVECARDDATA> cards(2);
    // Each card is seven 32-bit ints, 28 bytes, in the order the expected bytes below give.
    cards[0] = {1, 64, 32, 255, 254, 253, 0};
    cards[1] = {2, 128, 16, 1, 2, 3, -1};
    ArchiveWriter writer;
    storeReceiveCards(writer, cards);

    QByteArray expected;
    // The count is 16 bits, little-endian.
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
    // The reader is at its end, so nothing follows the two cards.
    EXPECT_TRUE(reader.atEnd());
}

TEST(ReceiveCards, AShortArchiveRaisesAndKeepsTheList)
{
    const std::vector<LEDRECEIVECARDDATA> before(1, LEDRECEIVECARDDATA{9, 9, 9, 9, 9, 9, 9});
    // Each input runs out of bytes before the cards it announces. Two cards need 56 bytes after
    // the count, and the first input gives 55.
    const QByteArray inputs[] = {
        QByteArray::fromHex("0200") + QByteArray(28 + 27, '\0'), // second record one byte short
        QByteArray::fromHex("ffffffffff7f"),                     // huge count, nothing behind it
        QByteArray::fromHex("01"),                               // count itself cut
    };
    for (const QByteArray& input : inputs) {
        std::vector<LEDRECEIVECARDDATA> cards = before;
        ArchiveReader reader(input);
        // After the throw, the list still holds its one card with nNum 9, so a failed load leaves
        // the caller's vector unchanged.
        EXPECT_THROW(loadReceiveCards(reader, cards), ArchiveError) << input.toHex().constData();
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(cards[0].nNum, 9);
    }
}

// ---- play-list records in an archive ----

namespace {

// The class identity of a first play-list record: new-class tag, schema, name length, name.
QByteArray playListIdentity()
{
    // Each number is 16-bit little-endian, and 13 is the length of "CPlayListData".
    return QByteArray::fromHex("ffff")   // new class
           + QByteArray::fromHex("0100") // schema 1
           + QByteArray::fromHex("0d00") // name length 13
           + QByteArray("CPlayListData");
}

} // namespace

TEST(PlayListArchive, ARecordIsItsClassIdentityAloneAndReadsBackEmpty)
{
    CPlayListData filled;
    filled.strName = QStringLiteral("list");
    filled.rcPlay = RECT{1, 2, 3, 4};
    filled.nCurFile = 5;
    filled.nTime = 6;
    filled.arrFiles = QStringList{QStringLiteral("a.jpg")};
    ArchiveWriter writer;
    ArchiveObjectWriter objects(writer);
    StorePlayListData(objects, &filled);
    // Only the identity is written; none of the filled fields reaches the archive.
    ASSERT_EQ(writer.data().toHex(), playListIdentity().toHex()) << "no field of the record is stored";

    ArchiveReader reader(writer.data());
    ArchiveObjectReader loaded(reader);
    // The record read back therefore holds a new record's initial values, not the ones that were
    // filled in.
    const std::shared_ptr<CPlayListData> record = LoadPlayListData(loaded);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->strName.isEmpty());
    EXPECT_EQ(record->rcPlay, RECT());
    EXPECT_EQ(record->nCurFile, 0);
    EXPECT_EQ(record->nTime, 30);
    EXPECT_TRUE(record->arrFiles.isEmpty());
    EXPECT_TRUE(reader.atEnd());
}

TEST(PlayListArchive, LaterRecordsReferToTheClassAndRepeatsToTheRecord)
{
    CPlayListData first;
    CPlayListData second;
    ArchiveWriter writer;
    ArchiveObjectWriter objects(writer);
    StorePlayListData(objects, &first);
    StorePlayListData(objects, &second);
    StorePlayListData(objects, &first);
    StorePlayListData(objects, nullptr);

    QByteArray expected = playListIdentity(); // index 1 the class, index 2 the first record
    expected += QByteArray::fromHex("0180");  // the second record: class 1 (0x8000 | 1), index 3
    expected += QByteArray::fromHex("0200");  // the first record again: object 2
    expected += QByteArray::fromHex("0000");  // no record: the null tag
    ASSERT_EQ(writer.data().toHex(), expected.toHex());

    ArchiveReader reader(expected);
    ArchiveObjectReader loaded(reader);
    const auto a = LoadPlayListData(loaded);
    const auto b = LoadPlayListData(loaded);
    const auto c = LoadPlayListData(loaded);
    const auto none = LoadPlayListData(loaded);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The two distinct records load as distinct objects, while the repeated reference returns the
    // very same shared object as the first.
    EXPECT_NE(a, b);
    EXPECT_EQ(c, a);
    EXPECT_EQ(b->nTime, 30);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(reader.atEnd());
}

TEST(PlayListArchive, ForeignOrDamagedIdentitiesAreRefused)
{
    const struct
    {
        const char* what;
        QByteArray bytes;
        ArchiveError::Kind kind;
    } cases[] = {
        {"another class",
         QByteArray::fromHex("ffff"
                             "0100"
                             "0500") +
             QByteArray("CData"),
         ArchiveError::Kind::BadFormat},
        {"another schema",
         QByteArray::fromHex("ffff"
                             "0200"
                             "0d00") +
             QByteArray("CPlayListData"),
         ArchiveError::Kind::BadFormat},
        {"name cut short",
         QByteArray::fromHex("ffff"
                             "0100"
                             "0d00") +
             QByteArray("CPlayList"),
         ArchiveError::Kind::EndOfData},
        {"name of 64 characters",
         QByteArray::fromHex("ffff"
                             "0100"
                             "4000") +
             QByteArray(64, 'C'),
         ArchiveError::Kind::BadFormat},
        {"reference to no object", QByteArray::fromHex("0200"), ArchiveError::Kind::BadFormat},
        {"reference to no class", QByteArray::fromHex("0180"), ArchiveError::Kind::BadFormat},
        {"big reference to no object",
         QByteArray::fromHex("ff7f"
                             "05000000"),
         ArchiveError::Kind::BadFormat},
        {"tag cut short", QByteArray::fromHex("ff"), ArchiveError::Kind::EndOfData},
    };
    // Each input must throw with the listed kind: EndOfData when bytes run out, BadFormat when
    // they are present but wrong. A name of 64 characters with all its bytes present counts as
    // BadFormat.
    for (const auto& c : cases) {
        ArchiveReader reader(c.bytes);
        ArchiveObjectReader loaded(reader);
        try {
            LoadPlayListData(loaded);
            ADD_FAILURE() << c.what << " was read";
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.what;
        }
    }

    // A reference to the class where a record belongs is refused as well.
    QByteArray classAsObject = playListIdentity() + QByteArray::fromHex("0100");
    // After the identity, 01 00 refers to index 1, the class. The first load succeeds, and the
    // second throws because a class stands where a record belongs.
    ArchiveReader reader(classAsObject);
    ArchiveObjectReader loaded(reader);
    ASSERT_NE(LoadPlayListData(loaded), nullptr);
    EXPECT_THROW(LoadPlayListData(loaded), ArchiveError);
}

TEST(PlayListArchive, IndicesFrom0x7FFFOnTakeTheLongForm)
{
    // Index 1 is the class, records take 2, 3, ...: the 32766th record has index 0x7FFF.
    std::vector<CPlayListData> records(32766);
    // 32766 records take indices 2 to 32767, so the last has index 0x7FFF.
    ArchiveWriter writer;
    ArchiveObjectWriter objects(writer);
    for (const CPlayListData& record : records)
        StorePlayListData(objects, &record);
    const qint64 before = writer.size();
    // The repeat of the last record is written as the marker ff7f followed by 0x7FFF in 32 bits;
    // records[0] keeps index 2 in the 2-byte form.
    StorePlayListData(objects, &records.back());
    StorePlayListData(objects, &records[0]);
    // 0x7FFF, then the index in 32 bits; an earlier record keeps the short form.
    EXPECT_EQ(writer.data().mid(before).toHex(), QByteArray::fromHex("ff7f"
                                                                     "ff7f0000"
                                                                     "0200")
                                                     .toHex());

    ArchiveReader reader(writer.data());
    ArchiveObjectReader loaded(reader);
    std::vector<std::shared_ptr<CPlayListData>> read;
    for (std::size_t i = 0; i < records.size(); ++i)
        read.push_back(LoadPlayListData(loaded));
    // The long-form reference resolves to the same shared object as the last record read.
    EXPECT_EQ(LoadPlayListData(loaded), read.back());
    EXPECT_EQ(LoadPlayListData(loaded), read.front());
    EXPECT_TRUE(reader.atEnd());
}
