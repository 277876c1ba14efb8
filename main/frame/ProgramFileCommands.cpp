/*
 * Carries out the main frame's program-file commands: new, wizard, open and save, the automatic
 * program read at start and written at close, the timed-play load, and area.cfg. Change tracking
 * compares an encoding of the current program, with its screen rectangle zeroed, against a
 * snapshot taken at each load, save or discard, and also checks the document's modified flag.
 * Every program write goes through writeProgram or writeAutoProgram, which first call
 * keepSavedPages so that the page and table files a saved file may name are marked. Failures go
 * through reportFailure, which logs them and also shows a box unless m_quiet is set;
 * keepUnsavedProgram raises m_quiet for its unattended write.
 */
#include "ProgramFileCommands.h"

#include "AreaConfig.h"
#include "AtomicFile.h"
#include "Clock.h"
#include "FrameController.h"
#include "FrameLog.h"
#include "FrameOutput.h"
#include "FrameView.h"
#include "LanguageCatalog.h"
#include "OptionStore.h"
#include "PageFileCleanup.h"
#include "ProgramFile.h"
#include "ProgramFileLimits.h"
#include "ProgramFileWriter.h"
#include "Prompter.h"
#include "RWRegistry.h"
#include "RichTextPageFiles.h"
#include "TaviscoApp.h"
#include "TaviscoDoc.h"

#include <QDir>
#include <QFileInfo>

FileDialogRequest ProgramFileCommands::programFileRequest(bool save) const
{
    FileDialogRequest request;
    request.filter = Prompter::filterFromPairs(QStringLiteral("Program file(*.pro)|*.pro||"));
    request.directory = programFolder();
    // Only a save proposes a file name, and only once a program has a path; opening always starts
    // with no name.
    if (save && !m_programPath.isEmpty())
        request.fileName = QFileInfo(m_programPath).fileName();
    return request;
}

QString ProgramFileCommands::programFolder() const
{
    const std::optional<QString> stored = OptionStore::instance().readString(
        QLatin1String(CRWRegistry::OptionKey), QLatin1String(ProgramFolderName));
    // A stored folder counts only while it still names an existing directory; otherwise the
    // dialogs start in the home directory.
    if (stored && QFileInfo(*stored).isDir())
        return *stored;
    return QDir::homePath();
}

void ProgramFileCommands::rememberProgram(const QString& path)
{
    m_programPath = path;
    OptionStore& store = OptionStore::instance();
    const QString key = QLatin1String(CRWRegistry::OptionKey);
    // m_programPath takes the new path before the store is touched, so a failed createKey or write
    // only loses the remembered folder and logs an info line.
    if (!store.createKey(key) ||
        !store.writeString(key, QLatin1String(ProgramFolderName), QFileInfo(path).absolutePath()))
        qCInfo(lcFrame) << "the folder of" << path << "is not remembered for the next dialog";
}

ProgramFileCommands::ProgramFileCommands(FrameController& frame, CTaviscoApp& app, CTaviscoDoc& document,
                                         FrameView& view, Prompter& prompter)
    : m_frame(frame), m_app(app), m_document(document), m_view(view), m_prompter(prompter)
{
    // When no form is stored, TimerFormWeekText is used.
    m_nMarkIndex = ProgramFile::StoredMarkIndex().value_or(TimerFormWeekText);
    // Until a program is loaded, the empty program the view starts with is unchanged.
    ProgramFileData fresh;
    // The screen rectangle is zeroed just as programState zeroes it, so this snapshot can equal
    // the state of the untouched starting view.
    fresh.rcScreen = RECT{};
    m_unchangedState = ProgramFileWriter(QString()).encode(fresh, TimerSection::Saved);
}

