// Table windows playing their table files: the windows that play one table share one picture of
// it, held within the bound of all played pictures, and a table whose picture would pass that
// bound is said so by name while its window plays on without it.
#include "DrawingObjects.h"
#include "Engine.h"
#include "ItemResources.h"
#include "LogCapture.h"
#include "MessageIds.h"
#include "ProgramData.h"
#include "Surface.h"
#include "TableItemFile.h"
#include "TableItemGrid.h"
#include "ThreadMessages.h"
#include "WindowHost.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace {

// A table file of some 300 bytes, the editor's empty grid, that asks for the largest picture a
// table may have.
const QByteArray kLargePictureTable =
    R"({"format":"corvane-table","version":1,"rows":14,"columns":7,"fixedRows":1,"fixedColumns":1,)"
    R"("rowHeights":[25,25,25,25,25,25,25,25,25,25,25,25,25,25],"columnWidths":[30,75,75,75,75,75,75],)"
    R"("cellTextColour":16777215,"cellBackColour":0,"textColour":16777215,"backColour":0,)"
    R"("pictureWidth":8192,"pictureHeight":8192,"cells":[]})";
constexpr qint64 kLargePictureBytes = qint64(8192) * 8192 * 4;
const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");
// Generous: the sanitizers and a busy machine slow everything down.
constexpr std::chrono::seconds kDeadline{60};

const void* pixelsOf(HBITMAP bitmap)
{
    const std::shared_ptr<const Surface> surface = DrawingObjects::bitmap(bitmap);
    return surface ? surface->image().constBits() : nullptr;
}

class TableWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QFile file(TableItemFile::pathFor(m_folder.path(), kKey));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(kLargePictureTable), kLargePictureTable.size());
    }

    static PictureCache::Counts counts() { return ItemResources::playedPictures().counts(); }

    // A page of 200 x 100 with `windows` table windows of 40 x 20 in a row, each playing the table.
    static CProgramData tableWindows(int windows)
    {
        CProgramData program;
        program.AddPage(0, RECT{0, 0, 200, 100}, 0);
        for (int window = 0; window < windows; ++window) {
            program.AddWindow(0, KindGrid, RECT{window * 50, 0, window * 50 + 40, 20});
            program.AddItem(0, window, KindGrid, QString());
            itemOf(program, window)->edit([](PLAYITEMINFO& item) { item.strReserved = kKey; });
        }
        return program;
    }
    static PlayItemRef itemOf(const CProgramData& program, int window)
    {
        PlayItemRef item;
        program.GetItem(item, 0, window, 0);
        return item;
    }
    static void releasePictures(CProgramData& program)
    {
        for (int window = 0; window < program.GetWindowCount(0); ++window)
            itemOf(program, window)->edit([](PLAYITEMINFO& item) {
                DrawingObjects::deleteObject(item.hBitmap);
                item.hBitmap = kNoHandle;
            });
    }

    // Plays `program` in an output window until every window has played its table and `done`
    // holds for what the windows were given (their pictures, by window); false on time-out.
    static bool playUntil(const CProgramData& program,
                          const std::function<bool(const std::map<int, HBITMAP>&, const Surface&)>& done)
    {
        const std::shared_ptr<WindowHost> host = WindowHost::create(QSize(200, 100));
        std::mutex mutex;
        std::map<int, HBITMAP> given;
        CEngine engine;
        engine.SetItemObserver([&](const CEngineItem::PlayedItem& played) {
            std::lock_guard<std::mutex> lock(mutex);
            given[played.window] = played.attribute.effectBlock.hPicture;
        });
        engine.SetProgram(program, host->handle());
        engine.Start();
        bool met = false;
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        while (!met && std::chrono::steady_clock::now() < deadline) {
            Message message;
            if (getMessage(message, Timeout(100)) == GetResult::Message)
                dispatchMessage(message);
            std::lock_guard<std::mutex> lock(mutex);
            met = int(given.size()) == program.GetWindowCount(0) && done(given, host->compose());
        }
        engine.Stop();
        host->close();
        EXPECT_EQ(engine.LastStopSetAside(), 0);
        return met;
    }

    QTemporaryDir m_folder;
};

} // namespace

