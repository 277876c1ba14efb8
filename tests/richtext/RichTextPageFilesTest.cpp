#include "RichTextPageFiles.h"
#include "DrawingObjects.h"
#include "ItemResources.h"
#include "ProgramData.h"
#include "RichTextPageRenderer.h"
#include "StandInFiles.h"
#include "Surface.h"
#include "TextPagePictures.h"

#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include <sys/stat.h>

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

// A page file is read up to its bound; a larger one, or something other than a regular file
// in a page's place, is not read (and a FIFO does not hold the reader); the file is left as
// it is.
TEST(RichTextPageFiles, OnlyARegularFileWithinTheBoundIsRead)
{
    QTemporaryDir folder;
    const RichTextPageFiles files(folder.path());
    const QString key = RichTextPageFiles::newKey();
    const QString path = files.pathFor(key);
    const auto page = [](qint64 bytes) {
        QByteArray rtf = "{\\rtf1 ";
        rtf += QByteArray(int(bytes) - rtf.size() - 1, 'a');
        return rtf + '}';
    };
    QByteArray rtf;
    writeRaw(path, page(RichTextPageFiles::kMaxPageBytes));
    EXPECT_EQ(files.load(key, 0, rtf), RichTextPageFiles::Source::Keyed);
    EXPECT_EQ(rtf.size(), RichTextPageFiles::kMaxPageBytes);

    const QByteArray tooLarge = page(RichTextPageFiles::kMaxPageBytes + 1);
    writeRaw(path, tooLarge);
    rtf.clear();
    QString named;
    EXPECT_EQ(files.load(key, 0, rtf, &named), RichTextPageFiles::Source::None);
    EXPECT_EQ(named, path);
    EXPECT_TRUE(rtf.isEmpty());
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), tooLarge);
    kept.close();

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(files.load(key, 0, rtf), RichTextPageFiles::Source::None);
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

