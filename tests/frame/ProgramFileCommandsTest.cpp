#include "FrameTestSupport.h"
#include "ProgramFile.h"
#include "ProgramFileCommands.h"

namespace {

class FileCommands : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        start();
    }

    ProgramFileCommands& files() { return m_frame->files(); }

    // Gives the program two pages and the schedule one entry.
    void fillProgram()
    {
        m_view.AddPage(0);
        m_view.AddPage(0);
        auto timer = std::make_unique<LedTimer>();
        timer->strFile = QStringLiteral("/tmp/x.pro");
        m_app->document()->m_ledTimer.push_back(std::move(timer));
    }
    int pages() const { return m_view.program().GetPageCount(); }
};

TEST_F(FileCommands, NewOnAnEmptyProgramAsksNothing)
{
    files().OnProgremNew();
    files().OnWizard();
    EXPECT_TRUE(m_prompter->shown().empty());
    EXPECT_TRUE(trace().filter(QStringLiteral("Wizard1")).isEmpty());
}

TEST_F(FileCommands, NewDiscardsOnlyWhenTheProgramWasSavedOrNotWanted)
{
    fillProgram();
    // Yes, then the save dialog cancelled: the program stays.
    m_prompter->answerMessage(MessageAnswer::Yes);
    m_prompter->answerSaveFile(std::nullopt);
    files().OnProgremNew();
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(m_app->document()->m_ledTimer.size(), 1u);

    m_prompter->answerMessage(MessageAnswer::Cancel);
    files().OnProgremNew();
    EXPECT_EQ(pages(), 2);

    m_prompter->answerMessage(MessageAnswer::No);
    files().OnProgremNew();
    EXPECT_EQ(pages(), 0);
    EXPECT_TRUE(m_app->document()->m_ledTimer.empty());
    EXPECT_FALSE(m_frame->programSaved());
    EXPECT_EQ(m_output.resets, 1);
}

TEST_F(FileCommands, SaveThenOpenBringsTheProgramAndScheduleBack)
{
    fillProgram();
    const QString path = m_dir->path() + QStringLiteral("/show.pro");
    m_prompter->answerSaveFile(m_dir->path() + QStringLiteral("/show")); // the extension is added
    ASSERT_TRUE(files().OnProgremSave());
    EXPECT_TRUE(m_frame->programSaved());

    m_prompter->answerMessage(MessageAnswer::No);
    files().OnProgremNew();
    ASSERT_EQ(pages(), 0);

    m_prompter->answerOpenFiles(QStringList{path});
    files().OnProgremOpen();
    EXPECT_EQ(pages(), 2);
    ASSERT_EQ(m_app->document()->m_ledTimer.size(), 1u);
    EXPECT_EQ(m_app->document()->m_ledTimer[0]->strFile, QStringLiteral("/tmp/x.pro"));
    EXPECT_TRUE(m_frame->programSaved());
}

TEST_F(FileCommands, OpenThatFailsOrIsCancelledKeepsTheOpenProgram)
{
    fillProgram();
    m_prompter->answerOpenFiles(std::nullopt);
    files().OnProgremOpen();
    EXPECT_EQ(pages(), 2);

    const QString bad = m_dir->path() + QStringLiteral("/bad.pro");
    writeFile(bad, QByteArray("\x05\x00\x00", 3));
    m_prompter->answerOpenFiles(QStringList{bad});
    m_prompter->answerMessage(MessageAnswer::Ok); // the read error
    files().OnProgremOpen();
    EXPECT_EQ(pages(), 2);
    EXPECT_EQ(m_app->document()->m_ledTimer.size(), 1u);

    m_prompter->answerOpenFiles(QStringList{m_dir->path() + QStringLiteral("/missing.pro")});
    files().OnProgremOpen();
    EXPECT_EQ(pages(), 2);
}

TEST_F(FileCommands, AnEmptyProgramGivesAThirtyTwoByteAutomaticProgramThatLoadsEmpty)
{
    ASSERT_TRUE(files().SaveAutoProgram());
    EXPECT_EQ(readFile(folder() + QStringLiteral("auto.pro")).size(), 32);
    files().LoadAutoProgram();
    EXPECT_EQ(pages(), 0);
}

TEST_F(FileCommands, AutomaticProgramKeepsTheScheduleAcrossRuns)
{
    fillProgram();
    m_app->document()->m_ledTimer[0]->bDone = 1;
    ASSERT_TRUE(files().SaveAutoProgram());
    EXPECT_FALSE(m_frame->programSaved()) << "writing auto.pro is not a save";
    stop();
    ProgramHolderView fresh;
    start(false);
    FrameController frame(*m_app, *m_app->document(), m_window, fresh, m_power, *m_prompter);
    frame.files().LoadAutoProgram();
    EXPECT_EQ(fresh.program().GetPageCount(), 2);
    ASSERT_EQ(m_app->document()->m_ledTimer.size(), 1u);
    EXPECT_TRUE(frame.programSaved());
}

TEST_F(FileCommands, ScheduledLoadReplacesOnlyTheProgram)
{
    fillProgram();
    const QString path = m_dir->path() + QStringLiteral("/one.pro");
    ProgramFileData one;
    one.program.AddPage(0, RECT{0, 0, 64, 32}, 0);
    int form = 0;
    ASSERT_TRUE(ProgramFile::Save(path, one, TimerSection::Saved, form));
    m_app->document()->m_ledTimer[0]->bDone = 1;
    files().LoadProgramFile(path);
    EXPECT_EQ(pages(), 1);
    ASSERT_EQ(m_app->document()->m_ledTimer.size(), 1u);
    EXPECT_EQ(m_app->document()->m_ledTimer[0]->bDone, 1);
}

TEST_F(FileCommands, WizardStartsFromOnePageAndWritesAreaConfigBeforeTheLibrarysWizard)
{
    fillProgram();
    m_prompter->answerMessage(MessageAnswer::No);
    files().OnWizard();
    EXPECT_EQ(pages(), 1);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("area.cfg")));
    // The stand-in's wizard never finishes: no sending is started.
    EXPECT_EQ(trace().filter(QStringLiteral("Wizard1")).size(), 1);
    EXPECT_TRUE(trace().filter(QStringLiteral("StartNetSend")).isEmpty());
}

} // namespace
