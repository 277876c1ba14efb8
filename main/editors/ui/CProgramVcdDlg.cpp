/*
 * Lists the optical drives once, when a window that has at least one item is first loaded, and
 * reacts when the operator picks a drive. A pick scans the drives again so the state is current
 * and updates that drive's entry and text. It then either shows in the read-only drive text why
 * the disc cannot be used, or replaces every item of the selected window with the disc's video
 * files. m_drives is the list the combo box indexes, and m_paths tells DiscDrives where to look.
 * loadItem and storeItem are empty.
 */
#include "CProgramVcdDlg.h"

#include "LanguageCatalog.h"
#include "PanelView.h"
#include "ViewPreviews.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int kDriveLabel = 3010;

// Maps a disc state to the language key that explains it; Readable returns null, which showDrive
// takes as nothing to add.
const char* stateKey(DiscDrives::DiscState state)
{
    switch (state) {
    case DiscDrives::DiscState::NoDisc:
        return "IS_NOCD";
    case DiscDrives::DiscState::NotMounted:
        return "IS_CDNOTMOUNTED";
    case DiscDrives::DiscState::Unreadable:
        return "IS_UNKNOWNCD";
    case DiscDrives::DiscState::Readable:
        break;
    }
    return nullptr;
}

} // namespace

CProgramVcdDlg::CProgramVcdDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent)
{
    int row = addWindowPart(kWindowIds, 0);
    addLabel(kDriveLabel, row, 0);
    // The list starts empty and scanDrives fills it; activated fires only on the operator's
    // choice, so the programmatic clear and reset in scanDrives never reach onDriveChosen.
    QComboBox* drives = addList(IDC_DRIVES, {}, row, 1, 3);
    connect(drives, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { onDriveChosen(index); });
    QLineEdit* text = addEdit(IDC_DRIVE_TEXT, ++row, 0, 4);
    text->setReadOnly(true);
    grid().setRowStretch(row + 1, 1);
    finishInit();
}

void CProgramVcdDlg::SyncWindowData(int page, int window, int item, bool save)
{
    PropertyPanel::SyncWindowData(page, window, item, save);
    // Drives are listed once, at the first load of a window that has an item.
    if (!save && m_drives.empty() && m_context.view.program().GetItemCount(page, window) > 0)
        scanDrives();
}

void CProgramVcdDlg::scanDrives()
{
    // A new DiscDrives is built with m_paths on every scan, so paths set through setDrivePaths
    // before the first load are the ones used.
    m_drives = DiscDrives(m_paths).scan();
    QComboBox* list = control<QComboBox>(IDC_DRIVES);
    list->clear();
    for (const DiscDrives::Drive& drive : m_drives)
        list->addItem(drive.text());
    // No drive is preselected: the operator has to pick one before anything is shown or replaced.
    list->setCurrentIndex(-1);
}

void CProgramVcdDlg::showDrive(const QString& drive, const char* stateKey)
{
    QString text = drive;
    // Example: drive text "X" with key IS_NOCD shows "X", a space and the translated text; a null
    // key shows "X" alone.
    if (stateKey)
        text += QLatin1Char(' ') + GetLanguageString(QLatin1String(stateKey));
    control<QLineEdit>(IDC_DRIVE_TEXT)->setText(text);
}

void CProgramVcdDlg::onDriveChosen(int index)
{
    // An index outside the list, such as -1 after a clear, blanks the drive text.
    if (index < 0 || index >= int(m_drives.size())) {
        showDrive(QString());
        return;
    }
    // The disc may have changed since the drives were listed: look at the drive again.
    const std::vector<DiscDrives::Drive> now = DiscDrives(m_paths).scan();
    // Drives are matched by name, not position, because the new scan may list them in another
    // order or leave one out.
    const QString name = m_drives[std::size_t(index)].name;
    const auto found =
        std::find_if(now.begin(), now.end(), [&name](const auto& drive) { return drive.name == name; });
    if (found == now.end()) {
        // A drive missing from the new scan is reported as having no disc, under its old text.
        showDrive(m_drives[std::size_t(index)].text(), "IS_NOCD");
        return;
    }
    // The stored entry and its list text take the new state, so the list shows the disc now in the
    // drive.
    m_drives[std::size_t(index)] = *found;
    control<QComboBox>(IDC_DRIVES)->setItemText(index, found->text());
    if (const char* key = stateKey(DiscDrives::state(*found))) {
        showDrive(found->text(), key);
        return;
    }
    const QStringList files = DiscDrives::videoFiles(found->mountPoint);
    // A disc without video keeps the window's list as it was.
    if (files.isEmpty()) {
        showDrive(found->text(), "IS_UNKNOWNCD");
        return;
    }
    showDrive(found->text());
    replaceItems(files);
}

void CProgramVcdDlg::replaceItems(const QStringList& files)
{
    // Works on the page and window selected now; a window index out of range returns before
    // anything is deleted.
    const int page = selectedPage();
    const int window = selectedWindow();
    CProgramData& program = m_context.view.editProgram();
    if (window < 0 || window >= program.GetWindowCount(page))
        return;
    // Deleting from the last index down keeps the lower indices valid while items go.
    for (int item = program.GetItemCount(page, window) - 1; item >= 0; --item)
        program.DeleteItem(page, window, item);
    for (const QString& file : files)
        program.AddItem(page, window, KindFile, file);
    // Previews may be playing items that were just deleted, so all are stopped before the hook, if
    // set, reports the change.
    m_context.previews.stopAll();
    if (m_context.hooks.programChanged)
        m_context.hooks.programChanged();
}
