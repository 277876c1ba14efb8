// Corvane, the main program.

#include "CMainFrameFactory.h"
#include "CloseSignal.h"
#include "DevicePropertyPages.h"
#include "FontFaceTable.h"
#include "ProgramRestart.h"
#include "QtPrompter.h"
#include "QueueDrainer.h"
#include "RasterPainting.h"
#include "StartupLog.h"
#include "TaviscoApp.h"

#include <QApplication>

#include <string>
#include <vector>

namespace {

struct Run
{
    int code = 0;
    CTaviscoApp::AfterExit afterExit = CTaviscoApp::AfterExit::End;
    std::int64_t openTime = 0; // seconds since 1970: the daily opening's time of day
    ProgramRestart::Resume resume;
};

// The application's whole life. Everything it made, the single-instance lock included, is
// gone when it returns.
Run runApplication(int& argc, char* argv[])
{
    RasterPainting::prepare();
    QApplication application(argc, argv);
    RasterPainting::settle();
    // Read by the main frame from its creation on; until then, and once it is gone, a close
    // signal ends the process as it would by default (nothing is loaded yet, or any more).
    CloseSignal closeSignal;
    FontFaceTable::prepare(); // before any play worker makes the first font
    // Messages and timers of the user-interface thread (the output window, the previews).
    QueueDrainer drainer;
    QtPrompter prompter;
    Prompter::install(&prompter);
    const DevicePropertyPages devicePages; // capture devices' controls open as a dialog

    CMainFrameFactory frames(prompter, &closeSignal);
    CTaviscoApp::Settings settings;
    settings.commandLine = QApplication::arguments().mid(1);
    CTaviscoApp app(frames, settings);

    Run run;
    if (app.InitInstance()) {
        run.code = QApplication::exec();
        run.afterExit = app.m_afterExit;
        run.openTime = app.timeOpenSoftware;
        run.resume = app.m_resume;
    } else if (!app.isSecondInstance() && !app.closedWhileStarting()) {
        run.code = 1; // start-up failed; the user was told where there was something to tell
    }
    const int exitCode = app.ExitInstance();
    Prompter::install(nullptr);
    if (run.code == 0)
        run.code = exitCode;
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any thread starts, so that every thread leaves the two signals to the signalfd.
    CloseSignal::blockInThisProcess();
    // As started: the application takes its own options out of argv.
    const std::vector<std::string> arguments(argv, argv + argc);
    const Run run = runApplication(argc, argv);
    // Nothing reads close signals any more: a process that waits for the opening time, and the
    // program started again in its place, end by them as they would by default.
    CloseSignal::unblockInThisThread();
    if (run.code != 0 || run.afterExit == CTaviscoApp::AfterExit::End)
        return run.code;
    if (run.afterExit == CTaviscoApp::AfterExit::StartAtOpenTime) {
        const QDateTime open = ProgramRestart::nextTimeOfDay(run.openTime, QDateTime::currentDateTime());
        if (!open.isValid()) {
            qCWarning(lcStartup) << "the opening time cannot be read: the program is not opened again";
            return 0;
        }
        qCInfo(lcStartup) << "opening again at" << open.toString(Qt::ISODate);
        ProgramRestart::waitUntil(open);
    }
    qCInfo(lcStartup) << "starting again";
    // Back on the program the operator was working on, not the one the command line named.
    qCWarning(lcStartup).noquote() << ProgramRestart::startAgain(
        ProgramRestart::restartArguments(arguments, run.resume));
    return 1;
}
