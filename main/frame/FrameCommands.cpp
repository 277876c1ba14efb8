/*
 * Dispatches the frame's menu and tool-bar commands that need no dialog of their own. run tries,
 * in order, the sending library's one-call dialogs, the DMX chip codes and the tools-menu
 * programs, then a switch over the remaining ids. handles answers the same question without
 * running anything, so its cases must stay in step with run's. Every outside program goes through
 * startProgram, which calls the replaceable starter m_start and shows a not-found box on failure;
 * office programs reach the same starter through officeStart. state reads its enabled and checked
 * flags live from the frame.
 */
#include "FrameCommands.h"

#include "CExcelOperator.h"
#include "CWordOperator.h"
#include "ChildProcess.h"
#include "FrameController.h"
#include "FrameLog.h"
#include "FrameMenu.h"
#include "LanguageCatalog.h"
#include "ProgramFileCommands.h"
#include "Prompter.h"
#include "TaviscoApp.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The default starter: true exactly when ChildProcess::start returns a process object; hidden is
// passed on as the option of the same name.
bool startChild(const QString& program, const QStringList& arguments, bool hidden, QString* error)
{
    ChildProcess::Options options;
    options.hidden = hidden;
    // The started program runs on by itself; it is reaped when it ends.
    return ChildProcess::start(program, arguments, options, error) != nullptr;
}

using LibraryCall = void (SendingLibrary::*)() const;

// The sending library's dialogs and tools that one command opens, with nothing else to do.
LibraryCall libraryDialog(int id)
{
    // A null result means the id is none of these dialogs; handles and run both test it first, so
    // an id listed here never reaches run's own switch.
    switch (id) {
    case FrameMenu::IDM_CHL_TEST:
        return &SendingLibrary::ShowReportDlg;
    case FrameMenu::ID_MENU_HARDWARE_UPDATE:
        return &SendingLibrary::ShowHardwareUpdateDlg;
    case FrameMenu::IDM_DMX_CHECK:
        return &SendingLibrary::ShowDmxCheckDlg;
    case FrameMenu::IDM_CHL_ADDREADWRITE:
        return &SendingLibrary::ShowReadWriteAddDlg;
    case FrameMenu::IDC_DMX_CONSOLE:
        return &SendingLibrary::ShowDmxConsole;
    default:
        return nullptr;
    }
}

// Maps a language command to the name SaveLanguageSetting keeps; IDM_LANGUAGE_AUTO, like any other
// id, falls to the default and takes the language the catalogue gives for the locale id.
QString languageOf(int id, unsigned localeId)
{
    switch (id) {
    case FrameMenu::IDM_LANGUAGE_CHINESE:
        return QStringLiteral("Chinese");
    case FrameMenu::IDM_LANGUAGE_TRADITIONAL:
        return QStringLiteral("Traditional");
    case FrameMenu::IDM_LANGUAGE_ENGLISH:
        return QStringLiteral("English");
    default:
        return LanguageCatalog::languageForLocaleId(localeId);
    }
}

} // namespace

// The starter is startChild until setStarter replaces it; the office page folder is the user's
// generic cache location with a subfolder appended.
FrameCommands::FrameCommands(FrameController& frame, CTaviscoApp& app, Prompter& prompter)
    : m_frame(frame), m_app(app), m_prompter(prompter), m_start(&startChild),
      m_officePageFolder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                         QStringLiteral("/Corvane"))
{
}

// Static, so it can answer without an instance; the default case repeats run's first three tests,
// so an id counts when it opens a library dialog, has a DMX chip code other than 0, or names tool
// candidates.
bool FrameCommands::handles(int id)
{
    switch (id) {
    case FrameMenu::ID_MENU_HARDWARE_SET:
    case FrameMenu::IDM_SETLEDPARAMETER:
    case FrameMenu::ID_MENU_SEND_SET:
    case FrameMenu::IDM_USB_TEST:
    case FrameMenu::ID_START_NET_SEND:
    case FrameMenu::IDM_SHOW_CTRL:
    case FrameMenu::IDM_SHOW_PIX:
    case FrameMenu::IDM_LANGUAGE_AUTO:
    case FrameMenu::IDM_LANGUAGE_CHINESE:
    case FrameMenu::IDM_LANGUAGE_TRADITIONAL:
    case FrameMenu::IDM_LANGUAGE_ENGLISH:
    case FrameMenu::IDM_OPEN_DOVRIN:
    case FrameMenu::ID_OPEN_CUR_FOLDER:
    case FrameMenu::IDM_OPEN_WORD:
    case FrameMenu::IDM_OPEN_EXCEL:
        return true;
    default:
        return libraryDialog(id) || FrameMenu::dmxChipCode(id) != 0 || !tool(id).candidates.isEmpty();
    }
}

