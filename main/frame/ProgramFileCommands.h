#pragma once

#include "AtomicFile.h"
#include "ProgramFileData.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class CTaviscoApp;
class CTaviscoDoc;
class FrameController;
class FrameView;
class Prompter;
struct FileDialogRequest;

// The main frame's program file commands: New, Open, Save and the set-up wizard, the
// automatic program auto.pro (read once at start, written at close) and the scheduled load.
// A file is read whole before anything is replaced, so a file that cannot be read leaves the
// open program as it was. GUI thread only; refers to, and does not own, its collaborators.
class ProgramFileCommands
{
public:
    static constexpr const char* AutoProgramFile = "auto.pro";
    // The option (under Option) that keeps the folder programs were last opened from or saved to.
    static constexpr const char* ProgramFolderName = "ProgramFolder";

    ProgramFileCommands(FrameController& frame, CTaviscoApp& app, CTaviscoDoc& document, FrameView& view,
                        Prompter& prompter);

    void OnProgremNew(); // the frame's established command names, spelt so
    void OnProgremOpen();
    // True once the program was written to the file the operator chose.
    bool OnProgremSave();
    // A quiet file command logs its failures and shows no box (a close on a signal).
    void setQuiet(bool quiet) { m_quiet = quiet; }
    void OnWizard();

    // Whether the program, its colours or its timed-play list changed since it was last
    // saved, loaded or started anew (an edit marked on the document counts too).
    bool isProgramChanged() const;
    // An edit the program record does not show (a text page's file) marks the program changed.
    void markProgramChanged();
    // Asks "save the program?" when it changed: true when the caller may go on (No, or Yes
    // and the save succeeded, or nothing changed), false when it stops (Cancel, or a save that
    // was cancelled or failed).
    bool askSaveIfChanged();

    // Opens `path` as File > Open does after its dialog (also the file named on the command line).
    bool OpenProgramFile(const QString& path);
    // Writes auto.pro; a failure is reported and the old file stays.
    bool SaveAutoProgram();
    // Where a close outside daily mode left the open program for the next run.
    enum class Kept
    {
        AutoProgram, // in auto.pro
        Unchanged,   // auto.pro could not be written; the program is as it was last loaded or saved
        Aside,       // auto.pro could not be written; the changed program went to an unsaved program file
        Nowhere,     // neither could be written
    };
    // The close's write of the program: auto.pro, else, when the program changed, as Save writes
    // it to "unsaved-<yyyyMMdd-HHmmss>.pro" in the program folder (`asidePath`). The operator is
    // told where it went, or that nothing could keep it (the log only, when quiet).
    Kept KeepProgramAtClose(QString* asidePath);
    // Reads auto.pro; true when it held a program. One that cannot be read is kept aside under
    // a name that says so, and the operator is told, before anything can be written in its place,
    // what the start goes on with: `openedInstead` (a file start-up opens next) or an empty program.
    bool LoadAutoProgram(const QString& openedInstead = QString());
    // The program just read from auto.pro is the one a restart closed: named after `path` (the
    // file it came from or went to; empty for a new program) and, when `unsaved`, holding
    // changes that file does not.
    void ResumeProgram(const QString& path, bool unsaved);
    // The schedule's load: the program part only; the timed-play list stays. A changed program
    // is first written, as a Save does, to "unsaved-<yyyyMMdd-HHmmss>.pro" in the program folder
    // (nobody is asked: timed play runs unattended), and the log and the status bar say where.
    // False, with the program left as it was, when the file cannot be read or the changed
    // program cannot be kept.
    bool LoadProgramFile(const QString& path);
    // The file the open program was last opened from or saved to; empty for a new program.
    const QString& programPath() const { return m_programPath; }
    // The names of the program folder's page and table files that the programs written in this
    // run (saved by the operator, or auto.pro) refer to.
    const QSet<QString>& savedPageFiles() const { return m_savedPageFiles; }
    // Writes area.cfg from the screen rectangle and the pages; a failure is reported (once
    // until a save succeeds again) and the old file stays.
    bool SaveAreaConfig();

    // The in-memory form of the saved timed-play section.
    int m_nMarkIndex = 0;
    // Called when File > Open has put the timed-play entries of a file in the document.
    std::function<void()> m_timersOpened;
    // Called before the program is written to a file: the editors still open write what they
    // show into the files of their pages and tables, so that the file written names them; it
    // returns why one could not (reported as the save's other failures are).
    std::function<QStringList()> m_writeOpenEditors;

private:
    // Asks whether to save before the program is discarded; false when the command ends here.
    bool askSaveBeforeDiscard(const QString& question);
    // New and the wizard say so while a program plays: true then.
    bool refusedWhilePlaying();
    // The wizard: refused while playing, nothing to do without pages, else the
    // save question; true when the program may be discarded.
    bool mayDiscardProgram(const QString& question);
    void discardProgram();
    // What a save would write of the program, its colours and timed-play list (not the
    // output window's place, which moves without any edit).
    QByteArray programState() const;
    // The program as it is now counts as unchanged.
    void markProgramUnchanged();
    ProgramFileData currentData() const;
    // What a save writes: currentData() with the output window's place brought within what a
    // program file holds (the window may have been dragged part beyond it; its place is no edit
    // of the program, and a save refused for it would keep the program out of every file).
    ProgramFileData savedData() const;
    // Writes auto.pro; false, with the reason, when it could not.
    bool writeAutoProgram(QString* error);
    // `permissions`: those of the file the program came from, which its saves grant no more than.
    void completeLoad(ProgramFileData data, mode_t permissions, bool withTimers, bool noSelection);
    void reportFailure(const QString& error);
    // The open and save dialogs: one filter, the folder of the last program opened or saved,
    // and for Save the name of the open program (else an empty name box).
    FileDialogRequest programFileRequest(bool save) const;
    QString programFolder() const;
    // The program now open came from, or went to, `path`.
    void rememberProgram(const QString& path);
    // The open program is about to be written to a file: the open editors write theirs first,
    // and the page and table files it names are kept, and never written in place, from now on.
    void keepSavedPages();
    // Writes the program to `path` as Save does: its text pages and tables stay those of the
    // file written, and every later edit of one goes to a file of its own.
    bool writeProgram(const QString& path, QString* error);
    // Before timed play replaces the changed program with `replacement`: writes it to an unsaved
    // program file and says so; false, said too, when it could not be written.
    bool keepUnsavedProgram(const QString& replacement);
    // "unsaved-<yyyyMMdd-HHmmss>.pro" in the program folder, by the platform's clock; a name
    // that is taken gets a number.
    QString unsavedProgramPath() const;
    // Moves an auto.pro that could not be read aside and tells the operator where it went.
    void keepUnreadableAutoProgram(const QString& path, const QString& readError,
                                   const QString& openedInstead);

    FrameController& m_frame;
    CTaviscoApp& m_app;
    CTaviscoDoc& m_document;
    FrameView& m_view;
    Prompter& m_prompter;
    // An unreadable auto.pro that could not be moved aside: it is never written over.
    bool m_autoProgramLeftInPlace = false;
    bool m_quiet = false;
    // The file the open program was last opened from or saved to; empty for a new program.
    QString m_programPath;
    // The permissions of the file the open program was read from (AnySource for a new one).
    mode_t m_programPermissions = AnySource;
    bool m_areaConfigFailing = false;
    // programState() when the program was last saved, loaded or started anew.
    QByteArray m_unchangedState;
    QSet<QString> m_savedPageFiles;
};
