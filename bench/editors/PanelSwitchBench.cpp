// Switching the selection between two media windows of 500 files each: the view shows the
// file panel, loads the window's list, and the first file starts its preview. Timed in one
// run against loading the same 500 names into a plain list widget (counter
// "x_list_widget"); a figure without a goal.
#include "BenchTiming.h"
#include "CProgramFileDlg.h"
#include "PropertyPanelStack.h"
#include "QueueDrainer.h"
#include "TaviscoView.h"
#include "ViewFrame.h"
#include "ViewOutput.h"
#include "WindowHost.h"

#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kItems = 500;

// A frame whose overrides do nothing and which reports an empty play list, so the view can run
// with no real frame behind it.
class QuietFrame : public ViewFrame
{
public:
    void setProgramStart(std::int32_t) override {}
    void copyChlList(std::int32_t) override {}
    void playingLayout(int) override {}
    void moveAside(int) override {}
    int playListCount() const override { return 0; }
};

// An output backed by a real 400 x 300 host window that keeps only the tracker rectangle it is
// given; its other calls do nothing or return fixed values.
class QuietOutput : public ViewOutput
{
public:
    QuietOutput() : m_host(WindowHost::create(QSize(400, 300))) {}
    // Closes the host window this output created.
    ~QuietOutput() override { m_host->close(); }
    Handle hostHandle() const override { return m_host->handle(); }
    void setTrackerRect(const RECT& rect) override { m_tracker = rect; }
    RECT trackerRect() const override { return m_tracker; }
    void setTrackerColor(COLORREF) override {}
    void setBackColor(COLORREF) override {}
    void clearPictureFlag() override {}
    void resetBackground() override {}
    void refresh() override {}
    void setTopMost(bool) override {}
    bool followMouse() const override { return false; }
    void setFollowMouse(bool) override {}
    QSize clientSize() const override { return QSize(400, 300); }
    QPoint screenOrigin() const override { return QPoint(); }
    void setClientSize(const QSize&) override {}
    void playStopped() override {}

private:
    std::shared_ptr<WindowHost> m_host;
    RECT m_tracker{};
};

// A bound of 0 leaves the ratio against the list widget only reported, with no goal to meet.
constexpr BenchTiming::Goal kSwitchGoal{"list_widget", 0};

void BM_SwitchBetweenTwoFileWindows(benchmark::State& state)
{
    QueueDrainer drainer; // the previews' messages to the GUI thread
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < kItems; ++i) {
        const QString path = dir.filePath(QStringLiteral("picture%1.bmp").arg(i, 3, 10, QLatin1Char('0')));
        // Only the first two files are written as 8 x 8 pictures, red then green; every later file
        // copies one of them by i % 2, so file 7 copies file 1 (green). This relies on files[0]
        // and files[1] being appended before any copy.
        if (i < 2) {
            QImage picture(8, 8, QImage::Format_RGB32);
            picture.fill(i ? Qt::green : Qt::red);
            picture.save(path, "BMP");
        } else {
            QFile::copy(files[i % 2], path);
        }
        files << path;
    }
    QuietOutput output;
    QuietFrame frame;
    CTaviscoView view(output, frame);
    view.OnInitialUpdate();
    CProgramData program;
    // One page of the output's 400 x 300 size holds two windows side by side, each 200 wide, and
    // each window is given all 500 files.
    program.AddPage(0, RECT{0, 0, 400, 300}, 0);
    for (int w = 0; w < 2; ++w) {
        program.AddWindow(0, KindFile, RECT{w * 200, 0, w * 200 + 200, 300});
        for (const QString& path : files)
            program.AddItem(0, w, KindFile, path);
    }
    view.loadProgram(program, 0, 0xFF0000, false);
    PropertyPanelStack panels(view, view.previews(), PanelHooks{});
    view.setPanels(&panels);
    // The cast assumes the panel for KindFile is the file panel.
    auto* filePanel = static_cast<CProgramFileDlg*>(panels.windowPanel(KindFile));
    QListWidget plain;
    QStringList names;
    for (const QString& path : files)
        names << QFileInfo(path).fileName();

    // Flips after each run, so runs select window 0, 1, 0, and so on, and each run switches away
    // from the window selected before.
    int window = 0;
    BenchTiming::timeAgainst(
        state, kSwitchGoal,
        [&] {
            view.SelectTreeItem(0, window);
            filePanel->fileList()->setCurrentRow(0); // the first file's preview starts
            window = 1 - window;
        },
        [&] {
            // Cleared first so each run loads all 500 names again, as many as a window's list
            // holds.
            plain.clear();
            for (const QString& name : names)
                plain.addItem(name);
        });
    // Previews are stopped while the view, the panels and the drainer still exist.
    view.StopPreviews();
}
BENCHMARK(BM_SwitchBetweenTwoFileWindows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