bool ProgramFileCommands::askSaveBeforeDiscard(const QString& question)
{
    // The result tells the caller whether it may discard: No gives true at once, Yes gives the
    // save's result, and Cancel gives false.
    const MessageAnswer answer =
        m_prompter.message(question, GetLanguageString(QStringLiteral("IS_TITLE_STATUS")),
                           MessageButtons::YesNoCancel, MessageIcon::Question);
    // A close signal that came while the box was open ends the program: nobody may be there
    // for the save dialog.
    if (answer == MessageAnswer::Cancel || m_quiet)
        return false;
    // A save that was cancelled or failed keeps the program: the command ends.
    return answer != MessageAnswer::Yes || OnProgremSave();
}

QByteArray ProgramFileCommands::programState() const
{
    ProgramFileData data = currentData();
    // Only the screen rectangle is zeroed, so moving or resizing the output window by itself never
    // makes the program count as changed.
    data.rcScreen = RECT{};
    // Any fixed text will do: the state is only ever compared with itself.
    return ProgramFileWriter(QString()).encode(data, TimerSection::Saved);
}

void ProgramFileCommands::markProgramUnchanged()
{
    // The snapshot is taken before the flag is cleared; isProgramChanged compares every later
    // state against it.
    m_unchangedState = programState();
    m_document.SetModifiedFlag(false);
}

void ProgramFileCommands::markProgramChanged()
{
    // The snapshot is left alone here; the set modified flag by itself makes isProgramChanged true
    // until the next markProgramUnchanged.
    m_frame.setProgramSaved(false);
    m_document.SetModifiedFlag();
}

bool ProgramFileCommands::isProgramChanged() const
{
    // Either test is enough: a set flag, or any difference from the snapshot even while the flag
    // is clear.
    return m_document.IsModified() || programState() != m_unchangedState;
}

bool ProgramFileCommands::askSaveIfChanged()
{
    // An unchanged program gives true without any question.
    return !isProgramChanged() || askSaveBeforeDiscard(GetLanguageString(QStringLiteral("IS_ISSAVEPROJECT")));
}

void ProgramFileCommands::discardProgram()
{
    // Output timers stop before the view and the timer list are emptied, so none fires on a
    // half-cleared program; the output is reset only after both are empty.
    FrameOutput* output = m_frame.output();
    if (output)
        output->killTimers();
    m_view.discardProgram();
    m_document.m_ledTimer.clear();
    if (output)
        output->resetAfterDiscard();
    m_view.ShowPropertyPanel(0);
    m_frame.setProgramSaved(false);
    // With the path cleared the next save proposes no file name, and AnySource replaces the
    // permissions taken from the last loaded file.
    m_programPath.clear();
    m_programPermissions = AnySource;
    // An empty program holds nothing to lose.
    markProgramUnchanged();
}

bool ProgramFileCommands::refusedWhilePlaying()
{
    // Returns true after telling the operator that nothing can be discarded during play; callers
    // then stop.
    if (!m_view.isPlaying())
        return false;
    m_prompter.message(GetLanguageString(QStringLiteral("IS_PLAYINGISNOTNEWPROGRAM")),
                       GetLanguageString(QStringLiteral("IS_NEWPROGRAMFILE")), MessageButtons::Ok,
                       MessageIcon::Information);
    return true;
}

bool ProgramFileCommands::mayDiscardProgram(const QString& question)
{
    // The checks run in order and stop at the first that fails: play refuses with a message, a
    // program with no page gives false without a question, and otherwise the operator's answer
    // decides.
    return !refusedWhilePlaying() && m_view.program().GetPageCount() != 0 && askSaveBeforeDiscard(question);
}

void ProgramFileCommands::OnProgremNew()
{
    // Unlike mayDiscardProgram, this asks the question only when isProgramChanged reports a
    // change.
    if (!refusedWhilePlaying() && m_view.program().GetPageCount() != 0 && askSaveIfChanged())
        discardProgram();
}

