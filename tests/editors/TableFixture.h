#pragma once

#include "CButtonST.h"
#include "CGridCtrl.h"
#include "CGridEditDlg.h"
#include "CGridInsertDlg.h"
#include "CProgramGridDlg.h"
#include "DrawingObjects.h"
#include "PanelFixture.h"
#include "Surface.h"
#include "TableItem.h"

#include <QApplication>
#include <QListWidget>
#include <QRadioButton>

// A table window on a page, its panel, and what every preview showed (the record and a copy
// of its picture, taken as it was played).
class TableFixture : public PanelFixture
{
protected:
    struct Shown
    {
        WINDOWATTRIBUTE record;
        QImage picture;
    };

    void SetUp() override
    {
        PanelFixture::SetUp();
        panel().setTableFolder(tableFolder.path());
        view.previews().setPlayObserver([this](int kind, const WINDOWATTRIBUTE& record) {
            if (kind != 1)
                return;
            const std::shared_ptr<Surface> surface = DrawingObjects::bitmap(record.effectBlock.hPicture);
            shown.push_back({record, surface ? surface->image().copy() : QImage()});
        });
    }

    CProgramGridDlg& panel() { return *static_cast<CProgramGridDlg*>(panels->windowPanel(KindGrid)); }
    CProgramGridDlg& addTableWindow() { return static_cast<CProgramGridDlg&>(addWindow(KindGrid)); }

    // Adds a table through the panel's add button; its editor opens.
    CGridEditDlg& addTable()
    {
        panel().control<QPushButton>(CProgramGridDlg::IDC_ADD)->click();
        QApplication::processEvents();
        return *panel().editors().back();
    }

    void selectEntry(int entry) { panel().tableList()->setCurrentRow(entry); }

    static void click(CGridEditDlg& editor, int id)
    {
        auto* button = editor.findChild<CButtonST*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }

    // The grid's own selection notices, as a click from `start` to `end` sends them.
    static void select(CGridEditDlg& editor, CCellID start, CCellID end)
    {
        GRIDCELLNOTIFY changing;
        changing.hdr.code = GVN_SELCHANGING;
        changing.iRow = start.row;
        changing.iColumn = start.col;
        editor.OnGridNotify(changing);
        GRIDCELLNOTIFY changed;
        changed.hdr.code = GVN_SELCHANGED;
        changed.iRow = end.row;
        changed.iColumn = end.col;
        editor.OnGridNotify(changed);
    }

    // The picture stored in table item `index` of window `window`.
    QImage picture(int window = 0, int index = 0) const
    {
        PlayItemRef ref;
        view.program().GetItem(ref, 0, window, index);
        return ref ? TableItem::rendering(*ref) : QImage();
    }

    std::vector<Shown> shown;
    QTemporaryDir tableFolder; // where the tables' files go
};
