#include "CMainFrameFactory.h"

#include "CMainFrame.h"
#include "FrameController.h"
#include "ProgramFileCommands.h"
#include "ViewSchedule.h"

std::unique_ptr<MainFrameWindow> CMainFrameFactory::create(CTaviscoApp& app, CTaviscoDoc& document,
                                                           const QStringList& commandLine)
{
    auto frame = std::make_unique<CMainFrame>(app, document, m_prompter);
    if (!frame->OnCreate())
        return nullptr;
    // The view's first update loads the automatic program; a program file named on the
    // command line is then opened as File > Open would. A close asked for meanwhile ends
    // start-up after the step that runs.
    if (frame->closeRequested())
        return frame;
    frame->controller().files().LoadAutoProgram();
    frame->view().AfterAutoProgramLoad();
    if (frame->closeRequested())
        return frame;
    frame->schedule().OnInitialUpdate();
    for (const QString& argument : commandLine) {
        if (!argument.startsWith(QLatin1Char('-'))) {
            frame->controller().files().OpenProgramFile(argument);
            break;
        }
    }
    return frame;
}
