/*
 * These tests check exporting a file window's items to a folder through the file panel. window()
 * puts items straight into the edited program and selects that window, the scripted prompter
 * answers the folder and message prompts, and the export button starts a PlayListCopyJob.
 * waitForCopy then spins an event loop until the job finishes or a deadline passes, after which
 * the tests read the final message and the ExportMovies folder under the temporary directory.
 */
#include "PanelFixture.h"

#include "CMessageDlg.h"
#include "CProgramFileDlg.h"
#include "PlayListCopyJob.h"

#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

namespace {

// The export through the file panel's button: folder, PlayList.xml, the copy on its worker
// thread and what the operator is told at the end.
class PlayListExportPanel : public PanelFixture
{
protected:
    CProgramFileDlg& panel() { return *static_cast<CProgramFileDlg*>(panels->windowPanel(KindFile)); }
    // A file window whose items are `paths`, selected.
    void window(const QStringList& paths)
    {
        addWindow(KindFile);
        // Items go to page 0, window 0 without any prompt, so the same path may be added more than
        // once.
        for (const QString& path : paths)
            view.editProgram().AddItem(0, 0, KindFile, path);
        // The window is selected once its items are in place.
        view.SelectTreeItem(0, 0);
    }
    void clickExport() { panel().control<QPushButton>(CProgramFileDlg::IDC_EXPORT)->click(); }
    // Waits for the copy the click started to end; its message is then shown.
    void waitForCopy()
    {
        ASSERT_NE(panel().exportCopy(), nullptr);
        // If the job has already ended, its finished signal will not come again, and waiting on it
        // would last until the deadline.
        if (!panel().exportCopy()->isRunning())
            return;
        QEventLoop loop;
        QObject::connect(panel().exportCopy(), &PlayListCopyJob::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit); // a deadline, not a wait for the result
        loop.exec();
        // Still running here means the deadline ended the loop, not the job.
        ASSERT_FALSE(panel().exportCopy()->isRunning());
    }
    QString exported(const QString& name) const
    {
        return m_dir.filePath(QStringLiteral("ExportMovies/") + name);
    }
    // back() needs at least one prompt to have been shown.
    QString lastMessage() const { return prompter.shown().back().text; }
};

TEST_F(PlayListExportPanel, WritesTheListThenCopiesEachFileOnce)
{
    const QString a = file(QStringLiteral("a.mp4"), "aaaa");
    const QString b = file(QStringLiteral("b.avi"), "bbbbbb");
    // a.mp4 is listed twice, as the first and third items.
    window({a, b, a});
    prompter.answerFolder(m_dir.filePath(QStringLiteral("Export")));
    prompter.answerMessage(MessageAnswer::Ok);
    // The progress box is the one-line message dialog, made hidden with the panel.
    CMessageDlg* box = panel().exportProgress();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    clickExport();
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->message().startsWith(QStringLiteral("拷贝文件,请稍等..")));
    waitForCopy();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(lastMessage(), QStringLiteral("完成!"));
    const QByteArray list = [this] {
        QFile xml(exported(QStringLiteral("PlayList.xml")));
        xml.open(QIODevice::ReadOnly);
        return xml.readAll();
    }();
    // The third entry keeps its own id 3 even though it names a file already listed.
    EXPECT_TRUE(list.contains("\n<file>\n<id>3</id>\n<name>a.mp4</name></file></Program></area1>"))
        << list.constData();
    // The duplicate is copied once: one a.mp4 beside b.avi and the list.
    EXPECT_EQ(
        QDir(m_dir.filePath(QStringLiteral("ExportMovies"))).entryList(QDir::Files, QDir::Name),
        (QStringList{QStringLiteral("PlayList.xml"), QStringLiteral("a.mp4"), QStringLiteral("b.avi")}));
    // Six bytes, the length of "bbbbbb", so the file was copied whole.
    EXPECT_EQ(QFileInfo(exported(QStringLiteral("b.avi"))).size(), 6);
}

TEST_F(PlayListExportPanel, AFailedCopySaysWhatWasCopiedAndLeavesNoPart)
{
    const QString a = file(QStringLiteral("a.mp4"), "aaaa");
    // gone.avi is never written, so the copy fails on the second of three items and c.avi is not
    // copied.
    window({a, m_dir.filePath(QStringLiteral("gone.avi")), file(QStringLiteral("c.avi"), "c")});
    prompter.answerFolder(m_dir.filePath(QStringLiteral("Export")));
    prompter.answerMessage(MessageAnswer::Ok);
    clickExport();
    waitForCopy();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("写入失败!\n"))) << lastMessage().toStdString();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("1 of 3 files were copied whole:\na.mp4")))
        << lastMessage().toStdString();
    // Hidden files are listed too, so a leftover partial copy would show up here.
    EXPECT_EQ(QDir(m_dir.filePath(QStringLiteral("ExportMovies")))
                  .entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("PlayList.xml"), QStringLiteral("a.mp4")}));
}

TEST_F(PlayListExportPanel, NoPageOrNoFolderWritesNothing)
{
    // With no window added yet, the export reports its message and starts no copy job.
    prompter.answerMessage(MessageAnswer::Ok);
    panel().ExportPlayList();
    EXPECT_EQ(lastMessage(), QStringLiteral("未添加节目"));
    EXPECT_EQ(panel().exportCopy(), nullptr);

    window({file(QStringLiteral("a.mp4"), "aaaa")});
    // The folder prompt gets no path, and the checks below confirm it was asked yet nothing was
    // written.
    prompter.answerFolder(std::nullopt);
    clickExport();
    EXPECT_EQ(prompter.shown().back().kind, ScriptedPrompter::Kind::Folder);
    EXPECT_EQ(prompter.shown().back().text, QStringLiteral("路径"));
    EXPECT_EQ(panel().exportCopy(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("ExportMovies"))));
}

} // namespace