// The names the close tells apart: the file of a key, the old file of a position, and names no
// page has.
TEST(RichTextPageFiles, PageFileNames)
{
    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    const struct
    {
        QString name;
        QString key;
        bool position;
    } cases[] = {
        {QStringLiteral("_page-") + key + QStringLiteral(".rtf"), key, false},
        {QStringLiteral("_page-0123.rtf"), QString(), false},
        {QStringLiteral("_page-") + key.toUpper() + QStringLiteral(".rtf"), QString(), false},
        {QStringLiteral("_page-") + key + QStringLiteral(".RTF"), QString(), false},
        {QStringLiteral("_0.rtf"), QString(), true},
        {QStringLiteral("_12.rtf"), QString(), true},
        {QStringLiteral("_-1.rtf"), QString(), false},
        {QStringLiteral("_012.rtf"), QString(), false},
        {QStringLiteral("_.rtf"), QString(), false},
        {QStringLiteral("Notes.rtf"), QString(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RichTextPageFiles::keyOfFileName(c.name), c.key) << c.name.toStdString();
        EXPECT_EQ(RichTextPageFiles::isPositionFileName(c.name), c.position) << c.name.toStdString();
    }
}

// A page made in this run has no file until its editor closes; any other page without one has
// lost it, and says which file it misses.
TEST(RichTextPageFiles, AMissingPageFileIsToldFromANewPage)
{
    QTemporaryDir folder;
    const RichTextPageFiles files(folder.path());
    const QString made = RichTextPageFiles::newKey();
    const QString older = QStringLiteral("0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(RichTextPageFiles::madeThisRun(made));
    EXPECT_FALSE(RichTextPageFiles::madeThisRun(older));

    EXPECT_EQ(files.missingFile(made, 0), QString());
    EXPECT_EQ(files.missingFile(older, 0), files.pathFor(older));
    EXPECT_EQ(files.missingFile(QString(), 3), files.legacyPathFor(3));
    writeRaw(files.legacyPathFor(0), "{\\rtf1 old}");
    EXPECT_EQ(files.missingFile(older, 0), QString()) << "read from the file of its position";
    ASSERT_TRUE(files.save(older, "{\\rtf1 new}"));
    EXPECT_EQ(files.missingFile(older, 1), QString());
}

// A page's file is written in place only while no saved program can name it: its key made in
// this run and in no program file written since. Any other key's page is written under a new
// key (copy on write).
TEST(RichTextPageFiles, OnlyAKeyOfThisRunThatNoSavedProgramNamesIsWrittenInPlace)
{
    const QString older = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString made = RichTextPageFiles::newKey();
    const QString saved = RichTextPageFiles::newKey();
    RichTextPageFiles::markSaved({saved, older});
    const struct
    {
        const char* name;
        QString key;
        bool inPlace;
    } cases[] = {
        {"made in this run, never saved", made, true},
        {"made in this run, then saved", saved, false},
        {"from an earlier run", older, false},
        {"none (a page from before keys)", QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RichTextPageFiles::mayWriteInPlace(c.key), c.inPlace);
        const QString edited = RichTextPageFiles::keyForEdit(c.key);
        EXPECT_TRUE(RichTextPageFiles::isKey(edited));
        EXPECT_EQ(edited == c.key, c.inPlace);
        // The new key is the edited page's own until a program naming it is written.
        EXPECT_TRUE(RichTextPageFiles::mayWriteInPlace(edited));
    }
}

// Play draws the pages from their files. One whose file cannot be used shows nothing, gets no
// file, and is named with the reason: its file missing, a FIFO, beyond the bound or not RTF.
TEST(TextPagePictures, PagesWhoseFilesCannotBeUsedAreNamedWithTheReasonAndGetNone)
{
    QTemporaryDir folder;
    const RichTextPageFiles files(folder.path());
    const QString present = QStringLiteral("00112233445566778899aabbccddeeff");
    const QString lost = QStringLiteral("ffeeddccbbaa99887766554433221100");
    const QString made = RichTextPageFiles::newKey();
    ASSERT_TRUE(files.save(present, "{\\rtf1\\ansi text}"));
    std::vector<RefusedStandIn> cases = refusedOrMissingStandIns(RichTextPageFiles::kMaxPageBytes);
    cases.push_back(contentStandIn("not RTF", "plain words", "not a text page"));
    for (const RefusedStandIn& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = files.pathFor(lost);
        QFile::remove(path);
        ASSERT_TRUE(c.make(path));
        CProgramData program;
        program.AddPage(0, RECT{0, 0, 64, 32}, 0);
        program.AddWindow(0, KindText, RECT{0, 0, 64, 32});
        for (const QString& key : {present, lost, made}) {
            program.AddItem(0, 0, KindText, QStringLiteral("page"));
            PlayItemRef item;
            program.GetItem(item, 0, 0, program.GetItemCount(0, 0) - 1);
            item->edit([&](PLAYITEMINFO& page) { page.strReserved = key; });
        }
        QStringList unusable;
        EXPECT_EQ(TextPagePictures::renderMissing(program, files, &unusable), 1);
        ASSERT_EQ(unusable.size(), 1) << "a new page, its editor not closed yet, misses nothing";
        EXPECT_TRUE(unusable[0].contains(path)) << unusable[0].toStdString();
        EXPECT_TRUE(unusable[0].contains(QLatin1String(c.reason))) << unusable[0].toStdString();
        EXPECT_FALSE(QFile::exists(files.pathFor(made)));
        if (std::strcmp(c.what, "missing") == 0) {
            EXPECT_FALSE(QFile::exists(path)) << "an empty page took the missing one's place";
        }
        PlayItemRef first;
        program.GetItem(first, 0, 0, 0);
        DrawingObjects::deleteObject(first->load()->hBitmap);
    }
}

// The windows that play one page at one size share one picture of it, counted with every
// picture held; a page whose picture would take them beyond their bound is not drawn and is
// named with the reason, and its window shows nothing.
TEST(TextPagePictures, WindowsPlayingOnePageShareOnePictureWithinTheBoundOfAllPictures)
{
    QTemporaryDir folder;
    const RichTextPageFiles files(folder.path());
    const QString key = QStringLiteral("00112233445566778899aabbccddeeff");
    ASSERT_TRUE(files.save(key, "{\\rtf1\\ansi shared}"));
    const QSize large(4096, 4096);
    const qint64 largeBytes = qint64(large.width()) * large.height() * 4;
    const auto pages = [&key](int windows) {
        CProgramData program;
        program.AddPage(0, RECT{0, 0, 4096, 4096}, 0);
        for (int w = 0; w < windows; ++w) {
            program.AddWindow(0, KindText, RECT{0, 0, 4096, 4096});
            program.AddItem(0, w, KindText, QStringLiteral("page"));
            PlayItemRef item;
            program.GetItem(item, 0, w, 0);
            item->edit([&key](PLAYITEMINFO& page) { page.strReserved = key; });
        }
        return program;
    };
    const auto pictureOf = [](const CProgramData& program, int window) {
        PlayItemRef item;
        program.GetItem(item, 0, window, 0);
        return item->load()->hBitmap;
    };
    PictureCache& pictures = ItemResources::playedPictures();
    const PictureCache::Counts before = pictures.counts();
    {
        CProgramData program = pages(3);
        EXPECT_EQ(TextPagePictures::renderMissing(program, files), 3);
        EXPECT_EQ(pictures.counts().drawn - before.drawn, 1);
        EXPECT_EQ(pictures.counts().heldBytes - before.heldBytes, largeBytes);
        const std::shared_ptr<Surface> first = DrawingObjects::bitmap(pictureOf(program, 0));
        ASSERT_TRUE(first);
        for (int w = 1; w < 3; ++w)
            EXPECT_EQ(DrawingObjects::bitmap(pictureOf(program, w))->image().constBits(),
                      first->image().constBits());
    }
    EXPECT_EQ(pictures.counts().heldBytes, before.heldBytes)
        << "the picture goes with the program that held it";

    // Pictures that leave less room than the page's takes (memory never written).
    std::vector<PictureCache::Picture> others;
    for (qint64 left = PictureCache::DefaultTotalBytes - before.heldBytes - largeBytes + 1; left > 0;) {
        const int rows = int((std::min<qint64>(left, largeBytes) + 4095) / 4096);
        const QSize size(1024, rows);
        others.push_back(pictures.draw(QByteArray("filler ") + QByteArray::number(qint64(others.size())),
                                       QStringLiteral("filler"), size,
                                       [size] { return QImage(size, QImage::Format_RGB32); }));
        ASSERT_TRUE(others.back().held);
        left -= qint64(rows) * 4096;
    }
    CProgramData program = pages(1);
    QStringList unusable;
    EXPECT_EQ(TextPagePictures::renderMissing(program, files, &unusable), 0);
    EXPECT_EQ(pictureOf(program, 0), kNoHandle);
    ASSERT_EQ(unusable.size(), 1);
    EXPECT_TRUE(unusable[0].contains(files.pathFor(key))) << unusable[0].toStdString();
    others.clear();
    EXPECT_EQ(TextPagePictures::renderMissing(program, files), 1) << "room again: the page is drawn";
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

// A page far longer than its window, in many paragraphs or in one, draws as the part of it
// that fills the window does: what the window cannot reach is left out before layout, and
// the part kept has its paragraphs' alignment and its runs' formats.
TEST(RichTextPageRenderer, APageFarLongerThanItsWindowDrawsAsItsBeginning)
{
    QTextCharFormat big;
    big.setFontPointSize(20);
    big.setFontWeight(QFont::Bold);
    big.setForeground(QColor(255, 0, 0));
    QTextCharFormat small;
    small.setFontPointSize(9);
    small.setFontItalic(true);
    const auto page = [&](int paragraphs, int runs) {
        auto document = std::make_unique<QTextDocument>();
        QTextCursor cursor(document.get());
        cursor.beginEditBlock();
        for (int p = 0; p < paragraphs; ++p) {
            QTextBlockFormat block;
            block.setAlignment(p % 2 ? Qt::AlignRight : Qt::AlignHCenter);
            if (p == 0)
                cursor.setBlockFormat(block);
            else
                cursor.insertBlock(block);
            for (int r = 0; r < runs; ++r)
                cursor.insertText(QStringLiteral("word%1 ").arg(r), r % 3 ? small : big);
        }
        cursor.endEditBlock();
        return document;
    };
    const QSize window(160, 90);
    const struct
    {
        const char* name;
        int paragraphs, runs, fillingParagraphs, fillingRuns;
    } cases[] = {
        {"many paragraphs", 20000, 3, 40, 3},
        {"one long paragraph", 1, 200000, 1, 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Surface> whole =
            RichTextPageRenderer::render(*page(c.paragraphs, c.runs), window, 0x000000);
        const std::shared_ptr<Surface> beginning =
            RichTextPageRenderer::render(*page(c.fillingParagraphs, c.fillingRuns), window, 0x000000);
        ASSERT_TRUE(whole && beginning);
        EXPECT_TRUE(whole->image() == beginning->image());
        int lit = 0;
        for (int y = window.height() * 3 / 4; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x)
                lit += whole->colourAt(x, y) != 0 ? 1 : 0;
        EXPECT_GT(lit, 0) << "the text reaches the bottom of the window";
    }
}

} // namespace