void ProgramFileCommands::OnWizard()
{
    if (!mayDiscardProgram(GetLanguageString(QStringLiteral("IS_WIZARD_EMPTY_DATA_IS_SAVE"))))
        return;
    discardProgram();
    // The wizard starts from a fresh program with one page, and its area configuration is written
    // before the sending library's Wizard1 runs.
    m_view.AddPage(0);
    SaveAreaConfig();
    // A Wizard1 result of 0 ends the command before network sending starts and before the closing
    // message.
    if (m_frame.sending().Wizard1() == 0)
        return;
    m_frame.sending().StartNetSend();
    m_prompter.message(GetLanguageString(QStringLiteral("IS_EXCELOUTPUTEND")),
                       QString::fromLatin1(CTaviscoApp::InstanceName), MessageButtons::Ok,
                       MessageIcon::Information);
}

ProgramFileData ProgramFileCommands::currentData() const
{
    ProgramFileData data;
    data.rcScreen = m_frame.screenRect();
    data.crScreenBack = m_view.screenBack();
    data.crTrackerFrame = m_view.trackerFrame();
    data.program = m_view.program();
    // Each timer is copied into a new LedTimer, so the data owns its timers separately from the
    // document's list.
    for (const auto& timer : m_document.m_ledTimer)
        data.timers.push_back(std::make_unique<LedTimer>(*timer));
    return data;
}

ProgramFileData ProgramFileCommands::savedData() const
{
    ProgramFileData data = currentData();
    // Only the file gets the rectangle that withinOutput returns; the frame's own screen rectangle
    // stays as it is, and the info line appears only when the two differ.
    const RECT screen = ProgramFileLimits::withinOutput(data.rcScreen);
    if (!(screen == data.rcScreen))
        qCInfo(lcFrame).noquote() << QStringLiteral(
                                         "the output window lies at %1,%2 - %3,%4, beyond the %5 x %5 "
                                         "pixels a program file holds: the file keeps it at %6,%7 - %8,%9")
                                         .arg(data.rcScreen.left)
                                         .arg(data.rcScreen.top)
                                         .arg(data.rcScreen.right)
                                         .arg(data.rcScreen.bottom)
                                         .arg(ProgramFileLimits::MaxOutputSide)
                                         .arg(screen.left)
                                         .arg(screen.top)
                                         .arg(screen.right)
                                         .arg(screen.bottom);
    data.rcScreen = screen;
    return data;
}

bool ProgramFileCommands::OnProgremSave()
{
    std::optional<QString> path = m_prompter.saveFile(programFileRequest(true));
    if (!path || path->isEmpty())
        return false;
    // A name without an extension gets .pro, so show becomes show.pro, while show.txt is written
    // as chosen.
    if (QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".pro"); // the dialog's default extension
    QString error;
    if (!writeProgram(*path, &error)) {
        reportFailure(error);
        return false;
    }
    // The folder, the saved state and the snapshot are updated only after a successful write; a
    // failure leaves the program marked as it was.
    rememberProgram(*path);
    m_frame.setProgramSaved(true);
    markProgramUnchanged();
    return true;
}

bool ProgramFileCommands::writeProgram(const QString& path, QString* error)
{
    // Page keys are marked saved before the write runs, and they stay marked even if the write
    // then fails.
    keepSavedPages();
    return ProgramFile::Save(path, savedData(), TimerSection::Saved, m_nMarkIndex, error,
                             m_programPermissions);
}

void ProgramFileCommands::keepSavedPages()
{
    // m_writeOpenEditors is optional; each failure it returns is reported, and the save goes on
    // regardless.
    if (m_writeOpenEditors)
        for (const QString& failure : m_writeOpenEditors())
            reportFailure(failure);
    // Before the write: a file that may hold the program names these files from then on.
    RichTextPageFiles::markSaved(PageFileCleanup::keysOf(m_view.program()));
    // The names accumulate over every save of the run; nothing here removes one.
    m_savedPageFiles += PageFileCleanup::referencedNames(m_view.program(), m_app.programFolder());
}

