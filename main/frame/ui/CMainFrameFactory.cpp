#include "CMainFrameFactory.h"

#include "CMainFrame.h"
#include "FrameController.h"
#include "ProgramFileCommands.h"
#include "ProgramRestart.h"
#include "ViewSchedule.h"

std::unique_ptr<MainFrameWindow> CMainFrameFactory::create(CTaviscoApp& app, CTaviscoDoc& document,
                                                           const QStringList& commandLine)
{
    auto frame = std::make_unique<CMainFrame>(app, document, m_prompter);
    if (m_closeSignal)
        frame->listenForClose(*m_closeSignal);
    if (!frame->OnCreate())
        return nullptr;
    // The view's first update loads the automatic program; a program file named on the
    // command line is then opened as File > Open would. A close asked for meanwhile ends
    // start-up after the step that runs.
    if (frame->closeRequested())
        return frame;
    ProgramFileCommands& files = frame->controller().files();
    // A run the program started again itself comes back with the program of the run before.
    const ProgramRestart::Resume resume = ProgramRestart::resumeFrom(commandLine);
    // The file opened after auto.pro: where auto.pro could not keep the resumed program, the file
    // that did (or the one it was worked on, without the edits); else the command line's.
    const QString programFile = resume.isSet() ? resume.programPath : commandLineProgram(commandLine);
    const bool resumed = files.LoadAutoProgram(programFile) && resume.fromAutoProgram;
    if (resumed)
        files.ResumeProgram(resume.programPath, resume.unsaved);
    frame->view().AfterAutoProgramLoad();
    if (frame->closeRequested())
        return frame;
    frame->schedule().OnInitialUpdate();
    if (resumed || programFile.isEmpty())
        return frame;
    if (files.OpenProgramFile(programFile) && resume.isSet())
        files.ResumeProgram(programFile, false);
    return frame;
}

QString CMainFrameFactory::commandLineProgram(const QStringList& commandLine)
{
    for (const QString& argument : commandLine) {
        if (!argument.startsWith(QLatin1Char('-')))
            return argument;
    }
    return QString();
}
