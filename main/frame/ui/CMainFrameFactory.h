#pragma once

#include "MainFrameFactory.h"

#include <QString>
#include <QStringList>

class CloseSignal;
class Prompter;

// Creates the main window, loads the automatic program and opens the program file named on
// the command line; a run the program started again itself comes back with the program of the
// run before instead (ProgramRestart::Resume). A frame it makes closes on the close signals
// of `closeSignal` when one is given (not owned). GUI thread only.
class CMainFrameFactory final : public MainFrameFactory
{
public:
    explicit CMainFrameFactory(Prompter& prompter, CloseSignal* closeSignal = nullptr)
        : m_prompter(prompter), m_closeSignal(closeSignal)
    {
    }
    std::unique_ptr<MainFrameWindow> create(CTaviscoApp& app, CTaviscoDoc& document,
                                            const QStringList& commandLine) override;

private:
    // The first argument that is no option: a program file to open.
    static QString commandLineProgram(const QStringList& commandLine);

    Prompter& m_prompter;
    CloseSignal* m_closeSignal;
};
