/*
 * Builds and drives the media-file panel. Its list mirrors the selected window's items in play
 * order, and its buttons add, delete and reorder entries in both the list and the program. It also
 * shows the settings of the selected file. SyncWindowData rebuilds the list on load, while a save
 * goes through PropertyPanel, with editedItem naming the list's selection and storeItem filling
 * the item's fields. m_loading is raised around the list clears, fills and takes, so their
 * selection signals do not load another file's settings. ExportPlayList writes the play list, and
 * CopyFiles then hands the file list to a PlayListCopyJob, whose progress and finished signals
 * drive the progress box and the closing report.
 */
#include "CProgramFileDlg.h"
#include "CMessageDlg.h"

#include "FilePresence.h"
#include "LanguageCatalog.h"
#include "MediaAcceptance.h"
#include "PanelLists.h"
#include "PanelView.h"
#include "PlayListCopyJob.h"
#include "PlayListExport.h"
#include "Prompter.h"
#include "ViewPreviews.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

namespace {

// Top of the volume slider and its starting value; onVolume turns 100 into a preview level of 0
// and 0 into -10000.
constexpr int kVolumeMax = 100;

// The controls each mode of ShowItemControls shows; the rest of kItemControls hide.
const int kItemControls[] = {1311, 1225, 1247, 1248, 1226, 1312, 1251, 1313, 1249, 1314,
                             1315, 1255, 1316, 1317, 1318, 1380, 1319, 1320, 1256};
// Unlike kPictureControls, these lack the entrance, exit and speed controls (1315, 1255, 1316,
// 1317, 1320, 1256) and add the volume label, slider and number (1318, 1380, 1319).
const int kMediaControls[] = {1311, 1225, 1247, 1248, 1226, 1312, 1251, 1313, 1249, 1314, 1318, 1380, 1319};
const int kPictureControls[] = {1311, 1225, 1247, 1248, 1226, 1312, 1251, 1313,
                                1249, 1314, 1315, 1255, 1316, 1317, 1320, 1256};

// A linear search is enough, since the arrays hold at most 19 ids and each ShowItemControls call
// runs 19 lookups.
template <std::size_t N> bool contains(const int (&ids)[N], int id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

} // namespace

CProgramFileDlg::CProgramFileDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent), m_listings(std::make_unique<FolderListings>())
{
    // Every later row of this panel is counted from the first free row that the shared window part
    // leaves.
    int row = addWindowPart(kWindowIds, 0);
    m_files = new QListWidget(this);
    adopt(m_files, IDC_FILES);
    m_files->setMinimumHeight(90);
    grid().addWidget(m_files, row, 0, 1, 4);
    // Clears and refills in SyncWindowData run under m_loading, so only a row the operator picks
    // loads that file's settings.
    connect(m_files, &QListWidget::currentRowChanged, this, [this] {
        if (!m_loading)
            onSelectionChanged();
    });
    auto* buttons = new QHBoxLayout;
    const struct
    {
        int id;
        void (CProgramFileDlg::*run)();
    } actions[] = {{IDC_ADD, &CProgramFileDlg::OnAddFiles},
                   {IDC_DELETE, &CProgramFileDlg::OnDelete},
                   {IDC_UP, &CProgramFileDlg::OnUp},
                   {IDC_DOWN, &CProgramFileDlg::OnDown},
                   {IDC_EXPORT, &CProgramFileDlg::ExportPlayList}};
    // addButton first puts each button on the grid, and it is moved from there into the horizontal
    // row, so all five share one grid row spanning four columns.
    for (const auto& action : actions) {
        QPushButton* button = addButton(action.id, row + 1, 0);
        grid().removeWidget(button);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, action.run);
    }
    grid().addLayout(buttons, row + 1, 0, 1, 4);
    // Below the buttons: beside them the row would be wider than the panel in English.
    QCheckBox* showPath = addCheck(IDC_SHOWPATH, row + 2, 0, 4);
    // Toggling the path display reloads the window with save false, so each entry's text is
    // rebuilt from its path and the selection is cleared.
    connect(showPath, &QCheckBox::clicked, this,
            [this] { SyncWindowData(selectedPage(), selectedWindow(), 0, false); });
    row += 3;

    addLabel(IDC_BACK_LABEL, row, 0);
    addSwatch(IDC_BACKCOLOR, 0x000000, row, 1);
    addList(IDC_UNUSED_MODE, PanelLists::texts(PanelLists::pictureModeKeys()), row, 2, 2);
    addPicturePath(3010, IDC_PICTURE, IDC_PICTURE_BROWSE, ++row);
    addLabel(IDC_MODE_LABEL, ++row, 0);
    saveOn(addList(IDC_DISPLAY_MODE, PanelLists::texts(PanelLists::pictureModeKeys()), row, 1),
           QOverload<int>::of(&QComboBox::activated));
    addLabel(IDC_STAY_LABEL, ++row, 0);
    saveOn(addNumber(IDC_STAY, row, 1), &QLineEdit::textEdited);
    addLabel(IDC_STAY_UNIT, row, 2);
    addLabel(IDC_ENTRANCE_LABEL, ++row, 0);
    QComboBox* entrance = addList(IDC_ENTRANCE, PanelLists::texts(PanelLists::effectKeys()), row, 1, 3);
    entrance->view()->setMinimumWidth(300);
    saveOn(entrance, QOverload<int>::of(&QComboBox::activated));
    addLabel(IDC_EXIT_LABEL, ++row, 0);
    QComboBox* exit = addList(IDC_EXIT, PanelLists::texts(PanelLists::exitEffectKeys()), row, 1, 3);
    exit->view()->setMinimumWidth(300);
    saveOn(exit, QOverload<int>::of(&QComboBox::activated));
    addLabel(IDC_SPEED_LABEL, ++row, 0);
    saveOn(addNumber(IDC_SPEED, row, 1), &QLineEdit::textEdited);
    addLabel(IDC_VOLUME_LABEL, ++row, 0);
    m_volume = new QSlider(Qt::Horizontal, this);
    adopt(m_volume, IDC_VOLUME);
    // With the slider at 0 to 100 and the number box set to the same 100, the two agree before any
    // file is loaded.
    m_volume->setRange(0, kVolumeMax);
    m_volume->setTickInterval(1);
    m_volume->setValue(kVolumeMax);
    grid().addWidget(m_volume, row, 1, 1, 2);
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) {
        if (!m_loading)
            onVolume(v);
    });
    QLineEdit* volume = addNumber(IDC_VOLUME_NUMBER, row, 3);
    // The number box is only a readout of the volume; onVolume and onSelectionChanged are what
    // write it.
    volume->setEnabled(false);
    setNumber(volume, kVolumeMax);
    grid().setRowStretch(row + 1, 1);
    finishInit();
    // The copy's progress box: a window of its own, made once, centred and hidden. Closing it
    // stops a running copy after the file being copied.
    m_progress = std::make_unique<CMessageDlg>();
    m_progress->adjustSize();
    // Without a primary screen the box keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_progress->move(screen->availableGeometry().center() - m_progress->rect().center());
    m_progress->hide();
    // Until a file is selected, every per-file control is hidden.
    ShowItemControls(NoFile);
}

