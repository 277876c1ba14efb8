// A table composed in the table panel and its editor, saved with its program, and played by the
// main program offscreen in a later run: the table comes from its file beside the program.
#include "CButtonST.h"
#include "CGridCtrl.h"
#include "CGridEditDlg.h"
#include "CProgramGridDlg.h"
#include "GRIDCELLNOTIFY.h"
#include "GridDefs.h"
#include "PanelsFixture.h"
#include "ProgramFile.h"
#include "TableItemFile.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class TablesRun : public PanelsFixture
{
protected:
    CProgramGridDlg& panel() const { return *static_cast<CProgramGridDlg*>(m_panels->windowPanel(KindGrid)); }

    // Runs the main program on `file` and returns the pictures it captured.
    std::vector<QImage> play(const QString& file)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("CORVANE_PLAY_CAPTURE"), path("captures"));
        environment.insert(QStringLiteral("CORVANE_PLAY_FRAMES"), QStringLiteral("6"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvane.*.info=true"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(path("bin"));
        process.start(path("bin/corvane"), {file});
        if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
            ADD_FAILURE() << "the run did not end";
            return {};
        }
        const QByteArray output = process.readAll();
        EXPECT_EQ(childRunProblems(process, output), QString()) << output.toStdString();
        EXPECT_TRUE(output.contains("corvane.playtest: playing: true")) << output.toStdString();
        std::vector<QImage> pictures;
        for (const QString& name :
             QDir(path("captures")).entryList({QStringLiteral("capture_*.png")}, QDir::Files, QDir::Name))
            pictures.emplace_back(path("captures") + QLatin1Char('/') + name);
        return pictures;
    }
};

TEST_F(TablesRun, ATableComposedAndSavedPlaysAfterARestart)
{
    m_view.AddPage(0); // 150 x 150 at the top left
    m_view.AddWindow(KindGrid);
    using Ids = CProgramGridDlg;
    type(panel().control<QLineEdit>(Ids::kWindowIds.w), QStringLiteral("150"));
    type(panel().control<QLineEdit>(Ids::kWindowIds.h), QStringLiteral("150"));
    panel().setTableFolder(path("bin")); // the folder the main program runs from
    panel().control<QPushButton>(Ids::IDC_ADD)->click();
    ASSERT_EQ(panel().editors().size(), 1u);
    CGridEditDlg& editor = *panel().editors().back();

    // The heading corner chosen, every data cell takes a red background; one cell gets a text.
    for (const auto& [code, row, col] :
         {std::tuple{GVN_SELCHANGING, 0, 0}, std::tuple{GVN_SELCHANGED, -1, -1}}) {
        GRIDCELLNOTIFY notice;
        notice.hdr.code = code;
        notice.iRow = row;
        notice.iColumn = col;
        editor.OnGridNotify(notice);
    }
    m_prompter.answerColor(QColor(255, 0, 0));
    editor.findChild<CButtonST*>(QString::number(CGridEditDlg::IDC_BACKCOLOR))->click();
    editor.grid()->CommitCellEdit(1, 1, QStringLiteral("Menu"));
    editor.OnClose();

    PlayItemRef table;
    m_view.program().GetItem(table, 0, 0, 0);
    ASSERT_TRUE(table);
    const QString tableFile = TableItemFile::pathFor(path("bin"), table->load()->strReserved);
    ASSERT_TRUE(QFile::exists(tableFile));

    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 150, 150};
    data.program = m_view.program();
    int mark = 0;
    const QString file = path("tables.pro");
    ASSERT_TRUE(ProgramFile::Save(file, data, TimerSection::Saved, mark));

    // A data cell well inside the window: red once the table plays, black when nothing does.
    const QPoint probe(100, 90);
    const std::vector<QImage> pictures = play(file);
    ASSERT_FALSE(pictures.empty());
    int red = 0;
    for (const QImage& picture : pictures)
        red += !picture.isNull() && picture.pixel(probe) == qRgb(255, 0, 0);
    EXPECT_GT(red, 0) << "the table window plays its table";
    EXPECT_EQ(pictures.back().pixel(probe), qRgb(255, 0, 0)) << "and keeps showing it";
}

} // namespace
