#pragma once

#include "ProgramFileData.h"

#include <QString>

#include <functional>

class CTaviscoApp;
class CTaviscoDoc;
class FrameController;
class FrameView;
class Prompter;

// The main frame's program file commands: New, Open, Save and the set-up wizard, the
// automatic program auto.pro (read once at start, written at close) and the scheduled load.
// A file is read whole before anything is replaced, so a file that cannot be read leaves the
// open program as it was. GUI thread only; refers to, and does not own, its collaborators.
class ProgramFileCommands
{
public:
    static constexpr const char* AutoProgramFile = "auto.pro";

    ProgramFileCommands(FrameController& frame, CTaviscoApp& app, CTaviscoDoc& document, FrameView& view,
                        Prompter& prompter);

    void OnProgremNew();
    void OnProgremOpen();
    // True once the program was written to the file the operator chose.
    bool OnProgremSave();
    void OnWizard();

    // Opens `path` as File > Open does after its dialog (also the file named on the command line).
    bool OpenProgramFile(const QString& path);
    bool SaveAutoProgram();
    void LoadAutoProgram();
    // The schedule's load: the program part only; the timed-play list stays. False, with the
    // program left as it was, when the file cannot be read.
    bool LoadProgramFile(const QString& path);
    // Writes area.cfg from the screen rectangle and the pages.
    bool SaveAreaConfig();

    // The in-memory form of the saved timed-play section.
    int m_nMarkIndex = 0;
    // Called when File > Open has put the timed-play entries of a file in the document.
    std::function<void()> m_timersOpened;

private:
    // Asks whether to save before the program is discarded; false when the command ends here.
    bool askSaveBeforeDiscard(const QString& question);
    // New and the wizard: refused while playing, nothing to do without pages, else the
    // save question; true when the program may be discarded.
    bool mayDiscardProgram(const QString& question);
    void discardProgram();
    ProgramFileData currentData() const;
    void completeLoad(ProgramFileData data, bool withTimers, bool noSelection);
    void reportFailure(const QString& error);

    FrameController& m_frame;
    CTaviscoApp& m_app;
    CTaviscoDoc& m_document;
    FrameView& m_view;
    Prompter& m_prompter;
};
