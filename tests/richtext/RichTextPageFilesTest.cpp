#include "RichTextPageFiles.h"
#include "RichTextPageRenderer.h"
#include "StandInFiles.h"
#include "Surface.h"

#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(RichTextPageFiles, PagesOfTwoWindowsAreKeptApart)
{
    QTemporaryDir folder;
    const RichTextPageFiles files(folder.path());
    // The first page of two windows: same position, keys of their own.
    const QString first = RichTextPageFiles::newKey();
    const QString second = RichTextPageFiles::newKey();
    ASSERT_NE(first, second);
    ASSERT_TRUE(files.save(first, "{\\rtf1 window one}"));
    ASSERT_TRUE(files.save(second, "{\\rtf1 window two}"));
    QByteArray rtf;
    EXPECT_EQ(files.load(first, 0, rtf), RichTextPageFiles::Source::Keyed);
    EXPECT_EQ(rtf, "{\\rtf1 window one}");
    EXPECT_EQ(files.load(second, 0, rtf), RichTextPageFiles::Source::Keyed);
    EXPECT_EQ(rtf, "{\\rtf1 window two}");

    // Deleting one page removes its file only.
    EXPECT_TRUE(files.remove(first));
    EXPECT_FALSE(QFile::exists(files.pathFor(first)));
    EXPECT_EQ(files.load(second, 0, rtf), RichTextPageFiles::Source::Keyed);
    EXPECT_EQ(rtf, "{\\rtf1 window two}");
}

TEST(RichTextPageFiles, TheOldPositionNameIsReadWhenTheKeyFileIsAbsent)
{
    QTemporaryDir folder;
    const RichTextPageFiles files(folder.path());
    writeRaw(folder.filePath(QStringLiteral("_2.rtf")), "{\\rtf1 old}");
    const QString key = RichTextPageFiles::newKey();
    QByteArray rtf;
    QString path;
    EXPECT_EQ(files.load(key, 2, rtf, &path), RichTextPageFiles::Source::Legacy);
    EXPECT_EQ(rtf, "{\\rtf1 old}");
    EXPECT_EQ(path, folder.filePath(QStringLiteral("_2.rtf")));
    EXPECT_EQ(files.load(QString(), 2, rtf), RichTextPageFiles::Source::Legacy);
    EXPECT_EQ(files.load(key, 3, rtf), RichTextPageFiles::Source::None);
    // Once the page is saved under its key, the key file wins; the old file stays for its
    // other possible owners.
    ASSERT_TRUE(files.save(key, "{\\rtf1 new}"));
    EXPECT_EQ(files.load(key, 2, rtf), RichTextPageFiles::Source::Keyed);
    EXPECT_EQ(rtf, "{\\rtf1 new}");
    EXPECT_TRUE(files.remove(key));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("_2.rtf"))));
}

// A FIFO in a page's place, under either name, is no page: the load returns at once instead of
// holding the thread that plays or edits the page.
TEST(RichTextPageFiles, AFifoInAPagesPlaceIsNoPage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const RichTextPageFiles files(folder.path());
    const QString key = RichTextPageFiles::newKey();
    ASSERT_TRUE(makeFifo(files.pathFor(key)));
    ASSERT_TRUE(makeFifo(folder.filePath(QStringLiteral("_0.rtf"))));
    QByteArray rtf = "kept";
    RichTextPageFiles::Source keyed = RichTextPageFiles::Source::Keyed;
    RichTextPageFiles::Source legacy = RichTextPageFiles::Source::Legacy;
    ASSERT_TRUE(returnsWithin(std::chrono::seconds(10), [&] {
        keyed = files.load(key, 0, rtf);
        legacy = files.load(QString(), 0, rtf);
    })) << "the load was held";
    EXPECT_EQ(keyed, RichTextPageFiles::Source::None);
    EXPECT_EQ(legacy, RichTextPageFiles::Source::None);
    EXPECT_EQ(rtf, "kept");
}

// Keys come from program files: a key that is not one names no file.
TEST(RichTextPageFiles, MalformedKeysNameNoFile)
{
    QTemporaryDir folder;
    const RichTextPageFiles files(folder.path());
    for (const QString& key :
         {QStringLiteral("../../etc/passwd"), QStringLiteral("ABCDEF0123456789ABCDEF0123456789"),
          QStringLiteral("0123"), QString()}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(RichTextPageFiles::isKey(key));
        EXPECT_TRUE(files.pathFor(key).isEmpty());
        QString error;
        EXPECT_FALSE(files.save(key, "{\\rtf1 x}", &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(RichTextPageFiles::isKey(RichTextPageFiles::newKey()));
}

TEST(RichTextPageRenderer, DrawsThePageWrappedAtTheWindowWidthOverItsBackground)
{
    QTextDocument document;
    QTextCharFormat format;
    format.setFontPointSize(24);
    format.setForeground(QColor(0, 255, 0));
    // Solid blocks make the pixels independent of the font's shapes.
    QTextCursor(&document).insertText(QString(12, QChar(0x2588)), format);
    const COLORREF blue = 0xFF0000;
    const std::shared_ptr<Surface> page = RichTextPageRenderer::render(document, QSize(120, 200), blue);
    ASSERT_TRUE(page && !page->isNull());
    EXPECT_EQ(page->width(), 120);
    EXPECT_EQ(page->height(), 200);
    EXPECT_EQ(page->colourAt(119, 199), blue);
    // Text from the top-left corner: the first line is green there.
    int greenTop = 0;
    int greenLow = 0;
    for (int x = 0; x < 120; ++x) {
        greenTop += page->colourAt(x, 12) == 0x00FF00 ? 1 : 0;
        greenLow += page->colourAt(x, 50) == 0x00FF00 ? 1 : 0;
    }
    EXPECT_GT(greenTop, 20);
    // Twelve blocks do not fit 120 pixels: the text wraps to a second line below.
    EXPECT_GT(greenLow, 20);
    // Text without a colour of its own takes the default colour.
    QTextDocument plain;
    QTextCharFormat big;
    big.setFontPointSize(24);
    QTextCursor(&plain).insertText(QString(QChar(0x2588)), big);
    const std::shared_ptr<Surface> white = RichTextPageRenderer::render(plain, QSize(60, 60), 0);
    int whites = 0;
    for (int x = 0; x < 60; ++x)
        whites += white->colourAt(x, 12) == 0xFFFFFF ? 1 : 0;
    EXPECT_GT(whites, 5);
}

} // namespace
