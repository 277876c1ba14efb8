/*
 * Builds the software settings dialog, where every control carries an id through setControlId and
 * is found again by control(id). showValues fills the boxes from the output window, the frame
 * logic and the application. Some boxes apply at once through onImmediateBox; two need a password
 * before they may be ticked; the position edits move the output window when editing finishes. Save
 * copies the remaining settings into the application and CRWRegistry, while Exit shows the
 * application's values again so unsaved changes are dropped. Immediate handlers hang on clicked
 * and textEdited, which only user action emits, so filling the controls from code applies nothing.
 */
#include "CSoftwareSetDlg.h"

#include "CInputPasswordDlg.h"
#include "Clock.h"
#include "FrameController.h"
#include "FrameLog.h"
#include "FrameOutput.h"
#include "Localize.h"
#include "OptionStore.h"
#include "ProgramFileCommands.h"
#include "ProgramFileLimits.h"
#include "RWRegistry.h"
#include "StrictIntValidator.h"
#include "TaviscoApp.h"
#include "TimeField.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Labels of the dialog: they carry ids of their own so that the language files translate them.
enum SoftwareSetLabel
{
    // Consecutive from 1601, one per label.
    IDC_LABEL_X = 1601,
    IDC_LABEL_Y,
    IDC_LABEL_WIDTH,
    IDC_LABEL_HEIGHT,
    IDC_LABEL_FRAMES,
    IDC_LABEL_OPEN,
    IDC_LABEL_CLOSE,
};

// Uses local time; the date is dropped, so a stored instant from any day shows only its hour,
// minute and second.
QTime timeOfDay(std::int64_t seconds)
{
    // fromSecsSinceEpoch gives local time, so the shown hour follows the machine's time zone.
    return QDateTime::fromSecsSinceEpoch(seconds).time();
}

} // namespace