void ProgramFileCommands::OnProgremOpen()
{
    if (m_view.isPlaying()) {
        m_prompter.message(GetLanguageString(QStringLiteral("IS_PLAYINGISNOTOPENPROGRAM")),
                           GetLanguageString(QStringLiteral("IS_OPENPROGRAMFILE")), MessageButtons::Ok,
                           MessageIcon::Information);
        return;
    }
    const std::optional<QStringList> paths = m_prompter.openFiles(programFileRequest(false));
    if (!paths || paths->isEmpty())
        return;
    // The question about unsaved changes comes only after files were chosen, so cancelling the
    // dialog asks nothing and changes nothing.
    if (!askSaveIfChanged())
        return;
    OpenProgramFile(paths->first()); // of several chosen files, the first is opened
}

bool ProgramFileCommands::OpenProgramFile(const QString& path)
{
    ProgramFile::Load load = ProgramFile::Open(path, TimerSection::Saved, m_nMarkIndex);
    if (load.status == ProgramFile::Status::Failed) {
        reportFailure(load.error);
        return false;
    }
    if (load.status == ProgramFile::Status::NotFound) {
        reportFailure(GetLanguageString(QStringLiteral("IS_PROGRAMFILE_EMPTY")).arg(path));
        return false;
    }
    // Nothing is discarded until the file has loaded, so on Failed or NotFound the current program
    // stays open.
    if (FrameOutput* output = m_frame.output())
        output->killTimers();
    m_view.discardProgram();
    m_document.m_VPlayListData.clear();
    m_document.m_ledTimer.clear();
    completeLoad(std::move(load.data), load.permissions, true, false);
    rememberProgram(path);
    // m_timersOpened is called only when it is set, and only after the loaded timers are in the
    // document.
    if (m_timersOpened)
        m_timersOpened();
    return true;
}

bool ProgramFileCommands::writeAutoProgram(QString* error)
{
    const QString path = m_app.programFolder() + QLatin1String(AutoProgramFile);
    // Once an unreadable auto.pro could not be moved aside, every later write is refused, so that
    // file is never overwritten.
    if (m_autoProgramLeftInPlace) {
        *error = QStringLiteral("the unreadable %1 there is kept").arg(path);
        return false;
    }
    int unchanged = m_nMarkIndex; // the automatic section leaves the saved form alone
    keepSavedPages();
    return ProgramFile::Save(path, savedData(), TimerSection::Automatic, unchanged, error,
                             m_programPermissions);
}

bool ProgramFileCommands::SaveAutoProgram()
{
    QString error;
    if (writeAutoProgram(&error))
        return true;
    if (m_autoProgramLeftInPlace) {
        // The operator was told at start that the close leaves it alone.
        qCWarning(lcFrame).noquote() << "auto.pro not written:" << error;
        return false;
    }
    // The old auto.pro is still in place; the operator learns that this program is not in it.
    reportFailure(GetLanguageString(QStringLiteral("IS_AUTOPRO_NOT_SAVED")).arg(error));
    return false;
}

ProgramFileCommands::Kept ProgramFileCommands::KeepProgramAtClose(QString* asidePath)
{
    // Tries three outcomes in turn: auto.pro, then keeping nothing new when the program is
    // unchanged, then an unsaved-named file in the program folder. For example, an unwritable
    // auto.pro with a changed program and a writable folder gives Aside.
    QString autoError;
    if (writeAutoProgram(&autoError))
        return Kept::AutoProgram;
    if (!isProgramChanged()) {
        // As it was loaded or saved: its file, or auto.pro as the run found it, holds it.
        if (m_autoProgramLeftInPlace)
            qCWarning(lcFrame).noquote() << "auto.pro not written:" << autoError;
        else
            reportFailure(GetLanguageString(QStringLiteral("IS_AUTOPRO_NOT_SAVED")).arg(autoError));
        return Kept::Unchanged;
    }
    // The operator's work goes where the next run can be pointed to it, as timed play keeps it.
    const QString path = unsavedProgramPath();
    QString asideError;
    // asidePath is written only on this branch; for every other result it keeps whatever the
    // caller passed.
    if (writeProgram(path, &asideError)) {
        *asidePath = path;
        reportFailure(GetLanguageString(QStringLiteral("IS_AUTOPRO_SAVED_ASIDE")).arg(autoError, path));
        return Kept::Aside;
    }
    // With m_quiet set the total failure is only logged; otherwise it is shown with both errors
    // and the aside path.
    if (m_quiet)
        qCWarning(lcFrame).noquote() << "the program is kept nowhere: auto.pro:" << autoError << "-" << path
                                     << ":" << asideError;
    else
        reportFailure(
            GetLanguageString(QStringLiteral("IS_AUTOPRO_NOT_KEPT")).arg(autoError, path, asideError));
    return Kept::Nowhere;
}

