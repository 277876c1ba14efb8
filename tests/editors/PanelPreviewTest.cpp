#include "PanelFixture.h"

#include "CProgramFileDlg.h"
#include "ControlObject.h"
#include "DrawingObjects.h"
#include "ItemResources.h"
#include "PanelPreview.h"
#include "Surface.h"
#include "WindowHost.h"

#include <QListWidget>
#include <QPushButton>

namespace {

// A file window of pictures whose previews decode them; every preview played is kept with a
// copy of its picture, taken as it was played.
class PreparedPreview : public PanelFixture
{
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        view.previews().setPlayObserver([this](int kind, const WINDOWATTRIBUTE& record) {
            played.push_back({kind, record});
            const std::shared_ptr<Surface> surface = DrawingObjects::bitmap(record.effectBlock.hPicture);
            pictures.push_back(surface ? surface->image().copy() : QImage());
        });
    }

    // An SVG picture of one colour, 40 x 30.
    QString svg(const QString& name, const char* colour)
    {
        return file(name, QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
                                     "<rect width=\"40\" height=\"30\" fill=\"") +
                              colour + "\"/></svg>");
    }
    CProgramFileDlg& panel() { return *static_cast<CProgramFileDlg*>(panels->windowPanel(KindFile)); }
    // A file window holding `paths`, the first of them shown.
    void fileWindow(const QStringList& paths)
    {
        addWindow(KindFile);
        prompter.answerOpenFiles(paths);
        panel().control<QPushButton>(CProgramFileDlg::IDC_ADD)->click();
        settlePreviews();
    }
    void select(int row) { panel().fileList()->setCurrentRow(row); }
    // The colour the last preview's picture shows.
    QRgb shownColour() const { return pictures.empty() ? 0 : pictures.back().pixel(20, 15); }

    static PictureCache::Counts counts() { return ItemResources::playedPictures().counts(); }
    // Whether the picture at `path` is held decoded by anyone: loading it then shares that copy.
    static bool held(const QString& path)
    {
        const int shared = counts().shared;
        const PictureCache::Picture picture = ItemResources::pictureOverBlack(path);
        return counts().shared > shared;
    }

    std::vector<QImage> pictures;
};

