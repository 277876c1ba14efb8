#include "CProgramPageDlg.h"

#include "CButtonST.h"
#include "PanelLists.h"
#include "PanelView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kNameLabel = 3001;
constexpr int kPositionLabels = 3002; // X, Y, W, H
constexpr int kColorLabel = 3007;

} // namespace

CProgramPageDlg::CProgramPageDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent)
{
    addLabel(kNameLabel, 0, 0);
    QLineEdit* name = addEdit(IDC_NAME, 0, 1, 3);
    connect(name, &QLineEdit::textEdited, this, [this, name] {
        savePage();
        m_context.view.SetPageItemText(name->text());
    });
    const int ids[4] = {IDC_X, IDC_Y, IDC_W, IDC_H};
    for (int i = 0; i < 4; ++i) {
        addLabel(kPositionLabels + i, 1 + i / 2, (i % 2) * 2);
        QLineEdit* edit = addNumber(ids[i], 1 + i / 2, (i % 2) * 2 + 1);
        if (i >= 2)
            edit->setEnabled(false); // the size changes only with a load
        else
            connect(edit, &QLineEdit::textEdited, this, [this] { onPositionChanged(); });
    }
    addLabel(kColorLabel, 3, 0);
    addSwatch(IDC_BACKCOLOR, 0x000000, 3, 1, [this] {
        savePage();
        if (control<QLineEdit>(IDC_PICTURE)->text().isEmpty())
            m_context.view.clearOutputPicture();
        m_context.view.refreshOutput();
    });
    // The picture controls only carry the page's picture; nothing shows them.
    addLabel(IDC_PICTURE_LABEL, 4, 0)->hide();
    addEdit(IDC_PICTURE, 4, 1, 2)->hide();
    addButton(IDC_PICTURE_BROWSE, 4, 3)->hide();
    addLabel(IDC_MODE_LABEL, 5, 0)->hide();
    addList(IDC_PICTURE_MODE, PanelLists::texts(PanelLists::pictureModeKeys()), 5, 1)->hide();
    grid().setRowStretch(6, 1);
    finishInit();
}

void CProgramPageDlg::SyncPageData(int page, bool save)
{
    CProgramData& program = m_context.view.editProgram();
    if (page < 0 || page >= program.GetPageCount())
        return;
    PAGEINFO record;
    program.GetPage(record, page);
    auto* pictureMode = control<QComboBox>(IDC_PICTURE_MODE);
    if (save) {
        record.strName = control<QLineEdit>(IDC_NAME)->text();
        record.crBack = color(IDC_BACKCOLOR);
        record.nPictureMode = pictureMode->currentIndex();
        record.strPicture = control<QLineEdit>(IDC_PICTURE)->text();
        const int x = number(control<QLineEdit>(IDC_X));
        const int y = number(control<QLineEdit>(IDC_Y));
        record.rcPage =
            RECT{x, y, x + number(control<QLineEdit>(IDC_W)), y + number(control<QLineEdit>(IDC_H))};
        program.SetPage(record, page);
        return;
    }
    m_loading = true;
    control<QLineEdit>(IDC_NAME)->setText(record.strName);
    control<QLineEdit>(IDC_PICTURE)->setText(record.strPicture);
    setNumber(control<QLineEdit>(IDC_X), record.rcPage.left);
    setNumber(control<QLineEdit>(IDC_Y), record.rcPage.top);
    setNumber(control<QLineEdit>(IDC_W), record.rcPage.right - record.rcPage.left);
    setNumber(control<QLineEdit>(IDC_H), record.rcPage.bottom - record.rcPage.top);
    boundPosition();
    setList(pictureMode, record.nPictureMode);
    setColor(IDC_BACKCOLOR, record.crBack);
    m_loading = false;
    const PanelHooks& hooks = m_context.hooks;
    if (!record.strPicture.isEmpty()) {
        // The flag follows the path, whether or not the picture could be read.
        if (hooks.loadBackImage)
            hooks.loadBackImage(record.strPicture);
        if (hooks.setPictureMode)
            hooks.setPictureMode(true, pictureMode->currentIndex());
        m_context.view.refreshOutput();
    } else {
        m_context.view.clearOutputPicture();
    }
}

void CProgramPageDlg::boundPosition()
{
    // The output window grows to one pixel past the page's right and bottom edges, and a
    // program file holds that window too: at its place on the screen, within the same bound.
    QPoint lastEdge = kLastEdge;
    if (m_context.hooks.screenOrigin) {
        const QPoint origin = m_context.hooks.screenOrigin();
        lastEdge -= QPoint(1 + std::max(origin.x(), 0), 1 + std::max(origin.y(), 0));
    }
    boundRectFields(IDC_X, IDC_Y, IDC_W, IDC_H, lastEdge);
}

void CProgramPageDlg::onPositionChanged()
{
    const int page = selectedPage();
    CProgramData& program = m_context.view.editProgram();
    if (page < 0 || page >= program.GetPageCount())
        return;
    PAGEINFO before;
    program.GetPage(before, page);
    boundPosition();
    savePage();
    if (!m_context.view.MovePagesAside(page)) {
        // A page it would push could not be held by a program file there (the view said so):
        // the page stays where it was, and the fields show it.
        program.SetPage(before, page);
        SyncPageData(page, false);
        return;
    }
    // area.cfg is replaced whole before the library reads it, so no pause is needed between.
    if (m_context.hooks.saveAreaConfig)
        m_context.hooks.saveAreaConfig();
    if (m_context.hooks.updateAreaRect)
        m_context.hooks.updateAreaRect();
}
