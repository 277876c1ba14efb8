/*
 * Builds the external-program panel: a read-only program path with a browse button, and four
 * margin numbers kept in the item's mark-size fields. Loads and saves go through PropertyPanel on
 * item 0. After each save, playPreview stops the text, video and capture players, also stops the
 * program player when a restart is asked, and plays item 0 in the program player. Editing a margin
 * saves without a restart and then has the view resync its tracker and output, while browsing
 * saves with a restart.
 */
#include "CProgramFromExternalDlg.h"

#include "ControlObject.h"
#include "LanguageCatalog.h"
#include "PanelPreview.h"
#include "PanelView.h"
#include "PlaybackCodes.h"
#include "Prompter.h"
#include "ViewPreviews.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Labels: program, left, top, right, bottom.
enum ExternalLabel
{
    // The five label ids are consecutive from 3010, in the order program, left, top, right,
    // bottom.
    kExternalProgramLabel = 3010,
    kExternalLeftLabel,
    kExternalTopLabel,
    kExternalRightLabel,
    kExternalBottomLabel,
};

} // namespace

CProgramFromExternalDlg::CProgramFromExternalDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent)
{
    int row = addWindowPart(kWindowIds, 0);
    addLabel(kExternalProgramLabel, row, 0);
    addEdit(IDC_PROGRAM, row, 1, 2)->setReadOnly(true);
    QPushButton* browse = addButton(IDC_BROWSE, row, 3);
    connect(browse, &QPushButton::clicked, this, [this] { onBrowse(); });
    const int labels[4] = {kExternalLeftLabel, kExternalTopLabel, kExternalRightLabel, kExternalBottomLabel};
    const int edges[4] = {IDC_LEFT, IDC_TOP, IDC_RIGHT, IDC_BOTTOM};
    for (int i = 0; i < 4; ++i) {
        // Two edges per row: i = 0 and 1 (left, top) go on row + 1, and i = 2 and 3 (right,
        // bottom) on row + 2, each label in column 0 or 2 with its number just right of it.
        const int edgeRow = row + 1 + i / 2;
        addLabel(labels[i], edgeRow, (i % 2) * 2);
        QLineEdit* edge = addNumber(edges[i], edgeRow, (i % 2) * 2 + 1);
        connect(edge, &QLineEdit::textEdited, this, [this] { onEdgeChanged(); });
    }
    grid().setRowStretch(row + 3, 1);
    finishInit();
}

void CProgramFromExternalDlg::loadItem(const PLAYITEMINFO& item)
{
    control<QLineEdit>(IDC_PROGRAM)->setText(item.strPath);
    setNumber(control<QLineEdit>(IDC_LEFT), item.nHourMarkWidth);
    setNumber(control<QLineEdit>(IDC_TOP), item.nHourMarkHeight);
    setNumber(control<QLineEdit>(IDC_RIGHT), item.nMinuteMarkWidth);
    setNumber(control<QLineEdit>(IDC_BOTTOM), item.nMinuteMarkHeight);
}

void CProgramFromExternalDlg::storeItem(PLAYITEMINFO& item)
{
    // The program's margins live in the item's first, second, fourth and fifth layout fields.
    item.strPath = control<QLineEdit>(IDC_PROGRAM)->text();
    item.nHourMarkWidth = number(control<QLineEdit>(IDC_LEFT));
    item.nHourMarkHeight = number(control<QLineEdit>(IDC_TOP));
    item.nMinuteMarkWidth = number(control<QLineEdit>(IDC_RIGHT));
    item.nMinuteMarkHeight = number(control<QLineEdit>(IDC_BOTTOM));
}

void CProgramFromExternalDlg::SyncWindowData(int page, int window, int, bool save)
{
    // The arguments save and true pick the bool overload exactly, so this does not call itself;
    // the item index is ignored and a restart is always asked.
    SyncWindowData(page, window, save, true);
}

void CProgramFromExternalDlg::SyncWindowData(int page, int window, bool save, bool restartProgram)
{
    // Whatever the caller passed, the base class works on item 0.
    PropertyPanel::SyncWindowData(page, window, 0, save);
    if (save)
        playPreview(page, window, restartProgram);
}

void CProgramFromExternalDlg::playPreview(int page, int window, bool restartProgram)
{
    ViewPreviews& previews = m_context.previews;
    const CProgramData& program = m_context.view.program();
    // A window index outside the page, or a window without item 0, starts nothing.
    if (window < 0 || window >= program.GetWindowCount(page))
        return;
    PLAYWINDOWINFO windowInfo;
    PlayItemRef item;
    program.GetWindow(windowInfo, page, window);
    program.GetItem(item, page, window, 0);
    if (!item)
        return;
    // The other preview players are stopped before the program plays.
    for (int player : {PlayerKind::Text, PlayerKind::Video, PlayerKind::Capture})
        if (CControlObject* control = previews.player(player))
            control->Stop();
    if (restartProgram)
        if (CControlObject* control = previews.player(PlayerKind::Program))
            control->Stop();
    const std::shared_ptr<const PLAYITEMINFO> info = item->load();
    PanelPreview::playItem(previews, PlayerKind::Program, windowInfo, info, info);
}

void CProgramFromExternalDlg::save()
{
    // The panel's own saves keep the running program rather than restarting it.
    SyncWindowData(selectedPage(), selectedWindow(), true, false);
}

void CProgramFromExternalDlg::onBrowse()
{
    // An open dialog: the program must exist, and choosing it replaces nothing.
    FileDialogRequest request;
    request.caption = GetLanguageString(QStringLiteral("IS_SELECTPROGRAM"));
    request.fileName = control<QLineEdit>(IDC_PROGRAM)->text();
    const std::optional<QString> chosen = Prompter::instance().openFile(request);
    // A cancelled or empty choice leaves both the path and the running program as they were.
    if (!chosen || chosen->isEmpty())
        return;
    control<QLineEdit>(IDC_PROGRAM)->setText(*chosen);
    SyncWindowData(selectedPage(), selectedWindow(), true, true);
}

void CProgramFromExternalDlg::onEdgeChanged()
{
    // The save comes first, so the view's tracker and output are refreshed after the new margins
    // are in the program.
    save();
    m_context.view.SyncTrackerRect();
    m_context.view.refreshOutput();
}
