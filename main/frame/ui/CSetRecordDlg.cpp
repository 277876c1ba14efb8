/*
 * Runs the recording dialog. The constructor builds the controls, shows frame rate 15 and the
 * default folder, and leaves only Start enabled. OnStart stores the folder and rate for the
 * library, starts play and recording in the order the chosen mode asks, and polls the frame count
 * every 100 ms. OnStop (also reached through OnCycleEnd) cancels a pending delayed start, clears
 * the frame's recording flag, stops the library's recording and, if play was started, stops it
 * through the hooks. m_startedMode carries the mode from OnStart to OnStop.
 */
#include "CSetRecordDlg.h"

#include "FrameController.h"
#include "LanguageCatalog.h"
#include "Localize.h"
#include "Prompter.h"
#include "RWRegistry.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Ids follow on from 1601, one per label, so that the language files can translate each.
enum RecordLabel
{
    IDC_LABEL_FOLDER = 1601,
    IDC_LABEL_RATE,
    IDC_LABEL_COUNT,
};

// The position is the rate list's index: index i means (i + 1) * 5 frames a second, so these keys
// must stay in rising order, 5 to 30.
const char* const kFrameRateKeys[] = {"IS_5FRAMES_PAR_SECONDS",  "IS_10FRAMES_PAR_SECONDS",
                                      "IS_15FRAMES_PAR_SECONDS", "IS_20FRAMES_PAR_SECONDS",
                                      "IS_25FRAMES_PAR_SECONDS", "IS_30FRAMES_PAR_SECONDS"};

} // namespace

CSetRecordDlg::CSetRecordDlg(FrameController& frame, Prompter& prompter, const QString& programFolder,
                             Hooks hooks, QWidget* parent)
    : QDialog(parent), m_frame(frame), m_prompter(prompter), m_programFolder(programFolder),
      m_hooks(std::move(hooks))
{
    setWindowTitle(QStringLiteral("Recording"));
    auto* grid = new QGridLayout(this);
    m_modes = new QButtonGroup(this);
    const struct
    {
        int id;
        int mode;
        const char* text;
    } radios[] = {
        {IDC_MODE_1S, PlayThenRecordAfter1s, "Play, record 1 s later"},
        {IDC_MODE_2S, PlayThenRecordAfter2s, "Play, record 2 s later"},
        {IDC_MODE_MANUAL, ManualRecording, "Record only"},
        {IDC_MODE_AT_ONCE, PlayAndRecord, "Play and record at once"},
    };
    for (const auto& radio : radios) {
        auto* button = new QRadioButton(QLatin1String(radio.text), this);
        setControlId(button, radio.id);
        m_modes->addButton(button, radio.mode);
        // Two radios a row: mode 3 (PlayAndRecord) goes to row 1, column 2; mode 0 goes to row 0,
        // column 0.
        grid->addWidget(button, radio.mode / 2, (radio.mode % 2) * 2, 1, 2);
    }
    setStartMode(PlayAndRecord);

    const auto label = [this](int id, const char* text) {
        auto* widget = new QLabel(QLatin1String(text), this);
        setControlId(widget, id);
        return widget;
    };
    grid->addWidget(label(IDC_LABEL_FOLDER, "Folder"), 2, 0);
    m_folder = new QLineEdit(this);
    setControlId(m_folder, IDC_FOLDER);
    grid->addWidget(m_folder, 2, 1, 1, 2);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    setControlId(browse, IDC_BROWSE);
    connect(browse, &QPushButton::clicked, this, &CSetRecordDlg::OnBrowse);
    grid->addWidget(browse, 2, 3);

    grid->addWidget(label(IDC_LABEL_RATE, "Frame rate"), 3, 0);
    m_rate = new QComboBox(this);
    setControlId(m_rate, IDC_FRAME_RATE);
    grid->addWidget(m_rate, 3, 1);
    grid->addWidget(label(IDC_LABEL_COUNT, "Frames"), 3, 2);
    m_count = new QLabel(this);
    setControlId(m_count, IDC_FRAME_COUNT);
    grid->addWidget(m_count, 3, 3);

    m_start = new QPushButton(QStringLiteral("Start"), this);
    setControlId(m_start, IDC_START);
    connect(m_start, &QPushButton::clicked, this, &CSetRecordDlg::OnStart);
    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    setControlId(m_stop, IDC_STOP);
    connect(m_stop, &QPushButton::clicked, this, &CSetRecordDlg::OnStop);
    grid->addWidget(m_start, 4, 2);
    grid->addWidget(m_stop, 4, 3);

    // Single shot: it fires once, 1 or 2 s after play, to begin a delayed recording.
    m_delayedStart.setSingleShot(true);
    connect(&m_delayedStart, &QTimer::timeout, this, [this] { OnTimer(TimerDelayedStart); });
    // While recording, the shown frame count is refreshed every 100 ms.
    m_frameCount.setInterval(100);
    connect(&m_frameCount, &QTimer::timeout, this, [this] { OnTimer(TimerFrameCount); });

    // The rate items are added after this call, from the language strings, so they come in the
    // current language.
    LocalizeDialog(this, DialogId);
    fillFrameRates();
    // Index 2 is 15 frames a second by (2 + 1) * 5.
    setFrameRateIndex(2);
    // Joined without a separator, so m_programFolder must end in one.
    m_folder->setText(m_programFolder + QStringLiteral("RGBFiles"));
    // Start enabled, Stop disabled: no recording runs yet.
    setRecordingState(false);
}

