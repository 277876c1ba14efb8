// config.ini's values read as QSettings reads them, less every value it would make an object of.
#include "IniFileValues.h"
#include "SerialisedSettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What QSettings itself reads of `bytes` (never a file with object forms: it would decode them).
struct QSettingsView
{
    QMap<QString, QVariant> values;
    bool wellFormed = false;
};

QSettingsView readByQSettings(const QByteArray& bytes)
{
    // A folder of its own each time: QSettings keeps what it read of a path while the file's
    // time and size look the same.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    const QSettings settings(path, QSettings::IniFormat);
    QSettingsView view;
    for (const QString& key : settings.allKeys())
        view.values.insert(key, settings.value(key));
    view.wellFormed = settings.status() == QSettings::NoError;
    return view;
}

} // namespace

// Every value that holds no object reads as QSettings reads it: texts, lists, byte arrays,
// quotes, escapes, comments, sections and their special names, keys' escapes, the byte-order mark.
TEST(IniFileValues, ReadsWhatQSettingsReadsOfEveryValueItKeeps)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"the program's own file",
         "[main]\nbShowCusorPosition=true\nnIPIndex=2\n"
         "defaultPath=/home/op/\\x706f layouts\nexportCodeDigest=@ByteArray(a1b2)\n"},
        {"outside sections and [General]", "a=1\n[General]\nb=2\n[%General]\nc=3\n"},
        {"quotes, commas and blanks",
         "[s]\nq=\"a, b\" \nlist=a, b ,c\nblank=  x  \nquoted=\" x \"\nempty=\none=x,\n"},
        {"escapes", "[s]\ne=\\x706f\\t\\\"\\\\\\101x \\z \nat=\\x40\\x40y\nhex=\\x4g\nlong=\\x10041\n"
                    "octal=\\1010\ncontinued=a\\\n  b\ncr=a\\\r\n b\n"},
        {"@ forms that hold no object", "[s]\nb=@ByteArray(ab\\xff)\ns=@String(a\\0b)\nat=@@home\n"
                                        "i=@Invalid()\nl=@ByteArray(x), @@y, z\natList=@@a, b\n"
                                        "open=@Rect(1 2\nother=@Thing(1)\n"},
        {"comments and line ends",
         "; a note\n[s] ; about s\r\nk=v;comment\r\n  k2 = v2 \r\n\n\nk3=\"a;b\"\n"},
        {"escaped keys", "[%U6C49]\n%41b\\c=1\nd%2=2\n[a/b]\nc=1\n[a]\nb/c=2\n"},
        {"escapes of signed numbers", "[%-1]\nk%-d=1\n"},
        {"a section named General and more", QByteArray("[General\0x]\nk=2\n[%general\0]\nk=3\n", 32)},
        {"a section named twice", "[s]\na=1\n[t]\nb=2\n[s]\na=3\nc=4\n"},
        {"a header without its bracket", "[s\nk=v\n"},
        {"a line that is no key", "[s]\nk=v\njunk\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QSettingsView expected = readByQSettings(c.bytes);
        ASSERT_FALSE(expected.values.isEmpty());
        const IniFileValues::Result read = IniFileValues::read(c.bytes);
        EXPECT_EQ(read.wellFormed, expected.wellFormed);
        EXPECT_TRUE(read.dropped.isEmpty()) << read.dropped.join(' ').toStdString();
        EXPECT_EQ(read.values.keys(), expected.values.keys());
        for (auto it = expected.values.cbegin(); it != expected.values.cend(); ++it) {
            const QVariant mine = read.values.value(it.key());
            EXPECT_EQ(mine.userType(), it.value().userType()) << it.key().toStdString();
            EXPECT_EQ(mine, it.value()) << it.key().toStdString() << ": " << mine.toString().toStdString()
                                        << " for " << it.value().toString().toStdString();
        }
    }
}