CProgramFileDlg::~CProgramFileDlg() = default;

// NoFile matches neither test, so it hides every id in kItemControls, and ids that control()
// cannot find are skipped.
void CProgramFileDlg::ShowItemControls(int mode)
{
    for (const int id : kItemControls) {
        const bool shown = (mode == MediaFile && contains(kMediaControls, id)) ||
                           (mode == PictureFile && contains(kPictureControls, id));
        if (QWidget* widget = control<QWidget>(id))
            widget->setVisible(shown);
    }
}

int CProgramFileDlg::editedItem(int) const
{
    // Qt's currentRow is -1 when nothing is selected, so a save right after a load targets row -1.
    return m_files->currentRow();
}

QString CProgramFileDlg::entryText(const QString& path, bool present) const
{
    QString text = path;
    // When the checkbox is clear, only the part of the path from nameStart onward is shown.
    if (!control<QCheckBox>(IDC_SHOWPATH)->isChecked())
        text = path.mid(FilePresence::nameStart(path));
    // A file that is gone stays in the window; the list says so.
    if (!present)
        text += QLatin1Char(' ') + GetLanguageString(QStringLiteral("IS_FILEMISSING"));
    return text;
}

// A save goes straight to the base class. A load ignores a window index outside the page, reloads
// the base controls, then rebuilds one list entry per item.
void CProgramFileDlg::SyncWindowData(int page, int window, int item, bool save)
{
    if (save) {
        PropertyPanel::SyncWindowData(page, window, item, true);
        return;
    }
    const CProgramData& program = m_context.view.program();
    if (window < 0 || window >= program.GetWindowCount(page))
        return;
    m_loading = true;
    // The clear runs under m_loading so that its selection change does not call
    // onSelectionChanged.
    m_files->clear();
    m_loading = false;
    PropertyPanel::SyncWindowData(page, window, item, false);
    m_loading = true;
    QStringList paths;
    for (int i = 0; i < program.GetItemCount(page, window); ++i) {
        PlayItemRef entry;
        program.GetItem(entry, page, window, i);
        // A missing item still gets an empty path, so list rows keep the same indexes as the
        // program's items.
        paths << (entry ? entry->load()->strPath : QString());
    }
    // One look at each folder tells which files are there, instead of one per file.
    const FilePresence presence(paths, *m_listings);
    QStringList entries;
    entries.reserve(paths.size());
    for (int i = 0; i < paths.size(); ++i)
        entries << entryText(paths[i], presence.exists(i));
    m_files->addItems(entries);
    // The load leaves no row selected, and because m_loading is still set no file settings are
    // loaded.
    m_files->setCurrentRow(-1);
    m_loading = false;
}

