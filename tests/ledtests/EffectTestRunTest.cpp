// The effect designer from the EFFECT menu of the main window: it previews on the output window,
// saves an effect file, and the main program then plays that file in a file window.
#include "CEffectTest.h"
#include "CLedTestStc.h"
#include "CMainFrame.h"
#include "ChildRun.h"
#include "ChildWnd.h"
#include "FrameTestSupport.h"
#include "LedTestCommands.h"
#include "MessageTarget.h"
#include "ProgramFile.h"
#include "ThreadMessages.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>

#include <chrono>

namespace {

// Drives the effect designer from start to finish. The fixture builds a main frame, and the test
// opens the designer from the menu, edits a one-colour flash and checks the preview back buffer.
// It then saves the effect, runs the built program in a child process on a program file whose file
// window plays the effect, and checks a captured frame. The fixture's clock moves only through
// advance, which then handles the message queue. TearDown sets two app flags before closing the
// frame, then hands over to the base fixture.
class EffectDesignerRun : public FrameFixture
{
protected:
    void TearDown() override
    {
        // The frame is made only inside the test body, so an early failed ASSERT can leave it
        // null.
        if (m_main) {
            m_app->m_bSelfClose = 1;
            m_app->bDaliyMode = 1;
            m_main->close();
            // Destroying the frame here makes it go before the base fixture tears down the app and
            // document it was built from.
            m_main.reset();
        }
        FrameFixture::TearDown();
    }

    void advance(std::chrono::milliseconds step)
    {
        // After the clock moves, every waiting message is dispatched until peekMessage finds none,
        // including messages posted while others are handled.
        m_clock.advance(step);
        Message message;
        while (peekMessage(message))
            dispatchMessage(message);
    }

    // The menu item of `id` in the menu with the language key `menuKey`.
    QAction* menuItem(const char* menuKey, int id) const
    {
        // Titles are matched against the translated text, so the lookup follows the current
        // language; null comes back when no menu or item matches.
        const QString title = GetLanguageString(QLatin1String(menuKey));
        for (QAction* menu : m_main->menuBar()->actions())
            if (menu->text() == title && menu->menu())
                for (QAction* item : menu->menu()->actions())
                    if (item->data().toInt() == id)
                        return item;
        return nullptr;
    }

    std::unique_ptr<CMainFrame> m_main;
};

TEST_F(EffectDesignerRun, DesignedFromTheEffectMenuSavedAndPlayedInAFileWindow)
{
    start(false);
    m_main = std::make_unique<CMainFrame>(*m_app, *m_app->document(), *m_prompter);
    m_prompter->answerMessage(MessageAnswer::Ok); // the welcome box
    ASSERT_TRUE(m_main->OnCreate());

    // The designer's command stands in both menus and is translated.
    QAction* fromTest = menuItem("TEST", LedTestCommands::IDM_EFFECT_DESIGNER);
    QAction* fromEffect = menuItem("EFFECT", LedTestCommands::IDM_EFFECT_DESIGNER);
    ASSERT_NE(fromEffect, nullptr);
    // Pointer equality shows one shared QAction, not two separate items with the same id.
    EXPECT_EQ(fromTest, fromEffect);
    EXPECT_EQ(fromEffect->text(), GetLanguageString(QStringLiteral("IDC_EFFECT")));
    EXPECT_NE(fromEffect->text(), QStringLiteral("Not found"));

    fromEffect->trigger();
    CEffectTest* designer = m_main->testDialogs().effectDesigner();
    ASSERT_NE(designer, nullptr);
    EXPECT_TRUE(designer->isVisible());
    CLedTestStc* control = m_main->controller().output()->testControl();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible()) << "the default effect previews at once";
    EXPECT_TRUE(control->isTimerActive(CLedTestStc::TimerEffect));