// A file that begins with a UTF-8 byte-order mark (as editors that save UTF-8 with one write it)
// is an INI file like any other: its values are UTF-8 and read as QSettings reads them, and the
// mark is no part of the text. QSettings keeps the mark in the first line: it reports a format
// error where that line is a section header, a comment or blank, and reads a first key with the
// mark before its name; what it reads with the mark on a line of its own is what is expected.
TEST(IniFileValues, AByteOrderMarkIsNoPartOfTheText)
{
    const QByteArray mark = "\xef\xbb\xbf";
    const struct
    {
        const char* name;
        QByteArray rest; // after the mark
        bool wellFormed;
    } cases[] = {
        {"a section header first", "[main]\nnIPIndex=0\ndefaultPath=/\xe7\x81\xaf\n", true},
        {"a list of UTF-8 texts", "[s]\nk=\xe7\x81\xaf, \xff\n", true},
        {"a comment first", "; saved by an editor\n[main]\nbFlashCurrentDot=true\n", true},
        {"a blank line first", "\r\n[main]\nbFlashCurrentDot=true\n", true},
        {"a key outside sections first", "k=1\n[main]\nbFlashCurrentDot=true\n", true},
        {"a line that is no key first", "junk\n[main]\nbFlashCurrentDot=true\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QSettingsView expected = readByQSettings(mark + "\n" + c.rest);
        ASSERT_FALSE(expected.values.isEmpty());
        const IniFileValues::Result read = IniFileValues::read(mark + c.rest);
        EXPECT_EQ(read.wellFormed, c.wellFormed);
        EXPECT_TRUE(read.dropped.isEmpty());
        EXPECT_EQ(read.values, expected.values);
        // QSettings reads these values of the file itself too.
        const QSettingsView byQSettings = readByQSettings(mark + c.rest);
        for (auto it = byQSettings.values.cbegin(); it != byQSettings.values.cend(); ++it) {
            if (!it.key().startsWith(QStringLiteral("\u00ef\u00bb\u00bf"))) {
                EXPECT_EQ(read.values.value(it.key()), it.value()) << it.key().toStdString();
            }
        }
    }
    EXPECT_EQ(IniFileValues::read(mark + "[s]\nk=\xe7\x81\xaf\n").values.value(QStringLiteral("s/k")),
              QVariant(QStringLiteral("\u706f")));
}

// A value QSettings would make an object of, however it is spelt, is left out and its key
// listed; the file's other values stay. (None of these is given to QSettings: the first two
// end the process that reads them, claiming room for 2^31 - 1 elements.)
TEST(IniFileValues, LeavesOutEveryValueQSettingsWouldMakeAnObjectOf)
{
    const struct
    {
        const char* name;
        QByteArray value;
    } cases[] = {
        {"a list of 2^31 - 1 values", claimedHugeList(QMetaType::QVariantList)},
        {"a list of 2^31 - 1 texts", claimedHugeList(QMetaType::QStringList)},
        {"a value of a registered type", decodeCountedValue()},
        {"a date and time", "@DateTime(" + iniEscaped(QByteArray(13, '\0')) + ")"},
        {"a rectangle", "@Rect(1 2 3 4)"},
        {"a size", "@Size(1 2)"},
        {"a point", "@Point(1 2)"},
        {"a rectangle of too few numbers", "@Rect(1 2)"},
        {"in a list", "a, @Point(1 2), b"},
        {"in quotes", "\"@Rect(1 2 3 4)\""},
        {"behind blanks and an escape", "  \\x40Size(1 2)"},
        {"an octal escape", "\\100Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)"},
        {"over a line end", "@Var\\\niant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const IniFileValues::Result read =
            IniFileValues::read("[main]\nkeep=me\nk=" + c.value + "\n[other]\nlast=1\n");
        EXPECT_TRUE(read.wellFormed);
        EXPECT_EQ(read.dropped, QStringList{QStringLiteral("main/k")});
        EXPECT_EQ(read.values.keys(),
                  (QStringList{QStringLiteral("main/keep"), QStringLiteral("other/last")}));
    }
    // As in QSettings, the last value of a key stands; a value left out before it (which
    // QSettings would have decoded all the same) is still listed.
    IniFileValues::Result read = IniFileValues::read("[s]\nk=@Rect(1 2 3 4)\nk=plain\n");
    EXPECT_EQ(read.dropped, QStringList{QStringLiteral("s/k")});
    EXPECT_EQ(read.values.value(QStringLiteral("s/k")), QVariant(QStringLiteral("plain")));
    read = IniFileValues::read("[s]\nk=plain\n[s]\nk=@Size(1 2)\n");
    EXPECT_EQ(read.dropped, QStringList{QStringLiteral("s/k")});
    EXPECT_FALSE(read.values.contains(QStringLiteral("s/k")));
}

// QSettings decodes a value of a registered type with QDataStream as it reads the file; the
// reader decodes none.
TEST(IniFileValues, DecodesNoValue)
{
    registerDecodeCounted();
    const QByteArray bytes = "[main]\nc=" + decodeCountedValue() + "\nlist=a, " + decodeCountedValue() + "\n";
    const int before = decodedCount();
    const QSettingsView byQSettings = readByQSettings(bytes);
    ASSERT_EQ(decodedCount(), before + 2) << "QSettings decodes both";
    ASSERT_EQ(byQSettings.values.value(QStringLiteral("main/c")).userType(), qMetaTypeId<DecodeCounted>());

    const IniFileValues::Result read = IniFileValues::read(bytes);
    EXPECT_EQ(decodedCount(), before + 2);
    EXPECT_EQ(read.dropped, (QStringList{QStringLiteral("main/c"), QStringLiteral("main/list")}));
    EXPECT_TRUE(read.values.isEmpty());
}