bool FrameCommands::run(int id)
{
    SendingLibrary& library = m_frame.sending();
    if (const auto dialog = libraryDialog(id)) {
        (library.*dialog)();
        return true;
    }
    // A chip code of 0 means the id writes no DMX chip, which is why the code doubles as the test.
    if (const int chip = FrameMenu::dmxChipCode(id)) {
        library.ShowDMXWriteDlg(chip);
        return true;
    }
    if (!tool(id).candidates.isEmpty()) {
        startTool(id);
        return true;
    }
    switch (id) {
    case FrameMenu::ID_MENU_HARDWARE_SET:
        // The library's dialog reads the page rectangles from area.cfg.
        m_frame.files().SaveAreaConfig();
        // Without a loaded library only area.cfg is saved, and the command still counts as run.
        if (library.isLoaded())
            library.ShowHardwareSetDlg();
        return true;
    case FrameMenu::IDM_SETLEDPARAMETER:
        if (library.isLoaded())
            library.ShowSetBrightnessDlg();
        return true;
    case FrameMenu::ID_MENU_SEND_SET:
        // area.cfg is saved first here too, so the send settings dialog reads the pages as they
        // are now.
        m_frame.files().SaveAreaConfig();
        library.ShowSendSetDlg();
        return true;
    case FrameMenu::IDM_USB_TEST:
        testUsb();
        return true;
    case FrameMenu::ID_START_NET_SEND:
        startNetSend();
        return true;
    case FrameMenu::IDM_SHOW_CTRL:
        // Passing isCompact() toggles the mode: a compact frame is shown full, a full one compact.
        m_frame.ShowFullFrame(m_frame.isCompact());
        return true;
    case FrameMenu::IDM_SHOW_PIX:
        m_frame.ToggleShowDots();
        return true;
    case FrameMenu::IDM_LANGUAGE_AUTO:
    case FrameMenu::IDM_LANGUAGE_CHINESE:
    case FrameMenu::IDM_LANGUAGE_TRADITIONAL:
    case FrameMenu::IDM_LANGUAGE_ENGLISH:
        // The locale id is only consulted for the automatic choice.
        OnLanguage(languageOf(id, m_app.localeId()));
        return true;
    case FrameMenu::IDM_OPEN_DOVRIN:
        // Started hidden from the program folder; the bare file name is what a failure box shows.
        startProgram(m_app.programFolder() + QStringLiteral("DovrinV1.61.exe"), {}, true,
                     QStringLiteral("DovrinV1.61.exe"));
        return true;
    case FrameMenu::ID_OPEN_CUR_FOLDER:
        openProgramFolder();
        return true;
    case FrameMenu::IDM_OPEN_WORD:
        // A page for a small LED screen, as the command has always opened it.
        CWordOperator(m_prompter, officeStart(), m_officePageFolder).NewDocument(200.0f, 200.0f);
        return true;
    case FrameMenu::IDM_OPEN_EXCEL:
        // The spreadsheet starts through the same starter, so a recorder installed by setStarter
        // sees it too.
        CExcelOperator(officeStart()).StartExcel();
        return true;
    default:
        return false;
    }
}

// Only three commands have a state of their own; every other id gets the defaults, enabled and not
// checkable. Net sending is disabled while it already runs, and the lamp-point item follows the
// frame's test state rather than a flag kept here.
FrameCommands::State FrameCommands::state(int id) const
{
    State state;
    switch (id) {
    case FrameMenu::ID_START_NET_SEND:
        state.enabled = !m_frame.isNetSending();
        break;
    case FrameMenu::IDM_SHOW_CTRL:
        state.checkable = true;
        state.checked = !m_frame.isCompact();
        break;
    case FrameMenu::IDM_SHOW_PIX:
        state.checkable = true;
        state.checked = m_frame.testState().m_bShowDots != 0;
        break;
    default:
        break;
    }
    return state;
}

void FrameCommands::testUsb()
{
    // The library returns 0 for a connected card; the result goes both to the send-state pane and
    // to a box whose icon is a warning when nothing is connected.
    const bool connected = m_frame.sending().TestUSBConnect() == 0;
    m_frame.setSendState(GetLanguageString(connected ? QStringLiteral("IS_USBCONNECTED")
                                                     : QStringLiteral("IS_USBNOTCONNECTED")));
    m_prompter.message(GetLanguageString(connected ? QStringLiteral("IS_USBCONNECTESUCCESS")
                                                   : QStringLiteral("IS_USBCONNECTEFAIL")),
                       GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::Ok,
                       connected ? MessageIcon::Information : MessageIcon::Warning);
}

