/*
 * Checks how LampTypeList turns the lamp list that RavendoPlugin hands over as JSON into
 * LampTypeRecord entries. With no plug-in, or one cut short, the JSON is empty and readLampTypes
 * falls back to two built-in types, TM1812 and DMX512, and names the current lamp type. With the
 * real library copied into a temporary folder, the plug-in's own list is read in its order.
 * Further cases feed readLampTypes JSON by hand to pin down how fields are converted, how the
 * top-level count and each pin-count win over the lengths of their arrays, and what text that is
 * no lamp document does to a list already held.
 */
#include "LampTypeList.h"
#include "RavendoPlugin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using LampTypeList::LampTypes;

namespace {

// Wraps `lights`, the records' text without brackets, in the shape readLampTypes reads: name
// "lights", the count and the array. The count is written as given, so a case can make it disagree
// with the array.
QByteArray lampJson(const QByteArray& lights, int count)
{
    return "{ \"name\" : \"lights\", \"count\" : " + QByteArray::number(count) + ", \"lights\" : [" + lights +
           "] }";
}

// The built-ins must be the list's last two entries, at `from` and `from + 1`: pass 0 for a list
// that was empty, or the number of entries it held before they were appended.
void expectBuiltIns(const LampTypes& types, size_t from)
{
    ASSERT_EQ(types.size(), from + 2);
    const LampTypeRecord& tm = types[from];
    EXPECT_EQ(tm.name, "TM1812");
    EXPECT_EQ(tm.icNum, 20);
    // TM1812 has twelve pins, numbered 1 to 12, one byte each.
    EXPECT_EQ(tm.pins, QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c"));
    EXPECT_EQ(tm.whiteRate, 100);
    EXPECT_EQ(tm.adjustRed, 100);
    EXPECT_EQ(tm.adjustAddBright, 100);
    EXPECT_EQ(tm.grayBit, 8);
    EXPECT_EQ(tm.gamma, 1.0f);
    EXPECT_FALSE(tm.useWhite);
    const LampTypeRecord& dmx = types[from + 1];
    EXPECT_EQ(dmx.name, "DMX512");
    EXPECT_EQ(dmx.icNum, 5);
    EXPECT_EQ(dmx.pins, QByteArray("\x01\x02\x03"));
}

} // namespace

TEST(LampTypes, WithoutThePluginTheBuiltInTypes)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // An empty folder holds no libRavendo.so, so the plug-in stays unloaded and takeJsonLights
    // gives empty JSON.
    RavendoPlugin plugin(empty.path());
    EXPECT_FALSE(plugin.isLoaded());
    const QByteArray json = LampTypeList::takeJsonLights(plugin);
    EXPECT_TRUE(json.isEmpty());

    LampTypes types;
    QString lampType;
    // Empty JSON makes readLampTypes append the built-ins and name DMX512 as the lamp type.
    LampTypeList::readLampTypes(types, lampType, json);
    expectBuiltIns(types, 0);
    EXPECT_EQ(lampType, "DMX512");
}