    // A red flash: one key colour without transitions, changing every frame, 20 frames a second.
    auto* kind = qobject_cast<QComboBox*>(designer->control(CEffectTest::IDC_KIND));
    // In Qt, setCurrentIndex does not emit activated, which normally follows only a user's choice,
    // so the signal is emitted by hand to make the designer react.
    kind->setCurrentIndex(1);
    emit kind->activated(1);
    for (int i = 0; i < 4; ++i)
        qobject_cast<QAbstractButton*>(designer->control(CEffectTest::IDC_REMOVE_COLOUR))->click();
    qobject_cast<QAbstractButton*>(designer->control(CEffectTest::IDC_GRADIENT))->click();
    const auto type = [designer](int id, const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(designer->control(id));
        edit->setText(text);
        // setText alone does not emit textEdited, so the signal is emitted to run the designer's
        // edit handling as typing would.
        emit edit->textEdited(text);
    };
    type(CEffectTest::IDC_STEP, QStringLiteral("1"));
    type(CEffectTest::IDC_SPEED, QStringLiteral("20"));
    // Only setText is called here, with no textEdited, so no edit handler runs for the frame
    // count.
    qobject_cast<QLineEdit*>(designer->control(CEffectTest::IDC_FRAMES))->setText(QStringLiteral("100000"));
    // At 20 frames a second one frame lasts 1000 / 20 = 50 ms, so this step lets exactly one
    // preview frame come due.
    advance(std::chrono::milliseconds(50));
    const QSize screen(control->backBuffer().width(), control->backBuffer().height());
    EXPECT_EQ(control->backBuffer().colourAt(0, 0), 0x0000FFu) << "the preview shows the red flash";
    // Checking opposite corners shows the flash fills the whole preview and not just one spot.
    EXPECT_EQ(control->backBuffer().colourAt(screen.width() - 1, screen.height() - 1), 0x0000FFu);

    const QString effectPath = m_dir->path() + QStringLiteral("/red.eff");
    m_prompter->answerSaveFile(effectPath);
    qobject_cast<QAbstractButton*>(designer->control(CEffectTest::IDC_SAVE_EFFECT))->click();
    ASSERT_TRUE(QFile::exists(effectPath));

    // The close box stops the preview.
    designer->close();
    // The output control is hidden once the designer's close box is used.
    EXPECT_FALSE(control->isVisible());

    // A program whose file window, 40 x 30 at (20, 10), plays the effect file.
    ProgramFileData data;
    data.rcScreen = RECT{0, 0, 120, 80};
    data.program.AddPage(0, RECT{0, 0, 120, 80}, 0);
    // The window runs from x 20 to 60 and y 10 to 40 on the 120 x 80 page, so (40, 25) falls
    // inside it and (10, 60) outside.
    data.program.AddWindow(0, KindFile, RECT{20, 10, 60, 40});
    data.program.AddItem(0, 0, KindFile, effectPath);
    int mark = 0;
    const QString programPath = m_dir->path() + QStringLiteral("/effect.pro");
    ASSERT_TRUE(ProgramFile::Save(programPath, data, TimerSection::Saved, mark));

    const QString run = m_dir->path() + QStringLiteral("/child");
    for (const char* folder : {"bin", "run", "captures"})
        ASSERT_TRUE(QDir(run).mkpath(QLatin1String(folder)));
    ASSERT_TRUE(copyProgramFolder(run + QStringLiteral("/bin")));
    // Qt expects the runtime directory to be readable and writable only by its owner, which this
    // mode sets.
    QFile::setPermissions(run + QStringLiteral("/run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child run without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), run + QStringLiteral("/run"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), run + QStringLiteral("/config"));
    environment.remove(QStringLiteral("HEXTRANE_TRACE"));
    environment.insert(QStringLiteral("CORVANE_PLAY_CAPTURE"), run + QStringLiteral("/captures"));
    // Six captured frames, with capture_05 read later as the last of them.
    environment.insert(QStringLiteral("CORVANE_PLAY_FRAMES"), QStringLiteral("6"));
    // Turns on info logging for the category whose "playing: true" line is checked below.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvane.*.info=true"));
    QProcess process;
    process.setProcessEnvironment(environment);
    // Merged channels let readAll collect standard output and error together, for both the checks
    // and the failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(run + QStringLiteral("/bin"));
    process.start(run + QStringLiteral("/bin/corvane"), {programPath});
    ASSERT_TRUE(process.waitForStarted(30000));
    ASSERT_TRUE(process.waitForFinished(120000)) << "the run did not end";
    const QByteArray output = process.readAll();
    // An empty string from childRunProblems means the run reported no problem.
    EXPECT_EQ(childRunProblems(process, output), QString()) << output.toStdString();
    ASSERT_TRUE(output.contains("corvane.playtest: playing: true")) << output.toStdString();
    const QImage last(run + QStringLiteral("/captures/capture_05.png"));
    ASSERT_FALSE(last.isNull());
    EXPECT_EQ(last.pixel(40, 25), qRgb(255, 0, 0)) << "the file window plays the designed flash";
    EXPECT_EQ(last.pixel(10, 60), qRgb(0, 0, 0)) << "outside the window the page stays black";
}

} // namespace