// However many windows play a table file that asks for the largest picture, the picture is
// drawn once and held once: the tables' bitmaps and the bitmaps the windows show share its
// memory, which the played pictures count until the last holder lets it go.
TEST_F(TableWindows, WindowsPlayingOneTableFileShareOnePicture)
{
    for (const int windows : {1, 4}) {
        SCOPED_TRACE(testing::Message() << windows << " window(s)");
        const PictureCache::Counts before = counts();
        CProgramData program = tableWindows(windows);
        ASSERT_EQ(TableItemGrid::renderMissing(program, m_folder.path()), windows);
        PictureCache::Counts held = counts();
        EXPECT_EQ(held.drawn - before.drawn, 1);
        EXPECT_EQ(held.shared - before.shared, windows - 1);
        EXPECT_EQ(held.heldBytes - before.heldBytes, kLargePictureBytes);

        const HBITMAP first = itemOf(program, 0)->load()->hBitmap;
        const void* pixels = pixelsOf(first);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(DrawingObjects::bitmap(first)->rect().size(), QSize(8192, 8192));
        for (int window = 1; window < windows; ++window)
            EXPECT_EQ(pixelsOf(itemOf(program, window)->load()->hBitmap), pixels) << "table " << window;
        // The heading corner of the table, as each window shows it at its top left.
        const QRgb corner = DrawingObjects::bitmap(first)->image().pixel(5, 5);
        ASSERT_NE(corner, qRgb(0, 0, 0)) << "a window that shows nothing is told apart";

        const bool played =
            playUntil(program, [&](const std::map<int, HBITMAP>& given, const Surface& frame) {
                for (const auto& [window, bitmap] : given)
                    if (pixelsOf(bitmap) != pixels || frame.image().pixel(window * 50 + 5, 5) != corner)
                        return false;
                return counts().heldBytes - before.heldBytes == kLargePictureBytes;
            });
        EXPECT_TRUE(played) << "every window showed the table from the one picture, held once";

        releasePictures(program);
        EXPECT_EQ(counts().heldBytes, before.heldBytes) << "the picture goes with its last holder";
    }
}

// A table whose picture would take the pictures held beyond their bound is not drawn: the log
// says so, naming its file, and its window plays on without it. Once the pictures held leave
// room, it is drawn.
TEST_F(TableWindows, ATablePictureBeyondTheBoundIsLeftOutByName)
{
    const PictureCache::Counts before = counts();
    // Pictures that leave less room than the table's picture takes (memory never written, so
    // the machine gives it no pages).
    std::vector<PictureCache::Picture> others;
    qint64 filler = PictureCache::DefaultTotalBytes - before.heldBytes - kLargePictureBytes + 1;
    constexpr int kRowBytes = 4096;
    for (int other = 0; filler > 0; ++other) {
        const int rows = int(std::min<qint64>(filler, kLargePictureBytes) + kRowBytes - 1) / kRowBytes;
        const QSize size(kRowBytes / 4, rows);
        others.push_back(ItemResources::playedPictures().draw(
            QByteArray("other picture ") + QByteArray::number(other), QStringLiteral("another picture"), size,
            [size] { return QImage(size, QImage::Format_RGB32); }));
        ASSERT_TRUE(others.back().held) << others.back().note.toStdString();
        filler -= qint64(rows) * kRowBytes;
    }

    CProgramData program = tableWindows(1);
    {
        LogCapture log("corvane.tables");
        EXPECT_EQ(TableItemGrid::renderMissing(program, m_folder.path()), 0);
        EXPECT_EQ(counts().refused - before.refused, 1);
        ASSERT_EQ(log.lines().size(), 1);
        const QString table = TableItemFile::pathFor(m_folder.path(), kKey);
        EXPECT_TRUE(log.lines().front().contains(table)) << log.lines().front().toStdString();
        EXPECT_TRUE(log.lines().front().contains(QString::number(kLargePictureBytes)))
            << log.lines().front().toStdString();
    }
    EXPECT_EQ(itemOf(program, 0)->load()->hBitmap, kNoHandle);
    EXPECT_TRUE(playUntil(program, [](const std::map<int, HBITMAP>& given, const Surface&) {
        return given.at(0) == kNoHandle;
    })) << "the window plays its table without a picture";

    others.clear();
    EXPECT_EQ(counts().heldBytes, before.heldBytes);
    EXPECT_EQ(TableItemGrid::renderMissing(program, m_folder.path()), 1) << "room again: the table is drawn";
    releasePictures(program);
}