void CProgramFileDlg::storeItem(PLAYITEMINFO& item)
{
    // Every field is written from the controls whatever the file kind, including the hidden ones,
    // which is why selecting a file only previews it.
    item.crBack = color(IDC_BACKCOLOR);
    item.nEffect = control<QComboBox>(IDC_ENTRANCE)->currentIndex();
    item.nExitEffect = control<QComboBox>(IDC_EXIT)->currentIndex();
    // The effect parameter is fixed at 1 for each save from this panel.
    item.nEffectParam = 1;
    item.nPictureMode = control<QComboBox>(IDC_DISPLAY_MODE)->currentIndex();
    item.nSpeed = number(control<QLineEdit>(IDC_SPEED));
    item.nStayTime = number(control<QLineEdit>(IDC_STAY));
    item.strBackPicture = control<QLineEdit>(IDC_PICTURE)->text();
    item.nVolume = m_volume->value();
}

// Items that are not files, or have an empty path, are ignored and the controls keep what they
// showed before.
void CProgramFileDlg::onSelectionChanged()
{
    PlayItemRef ref;
    m_context.view.program().GetItem(ref, selectedPage(), selectedWindow(), m_files->currentRow());
    if (!ref)
        return;
    const std::shared_ptr<const PLAYITEMINFO> item = ref->load();
    if (item->nKind != KindFile || item->strPath.isEmpty())
        return;
    m_loading = true;
    // Any file type other than picture is shown with the media controls, which include volume.
    const bool picture = item->nFileType == FileTypePicture;
    ShowItemControls(picture ? PictureFile : MediaFile);
    setColor(IDC_BACKCOLOR, item->crBack);
    setList(control<QComboBox>(IDC_DISPLAY_MODE), item->nPictureMode);
    control<QLineEdit>(IDC_PICTURE)->setText(item->strBackPicture);
    setNumber(control<QLineEdit>(IDC_STAY), item->nStayTime);
    // Only the fields the chosen mode shows are loaded; hidden controls keep the previous file's
    // values, which storeItem would then write.
    if (picture) {
        setList(control<QComboBox>(IDC_ENTRANCE), item->nEffect);
        setList(control<QComboBox>(IDC_EXIT), item->nExitEffect);
        setNumber(control<QLineEdit>(IDC_SPEED), item->nSpeed);
    } else {
        m_volume->setValue(item->nVolume);
        setNumber(control<QLineEdit>(IDC_VOLUME_NUMBER), item->nVolume);
    }
    m_loading = false;
    // Selecting a file shows it and changes nothing: a save would also write what this file
    // kind does not show (a video would take the last picture's effects).
    PreviewWindow(selectedPage(), selectedWindow());
}

// Writes only nVolume through the item's edit, not through a full save, so no other field is
// rewritten.
void CProgramFileDlg::onVolume(int volume)
{
    setNumber(control<QLineEdit>(IDC_VOLUME_NUMBER), volume);
    // Maps the slider onto a non-positive level in steps of 100: volume 100 gives 0, 50 gives
    // -5000 and 0 gives -10000.
    m_context.previews.setVolume((long(volume) - kVolumeMax) * 100);
    PlayItemRef ref;
    m_context.view.program().GetItem(ref, selectedPage(), selectedWindow(), m_files->currentRow());
    // The volume is written only when GetItem returns a reference for the current row.
    if (ref)
        ref->edit([volume](PLAYITEMINFO& item) { item.nVolume = volume; });
}