CSoftwareSetDlg::CSoftwareSetDlg(FrameController& frame, CTaviscoApp& app, FrameOutput& output,
                                 Prompter& prompter, BusyCheck busy, QWidget* parent)
    : QDialog(parent), m_frame(frame), m_app(app), m_output(output), m_prompter(prompter),
      m_busy(std::move(busy))
{
    setWindowTitle(QStringLiteral("Software settings"));
    auto* grid = new QGridLayout(this);
    const auto label = [this](int id, const char* text) {
        auto* widget = new QLabel(QLatin1String(text), this);
        setControlId(widget, id);
        return widget;
    };

    // The output window.
    grid->addWidget(label(IDC_LABEL_X, "X"), 0, 0);
    // Position may be negative down to -MaxOutputSide, for screens left of or above the primary
    // one; width and height run from 0 to MaxOutputSide.
    grid->addWidget(addNumber(IDC_POS_X, -ProgramFileLimits::MaxOutputSide, ProgramFileLimits::MaxOutputSide),
                    0, 1);
    grid->addWidget(label(IDC_LABEL_Y, "Y"), 0, 2);
    grid->addWidget(addNumber(IDC_POS_Y, -ProgramFileLimits::MaxOutputSide, ProgramFileLimits::MaxOutputSide),
                    0, 3);
    grid->addWidget(label(IDC_LABEL_WIDTH, "Width"), 1, 0);
    grid->addWidget(addNumber(IDC_WIDTH, 0, ProgramFileLimits::MaxOutputSide), 1, 1);
    grid->addWidget(label(IDC_LABEL_HEIGHT, "Height"), 1, 2);
    grid->addWidget(addNumber(IDC_HEIGHT, 0, ProgramFileLimits::MaxOutputSide), 1, 3);
    grid->addWidget(addBox(IDC_CHILD_TOP, "Output window always on top"), 2, 0, 1, 4);
    grid->addWidget(addBox(IDC_CHILD_MOUSEMOVE, "Move and size the output window with the mouse"), 3, 0, 1,
                    4);

    // Start-up.
    grid->addWidget(addBox(IDC_AUTORUN, "Start with the desktop"), 4, 0, 1, 2);
    grid->addWidget(addBox(IDC_AUTOPLAY, "Play the program at automatic start"), 4, 2, 1, 2);
    grid->addWidget(addBox(IDC_AUTOHIDE, "Hide the output window at start"), 5, 0, 1, 2);
    grid->addWidget(addBox(IDC_AUTOSEND, "Start network sending at start"), 5, 2, 1, 2);
    grid->addWidget(addBox(IDC_AUTOMINI, "Minimise the main window at start"), 6, 0, 1, 2);
    grid->addWidget(addBox(IDC_DAILY_MODE, "Daily mode"), 6, 2, 1, 2);

    // Daily actions.
    grid->addWidget(addBox(IDC_RESTART_SOFTWARE, "Restart the program every day at"), 7, 0, 1, 3);
    grid->addWidget(addTime(IDC_TIME_RESTART_SOFTWARE), 7, 3);
    grid->addWidget(addBox(IDC_RESTART_COMPUTER, "Restart the computer every day at"), 8, 0, 1, 3);
    grid->addWidget(addTime(IDC_TIME_RESTART_COMPUTER), 8, 3);
    grid->addWidget(addBox(IDC_SHUTDOWN, "Shut the computer down every day at"), 9, 0, 1, 3);
    grid->addWidget(addTime(IDC_TIME_SHUTDOWN), 9, 3);
    grid->addWidget(addBox(IDC_OPEN_CLOSE, "Open and close the program every day"), 10, 0, 1, 4);
    grid->addWidget(label(IDC_LABEL_OPEN, "Open at"), 11, 0);
    grid->addWidget(addTime(IDC_TIME_OPEN), 11, 1);
    grid->addWidget(label(IDC_LABEL_CLOSE, "Close at"), 11, 2);
    grid->addWidget(addTime(IDC_TIME_CLOSE), 11, 3);

    // The sending library.
    grid->addWidget(addBox(IDC_INTERACTIVE, "Interactive mode"), 12, 0, 1, 2);
    grid->addWidget(label(IDC_LABEL_FRAMES, "Interactive frames"), 12, 2);
    // Any int is accepted here; no range is given.
    grid->addWidget(addNumber(IDC_INTERACTIVE_FRAME), 12, 3);
    grid->addWidget(addBox(IDC_SEND_QUEUE, "Optimise data sending"), 13, 0, 1, 4);

    auto* save = new QPushButton(QStringLiteral("Save"), this);
    setControlId(save, IDOK);
    save->setDefault(true);
    // Goes to the overridden accept(), which stores the settings before hiding.
    connect(save, &QPushButton::clicked, this, &CSoftwareSetDlg::accept);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    setControlId(exit, IDCANCEL);
    connect(exit, &QPushButton::clicked, this, &CSoftwareSetDlg::reject);
    grid->addWidget(save, 14, 2);
    grid->addWidget(exit, 14, 3);

    // The output window takes a typed number once it is complete (Enter or leaving the
    // edit): each keystroke's passing value would size the window, and shrinking it cuts
    // the selected play window's rectangle to that passing size.
    for (const int id : {IDC_POS_X, IDC_POS_Y, IDC_WIDTH, IDC_HEIGHT})
        connect(static_cast<QLineEdit*>(control(id)), &QLineEdit::editingFinished, this,
                [this] { onPositionEdited(); });
    // clicked comes only from the user, not from setChecked, so showValues and the AUTORUN tick
    // below do not run these handlers.
    for (const int id :
         {IDC_CHILD_TOP, IDC_CHILD_MOUSEMOVE, IDC_AUTORUN, IDC_AUTOHIDE, IDC_AUTOSEND, IDC_AUTOPLAY})
        connect(static_cast<QCheckBox*>(control(id)), &QCheckBox::clicked, this,
                [this, id](bool on) { onImmediateBox(id, on); });
    // Only these two are guarded; every other box needs no password.
    for (const int id : {IDC_RESTART_COMPUTER, IDC_OPEN_CLOSE}) {
        auto* box = static_cast<QCheckBox*>(control(id));
        connect(box, &QCheckBox::clicked, this, [this, box] { onGuardedBox(box); });
    }
    // Applies at once and is not stored on Save; showValues always shows it off.
    connect(static_cast<QCheckBox*>(control(IDC_INTERACTIVE)), &QCheckBox::clicked, this,
            [this](bool on) { m_frame.setInteractiveMode(on ? 1 : 0); });
    // Every keystroke applies its passing value; empty text converts to 0.
    connect(static_cast<QLineEdit*>(control(IDC_INTERACTIVE_FRAME)), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_frame.setInteractiveFrame(text.toInt()); });

    LocalizeDialog(this, DialogId);
    // Filled last, once every control exists and is translated.
    showValues();
}

