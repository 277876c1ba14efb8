// A program composed through the property panels alone (every dialog scripted), saved, opened
// again and played by the main program offscreen; and the sample program edited in its panels.
#include "CProgramDateTimeDlg.h"
#include "CProgramFileDlg.h"
#include "CProgramSingleTextDlg.h"
#include "CProgramTimeDlg.h"
#include "PanelsFixture.h"
#include "ProgramFile.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <set>

namespace {

class PanelsRun : public PanelsFixture
{
protected:
    template <typename T> T* control(int kind, int id) const
    {
        return m_panels->windowPanel(kind)->control<T>(id);
    }
    static void choose(QComboBox* list, int index)
    {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // Places the selected window at x, y with size w, h through its panel.
    void place(int kind, const PropertyPanel::WindowIds& ids, int x, int y, int w, int h)
    {
        type(control<QLineEdit>(kind, ids.x), QString::number(x));
        type(control<QLineEdit>(kind, ids.y), QString::number(y));
        type(control<QLineEdit>(kind, ids.w), QString::number(w));
        type(control<QLineEdit>(kind, ids.h), QString::number(h));
    }
};

TEST_F(PanelsRun, AProgramComposedInThePanelsIsSavedOpenedAndPlayed)
{
    // A red picture that fills its window when stretched.
    const QString red = path("red.bmp");
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(red, "BMP"));

    m_view.AddPage(0); // 150 x 150 at the top left
    m_view.AddWindow(KindSingleText);
    using Text = CProgramSingleTextDlg;
    place(KindSingleText, Text::kWindowIds, 0, 0, 150, 40);
    type(control<QLineEdit>(KindSingleText, Text::IDC_TEXT), QStringLiteral("Welcome"));
    choose(control<QComboBox>(KindSingleText, Text::IDC_EFFECT), 1); // move left

    m_view.SelectTreeItem(0, -1);
    m_view.AddWindow(KindFile);
    using File = CProgramFileDlg;
    place(KindFile, File::kWindowIds, 100, 50, 50, 50);
    m_prompter.answerOpenFiles(QStringList{red});
    control<QPushButton>(KindFile, File::IDC_ADD)->click();
    control<QListWidget>(KindFile, File::IDC_FILES)->setCurrentRow(0);
    choose(control<QComboBox>(KindFile, File::IDC_DISPLAY_MODE), 2); // stretch

    m_view.SelectTreeItem(0, -1);
    m_view.AddWindow(KindDateTime);
    using Clock = CProgramDateTimeDlg;
    place(KindDateTime, Clock::kWindowIds, 0, 50, 100, 100);
    choose(control<QComboBox>(KindDateTime, Clock::IDC_STYLE), 3); // analog clock

    m_view.SelectTreeItem(0, -1);
    m_view.AddWindow(KindCountdown);
    using Countdown = CProgramTimeDlg;
    place(KindCountdown, Countdown::kWindowIds, 100, 100, 50, 50);
    type(control<QLineEdit>(KindCountdown, Countdown::IDC_TEXT), QStringLiteral("Opening"));

    // Saved and read back as a fresh start reads it.
    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 150, 150};
    data.program = m_view.program();
    int mark = 0;
    const QString file = path("composed.pro");
    ASSERT_TRUE(ProgramFile::Save(file, data, TimerSection::Saved, mark));
    ProgramFile::Load load = ProgramFile::Open(file, TimerSection::Saved, mark);
    ASSERT_EQ(load.status, ProgramFile::Status::Loaded) << load.error.toStdString();
    const CProgramData& reread = load.data.program;
    ASSERT_EQ(reread.GetWindowCount(0), 4);
    const auto itemOf = [&reread](int window) {
        PlayItemRef item;
        reread.GetItem(item, 0, window, 0);
        return item ? item->value() : PLAYITEMINFO{};
    };
    EXPECT_EQ(itemOf(0).strText, QStringLiteral("Welcome"));
    EXPECT_EQ(itemOf(0).nEffect, 1);
    EXPECT_EQ(itemOf(1).strPath, red);
    EXPECT_EQ(itemOf(1).nEffectParam, 1);
    EXPECT_EQ(itemOf(1).nPictureMode, 2);
    EXPECT_EQ(itemOf(2).nEffect, 3);
    EXPECT_EQ(itemOf(2).bAnalogClock, 1);
    EXPECT_EQ(itemOf(2).nSpeed, 500);
    EXPECT_EQ(itemOf(3).strText, QStringLiteral("Opening"));
    EXPECT_EQ(itemOf(3).nSpeed, 100);
    PLAYWINDOWINFO window;
    reread.GetWindow(window, 0, 1);
    EXPECT_EQ(window.rcWindow, (RECT{100, 50, 150, 100}));

    // The main program opens it and plays it in its output window.
    ASSERT_TRUE(m_run.start(QStringLiteral("corvane"), {file}));
    ASSERT_TRUE(m_run.finish());
    ASSERT_TRUE(m_run.output().contains("corvane.playtest: playing: true")) << m_run.output().toStdString();
    // The picture window shows once its worker has set up, which a loaded machine can delay by a
    // few pictures; from then on it stays.
    int shownFrom = -1;
    for (int i = 0; i < kPictures; ++i) {
        const QImage picture(path("captures") +
                             QStringLiteral("/capture_%1.png").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_FALSE(picture.isNull()) << i;
        if (shownFrom < 0 && picture.pixel(125, 75) == qRgb(255, 0, 0))
            shownFrom = i;
        if (shownFrom >= 0) {
            EXPECT_EQ(picture.pixel(125, 75), qRgb(255, 0, 0)) << i;
        }
    }
    EXPECT_GE(shownFrom, 0) << "the picture window never played its picture";
    QFile trace(path("trace"));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    EXPECT_TRUE(trace.readAll().contains("SetProgramStart\t1"));
}

TEST_F(PanelsRun, TheSampleWindowsAreEditableInTheirPanels)
{
    int mark = 0;
    ProgramFile::Load load =
        ProgramFile::Open(path("bin/resources/samples/sample.pro"), TimerSection::Saved, mark);
    ASSERT_EQ(load.status, ProgramFile::Status::Loaded) << load.error.toStdString();
    m_view.loadProgram(std::move(load.data.program), 0, 0xFF0000, false);
    std::set<int> kinds;
    for (int w = 0; w < m_view.program().GetWindowCount(0); ++w) {
        m_view.SelectTreeItem(0, w);
        PLAYWINDOWINFO window;
        m_view.program().GetWindow(window, 0, w);
        kinds.insert(window.nKind);
        EXPECT_EQ(m_panels->shownKind(), window.nKind);
        PropertyPanel* panel = m_panels->windowPanel(window.nKind);
        ASSERT_NE(panel, nullptr) << window.nKind;
        // The name edit is the first of the window part in every panel; a rename reaches the window.
        QLineEdit* name = nullptr;
        for (const auto& ids : {CProgramSingleTextDlg::kWindowIds, CProgramFileDlg::kWindowIds,
                                CProgramDateTimeDlg::kWindowIds, CProgramTimeDlg::kWindowIds})
            if (!name)
                name = panel->control<QLineEdit>(ids.name);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), window.strName);
        type(name, QStringLiteral("Edited %1").arg(w));
        m_view.program().GetWindow(window, 0, w);
        EXPECT_EQ(window.strName, QStringLiteral("Edited %1").arg(w));
    }
    EXPECT_TRUE(kinds.count(KindSingleText) && kinds.count(KindDateTime) && kinds.count(KindFile));
}

} // namespace