// Each chosen path is classified first. Refused files are collected by name and reported in one
// message after the loop, while accepted ones are appended to the program and to the list.
void CProgramFileDlg::OnAddFiles()
{
    FileDialogRequest request;
    request.caption = GetLanguageString(QStringLiteral("IS_SELECTPLAYFILE"));
    request.filter = Prompter::filterFromPairs(GetLanguageString(QStringLiteral("IS_ALLMEDIAFILEFROM")));
    const std::optional<QStringList> chosen = Prompter::instance().openFiles(request);
    const int page = selectedPage();
    const int window = selectedWindow();
    CProgramData& program = m_context.view.editProgram();
    QStringList refused;
    // A cancelled dialog, or a window index outside the page, adds nothing but still reaches the
    // change notice below.
    if (chosen && window >= 0 && window < program.GetWindowCount(page)) {
        for (const QString& path : *chosen) {
            const std::optional<int> type = MediaAcceptance::classify(path);
            if (!type) {
                refused << QFileInfo(path).fileName();
                continue;
            }
            program.AddItem(page, window, KindFile, path);
            // Played as what the file is, whatever its name says.
            PlayItemRef added;
            // AddItem appends, so the new item sits at index count - 1.
            program.GetItem(added, page, window, program.GetItemCount(page, window) - 1);
            if (added)
                added->edit([&type](PLAYITEMINFO& item) { item.nFileType = *type; });
            // Each added file gets its own presence check, through a FilePresence built for that
            // single path.
            m_files->addItem(entryText(path, FilePresence({path}, *m_listings).exists(0)));
        }
    }
    // Whether or not a file was chosen, the program counts as changed.
    if (m_context.hooks.programChanged)
        m_context.hooks.programChanged();
    if (!refused.isEmpty())
        Prompter::instance().message(GetLanguageString(QStringLiteral("IS_FILECANNOTPLAY")) +
                                         QLatin1Char('\n') + refused.join(QLatin1Char('\n')),
                                     QString(), MessageButtons::Ok, MessageIcon::Warning);
}

// The row is checked against the program's item count. The list entry is taken out under
// m_loading, then the program item at the same index is deleted.
void CProgramFileDlg::OnDelete()
{
    const int s = m_files->currentRow();
    const int count = m_context.view.program().GetItemCount(selectedPage(), selectedWindow());
    if (s < 0 || s >= count)
        return;
    m_loading = true;
    delete m_files->takeItem(s);
    m_loading = false;
    m_context.view.editProgram().DeleteItem(selectedPage(), selectedWindow(), s);
}

void CProgramFileDlg::OnUp()
{
    const int s = m_files->currentRow();
    const int count = m_context.view.program().GetItemCount(selectedPage(), selectedWindow());
    // Row 0 cannot move up. The list moves first, and then the program moves item s up to s - 1.
    if (s < 1 || s >= count)
        return;
    moveListEntry(m_files, s, s - 1);
    m_context.view.editProgram().MoveItemUp(selectedPage(), selectedWindow(), s);
}

void CProgramFileDlg::OnDown()
{
    const int s = m_files->currentRow();
    const int count = m_context.view.program().GetItemCount(selectedPage(), selectedWindow());
    // The last row, count - 1, cannot move down; in an empty window count - 1 is -1, so every row
    // is rejected.
    if (s < 0 || s >= count - 1)
        return;
    moveListEntry(m_files, s, s + 1);
    m_context.view.editProgram().MoveItemDown(selectedPage(), selectedWindow(), s);
}

// ---- play-list export ----

namespace {

// The export's own messages are fixed texts, as the operator has always seen them.
const QString kNoProgram = QStringLiteral("未添加节目");
const QString kFolderCaption = QStringLiteral("路径");
const QString kCopying = QStringLiteral("拷贝文件,请稍等..");
const QString kWriteFailed = QStringLiteral("写入失败!");
const QString kDone = QStringLiteral("完成!");

void tell(const QString& text, MessageIcon icon)
{
    // Shows the text with no title and only an OK button.
    Prompter::instance().message(text, QString(), MessageButtons::Ok, icon);
}

} // namespace