QCheckBox* CSoftwareSetDlg::addBox(int id, const char* text)
{
    auto* box = new QCheckBox(QLatin1String(text), this);
    setControlId(box, id);
    return box;
}

TimeField* CSoftwareSetDlg::addTime(int id)
{
    // Typed digits fill the time in as typed; the arrows step the field under the cursor.
    auto* field = new TimeField(this);
    setControlId(field, id);
    return field;
}

QLineEdit* CSoftwareSetDlg::addNumber(int id)
{
    auto* edit = new QLineEdit(this);
    // The validator is the edit's child and is deleted with it.
    edit->setValidator(new QIntValidator(edit));
    setControlId(edit, id);
    return edit;
}

QLineEdit* CSoftwareSetDlg::addNumber(int id, int bottom, int top)
{
    auto* edit = new QLineEdit(this);
    // The validator keeps typed text within bottom to top.
    edit->setValidator(new StrictIntValidator(bottom, top, edit));
    setControlId(edit, id);
    return edit;
}

QWidget* CSoftwareSetDlg::control(int id) const
{
    return findControl(this, id);
}

void CSoftwareSetDlg::check(int id, BOOL on)
{
    // `id` must name a QCheckBox; any nonzero BOOL ticks it.
    static_cast<QCheckBox*>(control(id))->setChecked(on != 0);
}

void CSoftwareSetDlg::showValues()
{
    // The immediate settings are read from the objects that hold them in force.
    check(IDC_CHILD_TOP, m_output.childTop());
    check(IDC_CHILD_MOUSEMOVE, m_output.childMouseMove());
    check(IDC_AUTORUN, m_frame.autoRun());
    check(IDC_AUTOHIDE, m_frame.autoHidePlayWindow());
    check(IDC_AUTOSEND, m_frame.autoStartNetModeSend());
    check(IDC_AUTOPLAY, m_frame.autoPlayProgram());
    showSavedValues();
    // Called before interactiveFrame() is shown.
    m_frame.readInteractiveFrame();
    static_cast<QLineEdit*>(control(IDC_INTERACTIVE_FRAME))
        ->setText(QString::number(m_frame.interactiveFrame()));
    // Interactive mode starts off whatever was stored.
    check(IDC_INTERACTIVE, 0);
}

void CSoftwareSetDlg::showSavedValues()
{
    // Shows only the time of day of a stored instant.
    const auto time = [this](int id, std::int64_t seconds) {
        static_cast<TimeField*>(control(id))->setTime(timeOfDay(seconds));
    };
    // Exactly the settings that Save stores and that Exit shows again.
    check(IDC_RESTART_SOFTWARE, m_app.bAutoRestartSoftware);
    time(IDC_TIME_RESTART_SOFTWARE, m_app.timeRestartSoftware);
    check(IDC_RESTART_COMPUTER, m_app.bAutoRestartComputer);
    time(IDC_TIME_RESTART_COMPUTER, m_app.timeRestartComputer);
    check(IDC_SHUTDOWN, m_app.bAutoShutdownComputer);
    time(IDC_TIME_SHUTDOWN, m_app.timeShutdownComputer);
    check(IDC_OPEN_CLOSE, m_app.bAutoOpenAndCloseSoftware);
    time(IDC_TIME_OPEN, m_app.timeOpenSoftware);
    time(IDC_TIME_CLOSE, m_app.timeCloseSoftware);
    check(IDC_DAILY_MODE, m_app.bDaliyMode);
    check(IDC_AUTOMINI, m_app.bAutoMini);
    check(IDC_SEND_QUEUE, m_app.bSendQueMode);
}