// The picture of the selected item is decoded by a background job, never while the panel asks
// for its preview; the GUI thread serves its events meanwhile, and the preview shows once the
// picture is ready.
TEST_F(PreparedPreview, APictureIsDecodedOffTheGuiThreadWhichServesEventsMeanwhile)
{
    fileWindow({svg(QStringLiteral("first.svg"), "#000080"), svg(QStringLiteral("sign.svg"), "#ff0000")});
    HeldPreparations preparations(view.previews());
    const PictureCache::Counts before = counts();
    const std::size_t shown = played.size();

    select(1);
    EXPECT_EQ(counts().decodes, before.decodes) << "decoded while the panel asked for its preview";
    ASSERT_TRUE(preparations.waitForStarts(1));
    bool served = false;
    QMetaObject::invokeMethod(
        qApp, [&served] { served = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(waitFor([&served] { return served; }));
    EXPECT_EQ(played.size(), shown) << "shown before its picture was ready";

    preparations.release();
    settlePreviews();
    ASSERT_EQ(played.size(), shown + 1);
    EXPECT_EQ(lastPreview().kind, 1);
    EXPECT_EQ(shownColour(), qRgb(255, 0, 0));
    EXPECT_EQ(counts().decodes, before.decodes + 1);
    EXPECT_FALSE(preparations.onGuiThread());
}

// The latest selection wins: of the previews asked for while one is prepared only the last is
// prepared next and shown; the one being prepared when it lost is not shown, and the picture
// made for it goes.
TEST_F(PreparedPreview, TheLatestSelectionWinsAndWhatALosingPreviewMadeGoes)
{
    const QString red = svg(QStringLiteral("red.svg"), "#ff0000");
    const QString green = svg(QStringLiteral("green.svg"), "#00ff00");
    const QString blue = svg(QStringLiteral("blue.svg"), "#0000ff");
    fileWindow({svg(QStringLiteral("first.svg"), "#000080"), red, green, blue});
    HeldPreparations preparations(view.previews());
    const PictureCache::Counts before = counts();
    const std::size_t shown = played.size();

    select(1);
    ASSERT_TRUE(preparations.waitForStarts(1));
    select(2);
    select(3);
    preparations.release();
    settlePreviews();
    QCoreApplication::processEvents();
    ASSERT_EQ(played.size(), shown + 1);
    EXPECT_EQ(shownColour(), qRgb(0, 0, 255));
    EXPECT_EQ(preparations.started(), 2);
    EXPECT_EQ(counts().decodes, before.decodes + 2); // red and blue; green never was
    EXPECT_FALSE(held(red)) << "the picture of the preview that lost is still held";
    EXPECT_TRUE(held(blue));
}

// A preview stopped while it is prepared (the operator deleted the window, play started) is
// never shown, and its picture goes.
TEST_F(PreparedPreview, APreviewStoppedWhileItIsPreparedIsNeverShown)
{
    fileWindow({svg(QStringLiteral("first.svg"), "#000080"), svg(QStringLiteral("sign.svg"), "#ff0000")});
    HeldPreparations preparations(view.previews());
    select(1);
    ASSERT_TRUE(preparations.waitForStarts(1));
    view.StopPreviews();
    EXPECT_FALSE(view.previews().preparing());
    const PictureCache::Counts stopped = counts();
    const std::size_t shown = played.size();

    preparations.release();
    EXPECT_TRUE(waitFor([&] {
        return counts().decodes == stopped.decodes + 1 && counts().heldBytes == stopped.heldBytes;
    })) << "the picture made for it is still held";
    QCoreApplication::processEvents();
    EXPECT_EQ(played.size(), shown);
}

// The previews go (the view closes) while one is prepared: the preparation ends on what it owns,
// and what it made goes with it.
TEST_F(PreparedPreview, APreviewWhosePreviewsWentMeanwhileLeavesNothingHeld)
{
    const QString sign = svg(QStringLiteral("sign.svg"), "#ff0000");
    fileWindow({svg(QStringLiteral("first.svg"), "#000080"), sign});
    auto previews = std::make_unique<ViewPreviews>();
    previews->create(output.hostHandle());
    HeldPreparations preparations(*previews);
    const PictureCache::Counts before = counts();
    ASSERT_TRUE(PanelPreview::play(*previews, view.program(), 0, 0, 1));
    ASSERT_TRUE(preparations.waitForStarts(1));

    preparations.release();
    previews.reset();
    EXPECT_TRUE(waitFor([&] {
        return counts().decodes == before.decodes + 1 && counts().heldBytes == before.heldBytes;
    })) << "the picture made for it is still held";
    EXPECT_FALSE(held(sign));
}

// The window moved with the tracker while its preview was prepared: the preview shows where the
// window now is.
TEST_F(PreparedPreview, APreviewPreparedWhileTheWindowMovedShowsWhereItIs)
{
    fileWindow({svg(QStringLiteral("first.svg"), "#000080"), svg(QStringLiteral("sign.svg"), "#ff0000")});
    const RECT before = windowRecord().rcWindow;
    HeldPreparations preparations(view.previews());
    select(1);
    ASSERT_TRUE(preparations.waitForStarts(1));
    const RECT moved{before.right + 20, before.bottom + 20, before.right + 60, before.bottom + 50};
    view.OnWindowRectChanged(moved);

    preparations.release();
    settlePreviews();
    EXPECT_EQ(shownColour(), qRgb(255, 0, 0));
    const std::shared_ptr<WindowHost> host = WindowHost::find(output.hostHandle());
    ASSERT_NE(host, nullptr);
    const Handle player = view.previews().player(PlayerKind::Text)->GetSafeHwnd();
    EXPECT_EQ(host->windowAt(QPoint(moved.left + 5, moved.top + 5)), player);
    EXPECT_NE(host->windowAt(QPoint(before.left + 1, before.top + 1)), player);
}

// The volume slider moved while a video's preview was prepared: the video plays at the
// volume chosen last, not at the one it was asked with.
TEST_F(PreparedPreview, AVolumeSetWhileAVideoPreviewIsPreparedIsTheOneItPlaysAt)
{
    std::vector<long> volumes;
    view.previews().setVolumeObserver([&volumes](long volume) { volumes.push_back(volume); });
    HeldPreparations preparations(view.previews());
    view.previews().playPrepared(PlayerKind::Video, [](WINDOWATTRIBUTE&) {
        ItemPlan plan;
        plan.player = ItemPlan::Player::Video;
        plan.setVolume = true;
        plan.volume = -4000;
        return plan;
    });
    ASSERT_TRUE(preparations.waitForStarts(1));
    view.previews().setVolume(-1000);

    preparations.release();
    settlePreviews();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes.back(), -1000);
}

} // namespace