// Only one copy runs at a time: while m_copy is running, a second call just brings its progress
// box back.
void CProgramFileDlg::ExportPlayList()
{
    if (m_copy && m_copy->isRunning()) {
        m_progress->show();
        m_progress->raise();
        return;
    }
    const CProgramData& program = m_context.view.program();
    // The only check on the program is that it has at least one page.
    if (program.GetPageCount() < 1) {
        tell(kNoProgram, MessageIcon::Warning);
        return;
    }
    m_progress->hide();
    const std::optional<QString> chosen =
        Prompter::instance().chooseFolder(kFolderCaption, QCoreApplication::applicationDirPath());
    if (!chosen)
        return;
    const QString folder = PlayListExport::exportFolder(*chosen);
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder); // a folder that cannot be made fails the writes below
    const int page = selectedPage();
    const int window = selectedWindow();
    QString error;
    const QString listPath = folder + QLatin1Char('/') + QLatin1String(PlayListExport::kFileName);
    // The list is written before any media is copied, and a failed write returns before
    // m_strExportFolder or m_exportFiles change.
    if (!PlayListExport::playList(program, page, window).Save(listPath, &error)) {
        // The media would go to the same folder: nothing is copied beside a missing list.
        tell(kWriteFailed + QLatin1Char('\n') + error, MessageIcon::Error);
        return;
    }
    // Stored so that CopyFiles can read them when the job starts.
    m_strExportFolder = folder;
    m_exportFiles = PlayListExport::filesToCopy(program, page, window);
    CopyFiles();
}

void CProgramFileDlg::CopyFiles()
{
    m_progress->SetMessage(kCopying);
    // Assigning to m_copy destroys the previous job; ExportPlayList reaches this only when no copy
    // is running.
    m_copy = std::make_unique<PlayListCopyJob>(PlayListCopy(m_strExportFolder, m_exportFiles));
    connect(m_copy.get(), &PlayListCopyJob::progress, this, &CProgramFileDlg::onCopyProgress);
    connect(m_copy.get(), &PlayListCopyJob::finished, this, &CProgramFileDlg::onCopyEnded);
    // Closing the box emits rejected, which cancels the job; onCopyEnded removes this link so that
    // a later close of the hidden box does not reach the finished job.
    connect(m_progress.get(), &QDialog::rejected, m_copy.get(), &PlayListCopyJob::cancel);
    m_progress->show();
    // Signals are connected before start so that no early progress or finish is missed.
    m_copy->start();
}

void CProgramFileDlg::onCopyProgress(int file, int count)
{
    // value() gives an empty string for an index outside the sources, so a stray index shows no
    // name.
    const QString& source = m_copy->copy().sources().value(file);
    // file is zero-based and is shown as file + 1 of count, so the third of five files reads
    // (3/5).
    m_progress->SetMessage(kCopying + QLatin1Char('\n') + source.mid(FilePresence::nameStart(source)) +
                           QStringLiteral(" (%1/%2)").arg(file + 1).arg(count));
}

void CProgramFileDlg::onCopyEnded()
{
    // Disconnecting first ensures that hiding or later closing the box cannot cancel anything.
    disconnect(m_progress.get(), &QDialog::rejected, m_copy.get(), &PlayListCopyJob::cancel);
    m_progress->hide();
    const PlayListCopy::Result& result = m_copy->result();
    // A completed copy gets a short notice. Cancelled and failed copies both get the list of files
    // that were copied whole.
    if (result.outcome == PlayListCopy::Outcome::Done) {
        tell(kDone, MessageIcon::Information);
        return;
    }
    // Whatever stopped the copy, the operator learns which files are in the folder whole.
    QStringList names;
    for (const QString& source : result.copied)
        names << source.mid(FilePresence::nameStart(source));
    // The language string is filled with the number of files copied and the number of sources, say
    // 3 and 7, followed by their names if there are any.
    const QString copied = GetLanguageString(QStringLiteral("IS_EXPORT_COPIED"))
                               .arg(result.copied.size())
                               .arg(m_copy->copy().sources().size()) +
                           (names.isEmpty() ? QString() : QLatin1Char('\n') + names.join(QLatin1Char('\n')));
    if (result.outcome == PlayListCopy::Outcome::Cancelled)
        tell(GetLanguageString(QStringLiteral("IS_EXPORT_CANCELLED")) + QLatin1Char('\n') + copied,
             MessageIcon::Information);
    else
        tell(kWriteFailed + QLatin1Char('\n') + result.error + QLatin1Char('\n') + copied,
             MessageIcon::Error);
}