void CSetRecordDlg::fillFrameRates()
{
    for (const char* key : kFrameRateKeys)
        m_rate->addItem(GetLanguageString(QLatin1String(key)));
}

QWidget* CSetRecordDlg::control(int id) const
{
    return findControl(this, id);
}

void CSetRecordDlg::setStartMode(int mode)
{
    if (QAbstractButton* button = m_modes->button(mode))
        button->setChecked(true);
}

int CSetRecordDlg::startMode() const
{
    return m_modes->checkedId();
}

void CSetRecordDlg::setFolder(const QString& folder)
{
    m_folder->setText(folder);
}

QString CSetRecordDlg::folder() const
{
    return m_folder->text();
}

void CSetRecordDlg::setFrameRateIndex(int index)
{
    m_rate->setCurrentIndex(index);
}

void CSetRecordDlg::setRecordingState(bool recording)
{
    m_start->setEnabled(!recording);
    m_stop->setEnabled(recording);
}

void CSetRecordDlg::OnBrowse()
{
    // No value means the choice was cancelled and the edit keeps its text; an empty choice falls
    // back to the default folder.
    const std::optional<QString> chosen =
        m_prompter.chooseFolder(QStringLiteral("请选择路径: "), m_programFolder);
    if (!chosen)
        return;
    QString folder = *chosen;
    if (folder.isEmpty()) {
        folder = m_programFolder + QStringLiteral("RGBFiles");
        // mkpath also creates any missing parent folders and succeeds if the folder exists.
        QDir().mkpath(folder);
    }
    m_folder->setText(folder);
}

void CSetRecordDlg::OnStart()
{
    const QString path = m_folder->text();
    // With no folder nothing is stored and nothing starts.
    if (path.isEmpty()) {
        m_prompter.message(QStringLiteral("请设置保存路径!"), windowTitle(), MessageButtons::Ok,
                           MessageIcon::Warning);
        return;
    }
    // The library reads both when it records.
    CRWRegistry::SetRecordPath(path);
    // Index 0 stores 5, index 5 stores 30.
    CRWRegistry::SetRecordFrameRate(static_cast<DWORD>((m_rate->currentIndex() + 1) * 5));

    // Kept so that OnStop knows whether play was started with the recording.
    m_startedMode = startMode();
    SendingLibrary& library = m_frame.sending();
    switch (m_startedMode) {
    case PlayThenRecordAfter1s:
    case PlayThenRecordAfter2s:
        // The frame's recording flag is what makes the end of a play cycle call OnCycleEnd, so
        // only the play modes set it.
        m_frame.setRecording(true);
        if (m_hooks.play)
            m_hooks.play();
        // OnTimer starts the recording when this delay ends, 1000 ms or 2000 ms after play began.
        m_delayedStart.start(m_startedMode == PlayThenRecordAfter1s ? 1000 : 2000);
        break;
    case ManualRecording:
        // Manual recording starts no play and sets no flag, so only Stop ends it.
        library.StartRecord();
        break;
    case PlayAndRecord:
        m_frame.setRecording(true);
        if (m_hooks.play)
            m_hooks.play();
        library.StartRecord();
        break;
    default:
        break;
    }
    // The count polling starts for every mode, including the delayed ones, which show 0 until
    // recording begins.
    m_frameCount.start();
    setRecordingState(true);
}

void CSetRecordDlg::OnStop()
{
    // Timers stop first so that neither fires while the recording is being stopped.
    m_frameCount.stop();
    // A delayed start that has not come yet must not begin a recording after the stop.
    m_delayedStart.stop();
    m_frame.setRecording(false);
    // Called in every mode, even when a delayed start never came.
    m_frame.sending().StopRecord();
    // Only the play modes started play, so only they stop it.
    if (m_startedMode != ManualRecording && m_hooks.stopForTest)
        m_hooks.stopForTest();
    setRecordingState(false);
}

void CSetRecordDlg::OnTimer(int id)
{
    switch (id) {
    case TimerDelayedStart:
        m_delayedStart.stop();
        m_frame.sending().StartRecord();
        break;
    case TimerFrameCount:
        // Shows the library's count of frames recorded so far.
        m_count->setText(QString::number(m_frame.sending().GetRecordFrameCount()));
        break;
    default:
        break;
    }
}

bool CSetRecordDlg::isTimerActive(int id) const
{
    switch (id) {
    case TimerDelayedStart:
        return m_delayedStart.isActive();
    case TimerFrameCount:
        return m_frameCount.isActive();
    default:
        // Any other id names no timer of this dialog.
        return false;
    }
}
