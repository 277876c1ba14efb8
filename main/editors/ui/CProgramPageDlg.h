#pragma once

#include "PropertyPanel.h"

// The page panel (dialog 254): a page's name, background colour and position. Its size is
// shown but not edited; its picture path and mode are carried from a load to the next save.
// X and Y take only a position at which a program file can hold the page and the output window
// around it.
// Moving a page rewrites area.cfg and tells the sending library. GUI thread only.
class CProgramPageDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 254;
    enum Control
    {
        IDC_NAME = 1233,
        IDC_BACKCOLOR = 1234,
        IDC_PICTURE = 1235,
        IDC_PICTURE_BROWSE = 1236,
        IDC_PICTURE_MODE = 1237,
        IDC_PICTURE_LABEL = 1388,
        IDC_MODE_LABEL = 1389,
        IDC_X = 1497,
        IDC_W = 1498,
        IDC_Y = 1499,
        IDC_H = 1500,
    };

    explicit CProgramPageDlg(PanelContext& context, QWidget* parent = nullptr);

    // False loads the panel from page `page`, true stores it there.
    void SyncPageData(int page, bool save);

protected:
    void loadItem(const PLAYITEMINFO&) override {}
    void storeItem(PLAYITEMINFO&) override {}
    bool previews() const override { return false; }

private:
    // X and Y take a position at which a program file holds the page and the output window
    // grown to hold it.
    void boundPosition();
    void onPositionChanged();
    void savePage() { SyncPageData(selectedPage(), true); }
};