void FrameCommands::startNetSend()
{
    // Send mode 1 is the only mode in which net sending starts; in any other mode nothing starts
    // and a fixed message tells the operator the mode instead.
    if (m_frame.sending().GetSendMode() == 1) {
        m_frame.sending().StartNetSend();
        return;
    }
    m_prompter.message(QStringLiteral("当前为发送卡模式"),
                       GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::Ok,
                       MessageIcon::Information);
}

void FrameCommands::OnLanguage(const QString& name)
{
    QString error;
    if (!m_app.SaveLanguageSetting(name, &error)) {
        // The next start would come back in the language of now: a restart would change nothing.
        qCWarning(lcFrame).noquote() << "the language" << name
                                     << "could not be kept for the next start:" << error;
        m_prompter.message(GetLanguageString(QStringLiteral("IS_LANGUAGE_NOT_SAVED")).arg(error),
                           GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::Ok,
                           MessageIcon::Error);
        return;
    }
    // No leaves the language kept, so it takes effect at whatever start comes next.
    if (m_prompter.message(GetLanguageString(QStringLiteral("IS_RESTART")),
                           GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::YesNo,
                           MessageIcon::Question) != MessageAnswer::Yes)
        return;
    // In daily mode the next run comes back on the program auto.pro holds, not on this one:
    // its changes are offered for saving first, and Cancel starts nothing again.
    if (m_app.bDaliyMode && !m_frame.files().askSaveIfChanged())
        return;
    // Reached only after Yes and, in daily mode, after the changes were saved or declined; the
    // close is posted, not carried out here.
    m_frame.CloseAndStartAgain();
}

// Static and built anew on each call; an empty candidates list is how handles, run and startTool
// recognise an id that is no tool. None of the three tools passes arguments.
FrameCommands::Tool FrameCommands::tool(int id)
{
    // The desktop's own programs for the jobs the tools menu names, the first one found.
    switch (id) {
    case FrameMenu::IDM_OPEN_MSPAINT:
        return {{QStringLiteral("kolourpaint"), QStringLiteral("pinta"), QStringLiteral("mtpaint"),
                 QStringLiteral("gimp")},
                {}};
    case FrameMenu::IDM_OPEN_WORDPAD:
        return {{QStringLiteral("abiword"), QStringLiteral("lowriter"), QStringLiteral("gedit"),
                 QStringLiteral("kwrite"), QStringLiteral("mousepad")},
                {}};
    case FrameMenu::IDM_OPEN_CALC:
        return {{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
                 QStringLiteral("mate-calc"), QStringLiteral("xcalc")},
                {}};
    default:
        return {};
    }
}

// Candidates are looked up on the search path in order and the first found is started. With the
// calculator and only kcalc installed, gnome-calculator's lookup is empty and kcalc starts. With
// none found, startProgram gets an empty path, fails at once and the box lists every candidate.
void FrameCommands::startTool(int id)
{
    const Tool found = tool(id);
    for (const QString& candidate : found.candidates) {
        const QString path = QStandardPaths::findExecutable(candidate);
        if (!path.isEmpty()) {
            startProgram(path, found.arguments, false, candidate);
            return;
        }
    }
    startProgram(QString(), {}, false, found.candidates.join(QStringLiteral(", ")));
}

OfficeSuite::Start FrameCommands::officeStart()
{
    // Adapts the four-argument starter to OfficeSuite's three-argument form, always shown; it
    // reads m_start when called, so a later setStarter applies, and as it captures this it must
    // not outlive this object.
    return [this](const QString& program, const QStringList& arguments, QString* error) {
        return m_start(program, arguments, false, error);
    };
}

void FrameCommands::openProgramFolder()
{
    // Without xdg-open on the search path the opener is empty and startProgram shows the not-found
    // box.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    startProgram(opener, {m_app.programFolder()}, false, QStringLiteral("xdg-open"));
}

void FrameCommands::startProgram(const QString& program, const QStringList& arguments, bool hidden,
                                 const QString& shownName)
{
    QString error;
    // An empty path or a file that is not executable never reaches the starter and leaves error
    // empty, so the log falls back to the not-found text.
    if (!program.isEmpty() && QFileInfo(program).isExecutable() &&
        m_start(program, arguments, hidden, &error))
        return;
    if (error.isEmpty())
        error = GetLanguageString(QStringLiteral("IS_PROGRAMNOTFOUND"));
    qCWarning(lcFrame) << "cannot start" << shownName << ":" << error;
    // The starter's own reason goes to the log only; the box always says not found and names
    // shownName.
    m_prompter.message(
        GetLanguageString(QStringLiteral("IS_PROGRAMNOTFOUND")) + QLatin1Char('\n') + shownName,
        GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), MessageButtons::Ok, MessageIcon::Warning);
}