void CSoftwareSetDlg::SetPlayWindowRect(const RECT& rect)
{
    static_cast<QLineEdit*>(control(IDC_POS_X))->setText(QString::number(rect.left));
    static_cast<QLineEdit*>(control(IDC_POS_Y))->setText(QString::number(rect.top));
    // Width and height come from the corners: left 100, right 900 gives width 800.
    static_cast<QLineEdit*>(control(IDC_WIDTH))->setText(QString::number(rect.right - rect.left));
    static_cast<QLineEdit*>(control(IDC_HEIGHT))->setText(QString::number(rect.bottom - rect.top));
}

void CSoftwareSetDlg::onPositionEdited()
{
    // Leaving an edit that was not typed in changes nothing.
    const int ids[] = {IDC_POS_X, IDC_POS_Y, IDC_WIDTH, IDC_HEIGHT};
    bool typed = false;
    for (const int id : ids)
        typed = static_cast<QLineEdit*>(control(id))->isModified() || typed;
    if (!typed)
        return;
    // Flags are cleared before the busy check, so values typed while busy are not applied later by
    // leaving another edit; they take effect only when typed again.
    for (const int id : ids)
        static_cast<QLineEdit*>(control(id))->setModified(false);
    // While the view plays or runs the schedule the window does not move, and the typed values
    // stay in the edits.
    if (m_busy && m_busy())
        return;
    const auto number = [this](int id) { return static_cast<QLineEdit*>(control(id))->text().toInt(); };
    const int x = number(IDC_POS_X);
    const int y = number(IDC_POS_Y);
    // The RECT takes corners: x 100, y 50, width 800, height 600 give {100, 50, 900, 650}.
    const RECT rect{x, y, x + number(IDC_WIDTH), y + number(IDC_HEIGHT)};
    // A place no program file holds would have every later save refused: the window stays.
    if (!ProgramFileLimits::fitsOutput(rect)) {
        qCWarning(lcFrame).noquote() << QStringLiteral(
                                            "the output window stays where it is: %1,%2 - %3,%4 lies beyond "
                                            "the %5 x %5 pixels a program file holds")
                                            .arg(rect.left)
                                            .arg(rect.top)
                                            .arg(rect.right)
                                            .arg(rect.bottom)
                                            .arg(ProgramFileLimits::MaxOutputSide);
        // The edits go back to where the window really is.
        SetPlayWindowRect(m_output.screenRect());
        return;
    }
    // Placed first, then the area file is saved; the library is told only when that save
    // succeeded.
    m_output.placeWindow(rect);
    // The library reads the page rectangles again once the file was replaced whole.
    if (m_frame.files().SaveAreaConfig())
        m_frame.sending().UpdateAreaRect();
}

void CSoftwareSetDlg::onImmediateBox(int id, bool on)
{
    // The box's state as the BOOL the setters take.
    const BOOL value = on ? 1 : 0;
    switch (id) {
    case IDC_CHILD_TOP:
        // These two settings are both applied and stored to CRWRegistry here; the others go
        // through the frame logic alone.
        m_output.setChildTop(value);
        CRWRegistry::SetChildTop(value);
        break;
    case IDC_CHILD_MOUSEMOVE:
        m_output.setChildMouseMove(value);
        CRWRegistry::SetChildMouseMove(value);
        break;
    case IDC_AUTORUN:
        m_frame.setAutoRun(value);
        break;
    case IDC_AUTOHIDE:
        m_frame.setAutoHidePlayWindow(value);
        break;
    case IDC_AUTOSEND:
        m_frame.setAutoStartNetModeSend(value);
        break;
    case IDC_AUTOPLAY:
        m_frame.setAutoPlayProgram(value);
        // Playing at automatic start suggests starting with the desktop; that setting itself
        // changes only when its own box is clicked.
        if (on)
            static_cast<QCheckBox*>(control(IDC_AUTORUN))->setChecked(true);
        break;
    default:
        break;
    }
}