bool ProgramFileCommands::LoadAutoProgram(const QString& openedInstead)
{
    const QString path = m_app.programFolder() + QLatin1String(AutoProgramFile);
    int form = m_nMarkIndex;
    ProgramFile::Load load = ProgramFile::Open(path, TimerSection::Automatic, form);
    // Only an unreadable file is moved aside; a missing one simply leaves the starting program in
    // place.
    if (load.status == ProgramFile::Status::Failed)
        keepUnreadableAutoProgram(path, load.error, openedInstead);
    if (load.status != ProgramFile::Status::Loaded) {
        markProgramUnchanged(); // the program the run starts with
        return false;
    }
    // Timers from the automatic section replace the document's list.
    completeLoad(std::move(load.data), load.permissions, true, false);
    return true;
}

void ProgramFileCommands::ResumeProgram(const QString& path, bool unsaved)
{
    m_programPath = path;
    // markProgramChanged makes later change checks treat the resumed program as changed; an empty
    // path is logged as a new program.
    if (unsaved)
        markProgramChanged();
    qCInfo(lcFrame).noquote() << "started again on"
                              << (path.isEmpty() ? QStringLiteral("a new program") : path)
                              << (unsaved ? "with its unsaved changes" : "as it was saved");
}

void ProgramFileCommands::keepUnreadableAutoProgram(const QString& path, const QString& readError,
                                                    const QString& openedInstead)
{
    // auto.pro is written at close: the operator's program must be out of its way first.
    QString moveError;
    const QString aside = keepUnreadableFile(path, &moveError);
    // An empty result means the move failed; m_autoProgramLeftInPlace then makes writeAutoProgram
    // refuse for the rest of the run.
    if (aside.isEmpty()) {
        m_autoProgramLeftInPlace = true;
        reportFailure(GetLanguageString(QStringLiteral("IS_AUTOPRO_LEFT")).arg(readError, moveError));
    } else if (openedInstead.isEmpty()) {
        reportFailure(GetLanguageString(QStringLiteral("IS_AUTOPRO_KEPT_ASIDE")).arg(readError, aside));
    } else {
        reportFailure(GetLanguageString(QStringLiteral("IS_AUTOPRO_KEPT_ASIDE_OPENED"))
                          .arg(readError, aside, openedInstead));
    }
}

bool ProgramFileCommands::LoadProgramFile(const QString& path)
{
    int form = m_nMarkIndex;
    // Opening with TimerSection::None and completing with withTimers false leaves the document's
    // timer list as it is, unlike an operator's open.
    ProgramFile::Load load = ProgramFile::Open(path, TimerSection::None, form);
    if (load.status == ProgramFile::Status::Failed)
        qCWarning(lcFrame) << "scheduled program not read:" << load.error;
    if (load.status != ProgramFile::Status::Loaded)
        return false;
    // The file is read first, so an unreadable one never causes a write; a changed program must be
    // written aside successfully, or the load is dropped.
    if (isProgramChanged() && !keepUnsavedProgram(path))
        return false;
    m_view.discardProgram();
    m_document.m_VPlayListData.clear();
    // A program with no page is loaded with nothing selected.
    const bool noPage = load.data.program.GetPageCount() == 0;
    completeLoad(std::move(load.data), load.permissions, false, noPage);
    // The program now open is that file's: a save proposes its name, a restart names it.
    m_programPath = path;
    return true;
}