// A plug-in cut short (as by head -c) is refused with its name before the loader maps it, which
// would fault on the first page past the file's end: the built-in types then, and the reason is
// the operator's to hear, since the file is there.
TEST(LampTypes, APluginCutShortIsRefusedWithItsName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile whole(QStringLiteral(LED_PROGRAM_DIR "/libRavendo.so"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QString path = dir.filePath(QStringLiteral("libRavendo.so"));
    QFile cut(path);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Only the first 8192 bytes of the real library, so the file exists but ends early.
    cut.write(whole.read(8192));
    cut.close();

    const RavendoPlugin plugin(dir.path());
    EXPECT_FALSE(plugin.isLoaded());
    EXPECT_FALSE(plugin.missing());
    EXPECT_EQ(plugin.getJsonLights(), nullptr);
    EXPECT_EQ(plugin.showSetLightDlg(), nullptr);
    // The error begins with the cut file's full path, so the operator learns which file to
    // replace.
    EXPECT_TRUE(plugin.error().startsWith(path + QStringLiteral(" is cut short")))
        << plugin.error().toStdString();
    EXPECT_TRUE(LampTypeList::takeJsonLights(plugin).isEmpty());
}

TEST(LampTypes, FromThePluginInItsOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fresh folder, so the copied plug-in finds nothing of its own beside it.
    ASSERT_TRUE(QFile::copy(LED_PROGRAM_DIR "/libRavendo.so", dir.filePath("libRavendo.so")));
    RavendoPlugin plugin(dir.path());
    ASSERT_TRUE(plugin.isLoaded());
    ASSERT_NE(plugin.freeJsonLights(), nullptr);

    LampTypes types;
    QString lampType;
    LampTypeList::readLampTypes(
        types, lampType, LampTypeList::takeJsonLights(plugin.getJsonLights(), plugin.freeJsonLights()));
    // No Light.dat beside the plug-in: its two default types, which match the built-in ones.
    expectBuiltIns(types, 0);
    EXPECT_TRUE(lampType.isEmpty()); // only the built-in fallback sets it
}

TEST(LampTypes, ReadingTheJson)
{
    // Record A has an ic-num and a pin of 300; the second has more pins than its pin-count; C has
    // no pins, a gamma that is exactly the float 2.2f written as a double, and use-white as a JSON
    // boolean.
    const QByteArray three =
        lampJson(R"({ "light-name" : "A", "ic-num" : 20, "pin-count" : 2, "pin" : [ 1, 300 ] },
                                         { "light-name" : "\u706f", "pin-count" : 3, "pin" : [ 1, 2, 3, 4 ] },
                                         { "light-name" : "C", "gammaValue" : 2.2000000476837158, "use-white" : true,
                                           "is-oe-reverse" : 1, "sup1" : -1, "grayBit" : 12 })",
                 3);
    LampTypes types;
    QString lampType;
    LampTypeList::readLampTypes(types, lampType, three);
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].name, "A");
    EXPECT_EQ(types[0].icNum, 20);
    EXPECT_EQ(types[0].pins, QByteArray("\x01\x2c")); // 300 keeps its low 8 bits: 44
    EXPECT_EQ(types[1].name, QString::fromUtf8("灯"));
    EXPECT_EQ(types[1].pins, QByteArray("\x01\x02\x03")); // pin-count wins over the array
    EXPECT_EQ(types[2].gamma, 2.2f);
    EXPECT_FALSE(types[2].useWhite); // a JSON true is not an integer
    EXPECT_TRUE(types[2].isOeReverse);
    EXPECT_EQ(types[2].sup1, -1);
    EXPECT_EQ(types[2].grayBit, 12);
    // With no pin-count, the record has no pins at all.
    EXPECT_TRUE(types[2].pins.isEmpty());
}

TEST(LampTypes, CountsThatDisagreeWithTheArrays)
{
    struct Case
    {
        const char* what;
        QByteArray json;
        size_t records;
        int pinsOfFirst;
    };
    // A's pin-count 5 exceeds its one pin, so its pins are 9 followed by four zeros, whatever the
    // list's count.
    const QByteArray two =
        R"({ "light-name" : "A", "pin-count" : 5, "pin" : [ 9 ] }, { "light-name" : "B" })";
    const Case cases[] = {
        {"count below the array", lampJson(two, 1), 1, 5},
        {"count beyond the array", lampJson(two, 4), 4, 5},
        {"count 0", lampJson(two, 0), 0, 0},
        {"huge counts are bounded", lampJson(R"({ "pin-count" : 2147483647, "pin" : [ 9 ] })", 2147483647),
         size_t(LampTypeList::kMaxLampTypes), LampTypeList::kMaxPinsPerLamp},
        {"not the lamp list", R"({ "name" : "other", "count" : 1, "lights" : [ {} ] })", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One record beforehand shows the list is replaced: "count 0" must leave zero entries, not
        // one.
        LampTypes types(1); // an old list is replaced
        QString lampType;
        LampTypeList::readLampTypes(types, lampType, c.json);
        ASSERT_EQ(types.size(), c.records);
        if (c.records == 0)
            continue;
        EXPECT_EQ(types[0].pins.size(), c.pinsOfFirst);
        // The first two pin bytes are 9 then 0, cut to pinsOfFirst: five pins compare "\x09\x00".
        EXPECT_EQ(types[0].pins.left(2), QByteArray("\x09\x00", std::min(2, c.pinsOfFirst)));
        if (c.records == 4) {
            EXPECT_TRUE(types[3].name.isEmpty());
            EXPECT_EQ(types[3].icNum, 0);
            EXPECT_TRUE(types[3].pins.isEmpty());
        }
    }
}

TEST(LampTypes, TextThatIsNotALampDocument)
{
    LampTypes types(1);
    QString lampType;
    // Text that does not parse adds the built-ins after the one record already held, giving three
    // entries.
    LampTypeList::readLampTypes(types, lampType, "not json");
    expectBuiltIns(types, 1); // appended to what the list held

    LampTypes kept(2);
    // A JSON array parses but is no object: no built-ins are added and nothing is removed.
    LampTypeList::readLampTypes(kept, lampType, "[ 1, 2 ]");
    EXPECT_EQ(kept.size(), 2u); // not an object: the list stays as it was
}
