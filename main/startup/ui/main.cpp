// Corvane, the main program.

#include "CMainFrameFactory.h"
#include "DevicePropertyPages.h"
#include "FontFaceTable.h"
#include "QtPrompter.h"
#include "QueueDrainer.h"
#include "TaviscoApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    FontFaceTable::prepare(); // before any play worker makes the first font
    // Messages and timers of the user-interface thread (the output window, the previews).
    QueueDrainer drainer;
    QtPrompter prompter;
    Prompter::install(&prompter);
    const DevicePropertyPages devicePages; // capture devices' controls open as a dialog

    CMainFrameFactory frames(prompter);
    CTaviscoApp::Settings settings;
    settings.commandLine = QApplication::arguments().mid(1);
    CTaviscoApp app(frames, settings);

    int code = 0;
    if (app.InitInstance())
        code = QApplication::exec();
    else if (!app.isSecondInstance() && !app.closedWhileStarting())
        code = 1; // start-up failed; the user was told where there was something to tell
    const int exitCode = app.ExitInstance();
    Prompter::install(nullptr);
    return code != 0 ? code : exitCode;
}