QString ProgramFileCommands::unsavedProgramPath() const
{
    const QString stem =
        QStringLiteral("unsaved-") + Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // When a name is taken, the loop adds -2, -3 and so on to the same stem until the name is
    // free.
    QString path = m_app.programFolder() + stem + QStringLiteral(".pro");
    // A program kept before under the same name (a clock set back) stays as it is.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = m_app.programFolder() + stem + QStringLiteral("-%1.pro").arg(n);
    return path;
}

bool ProgramFileCommands::keepUnsavedProgram(const QString& replacement)
{
    // Timed play runs unattended: nobody is there to answer a question or close a box.
    const bool quiet = m_quiet;
    // m_quiet is saved and restored around the write, so failures inside it are only logged,
    // whatever the caller had set.
    m_quiet = true;
    const QString path = unsavedProgramPath();
    QString error;
    const bool kept = writeProgram(path, &error);
    m_quiet = quiet;
    if (!kept) {
        qCWarning(lcFrame).noquote() << "timed play did not open" << replacement
                                     << "since the changed program could not be kept:" << error;
        // Both outcomes go to the status bar, not to a message box.
        m_frame.setStatusText(
            GetLanguageString(QStringLiteral("IS_TIMER_UNSAVED_NOT_KEPT")).arg(error, replacement));
        return false;
    }
    qCWarning(lcFrame).noquote() << "the changed program was written to" << path << "before timed play opened"
                                 << replacement;
    m_frame.setStatusText(GetLanguageString(QStringLiteral("IS_TIMER_UNSAVED_KEPT")).arg(path, replacement));
    return true;
}

void ProgramFileCommands::completeLoad(ProgramFileData data, mode_t permissions, bool withTimers,
                                       bool noSelection)
{
    // The permissions of the loaded file are kept and passed to every later save.
    m_programPermissions = permissions;
    const RECT screen = data.rcScreen;
    m_frame.setScreenRect(screen);
    m_view.loadProgram(std::move(data.program), data.crScreenBack, data.crTrackerFrame, noSelection);
    if (withTimers)
        m_document.m_ledTimer = std::move(data.timers);
    m_frame.setProgramSaved(true);
    // The output window covers the LED screen the file was made for.
    // (A file without a screen size leaves it where it is: a window of no size cannot be seen.)
    FrameOutput* output = m_frame.output();
    // A rectangle of zero or negative width or height, such as 0,0 - 0,0, leaves the output window
    // where it is.
    if (output && screen.right > screen.left && screen.bottom > screen.top)
        output->placeWindow(screen);
    // The snapshot is taken only after the view holds the new program, so a program just loaded
    // counts as unchanged.
    markProgramUnchanged();
}

bool ProgramFileCommands::SaveAreaConfig()
{
    QString error;
    if (!AreaConfig::Save(m_app.programFolder(), m_frame.screenRect(), m_view.program(), &error)) {
        // Said once while the failure lasts: the output window's moves save it again and again.
        if (!m_areaConfigFailing)
            reportFailure(GetLanguageString(QStringLiteral("IS_AREACFG_NOT_SAVED")).arg(error));
        else
            qCWarning(lcFrame) << "area.cfg not written:" << error;
        m_areaConfigFailing = true;
        return false;
    }
    // Success clears the flag, so the next failure shows its box again.
    m_areaConfigFailing = false;
    return true;
}

void ProgramFileCommands::reportFailure(const QString& error)
{
    // Every failure is logged; m_quiet only suppresses the box.
    qCWarning(lcFrame) << error;
    if (m_quiet)
        return;
    m_prompter.message(error, GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::Ok,
                       MessageIcon::Error);
}