void CSoftwareSetDlg::onGuardedBox(QCheckBox* box)
{
    if (!box->isChecked())
        return;
    // Ticking asks for the password; if the dialog does not end with IDOK, the tick is undone.
    // Unticking needs no password.
    CInputPasswordDlg lock(m_prompter, OptionStore::instance());
    if (lock.DoModal() != CInputPasswordDlg::IDOK)
        box->setChecked(false);
}

std::int64_t CSoftwareSetDlg::pickedTime(const TimeField* edit) const
{
    // Today's date from the clock joined with the picked time, as seconds since the epoch: 07:30
    // picked gives today at 07:30 local time.
    return QDateTime(Clock::instance().now().date(), edit->time()).toSecsSinceEpoch();
}

void CSoftwareSetDlg::accept()
{
    const auto checked = [this](int id) -> BOOL {
        return static_cast<QCheckBox*>(control(id))->isChecked() ? 1 : 0;
    };
    const auto time = [this](int id) { return pickedTime(static_cast<TimeField*>(control(id))); };
    // Times are stored as the low 32 bits of the picked instant.
    const auto stored = [](std::int64_t seconds) { return static_cast<DWORD>(seconds); };

    // Each application field is set before it is stored, so the stored and in-memory values match.
    m_app.bAutoRestartSoftware = checked(IDC_RESTART_SOFTWARE);
    m_app.timeRestartSoftware = time(IDC_TIME_RESTART_SOFTWARE);
    CRWRegistry::SetAutoRestartSoftware(m_app.bAutoRestartSoftware, stored(m_app.timeRestartSoftware));
    m_app.bAutoRestartComputer = checked(IDC_RESTART_COMPUTER);
    m_app.timeRestartComputer = time(IDC_TIME_RESTART_COMPUTER);
    CRWRegistry::SetAutoRestartComputer(m_app.bAutoRestartComputer, stored(m_app.timeRestartComputer));
    m_app.bAutoShutdownComputer = checked(IDC_SHUTDOWN);
    m_app.timeShutdownComputer = time(IDC_TIME_SHUTDOWN);
    CRWRegistry::SetAutoShutdownComputer(m_app.bAutoShutdownComputer, stored(m_app.timeShutdownComputer));
    m_app.bAutoOpenAndCloseSoftware = checked(IDC_OPEN_CLOSE);
    m_app.timeOpenSoftware = time(IDC_TIME_OPEN);
    m_app.timeCloseSoftware = time(IDC_TIME_CLOSE);
    CRWRegistry::SetAutoOpenAndCloseSoftware(m_app.bAutoOpenAndCloseSoftware, stored(m_app.timeOpenSoftware),
                                             stored(m_app.timeCloseSoftware));
    // Stored again from the output window's values in force, which the boxes set at once.
    CRWRegistry::SetChildTop(m_output.childTop());
    CRWRegistry::SetChildMouseMove(m_output.childMouseMove());
    m_app.bDaliyMode = checked(IDC_DAILY_MODE);
    CRWRegistry::SetDaliyMode(m_app.bDaliyMode);
    m_app.bSendQueMode = checked(IDC_SEND_QUEUE);
    CRWRegistry::SetSendQueMode(m_app.bSendQueMode);
    m_app.bAutoMini = checked(IDC_AUTOMINI);
    CRWRegistry::SetAutoMini(m_app.bAutoMini);
    // For this modeless dialog, accept() hides it and sets its result.
    QDialog::accept();
}

void CSoftwareSetDlg::reject()
{
    // The boxes show again what is in force, not what was changed and not saved.
    showSavedValues();
    QDialog::reject();
}
