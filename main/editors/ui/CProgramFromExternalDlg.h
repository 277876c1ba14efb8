#pragma once

#include "PropertyPanel.h"

// The external-program panel (dialog 1257): the program a window starts and shows, and the
// margins cut off the program's window. Every save plays the program again in the view's
// external-program player; after a new program was chosen (and when the view selects the
// window) the running one is ended first. GUI thread only.
class CProgramFromExternalDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1257;
    static constexpr WindowIds kWindowIds{1238, 1239, 1309, 1241, 1243, 1242, 1244, 1245};
    enum Control
    {
        IDC_PROGRAM = 1118,
        IDC_BROWSE = 1522,
        IDC_TOP = 1531,
        IDC_LEFT = 1532,
        IDC_BOTTOM = 1533,
        IDC_RIGHT = 1534,
    };

    explicit CProgramFromExternalDlg(PanelContext& context, QWidget* parent = nullptr);

    // A save from the view restarts the program; the panel's own saves restart it only
    // after a new program was chosen.
    void SyncWindowData(int page, int window, int item, bool save) override;
    // Starts the program in the preview again, as a store from the view does.
    void PreviewWindow(int page, int window) override { playPreview(page, window, true); }
    void SyncWindowData(int page, int window, bool save, bool restartProgram);

protected:
    void loadItem(const PLAYITEMINFO& item) override;
    void storeItem(PLAYITEMINFO& item) override;
    // The item is always item 0.
    int editedItem(int) const override { return 0; }
    bool previews() const override { return false; }
    void save() override;

private:
    void onBrowse();
    void onEdgeChanged();
    void playPreview(int page, int window, bool restartProgram);
};
