#pragma once

#include "PropertyPanel.h"

// The video input panel (dialog 1254): the machine's video and audio capture devices, as
// the device enumeration lists them when the panel is created. The window's item keeps the
// chosen devices by name (video in the text, audio in the reserved text) and the video
// device's position in both capture indices, which is the pair the capture player reads;
// a load selects the stored devices again when they are still there. A save starts the
// capture preview; loading the panel starts none. GUI thread only.
class CProgramVideoInputDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1254;
    static constexpr WindowIds kWindowIds{1238, 1239, 1309, 1241, 1243, 1242, 1244, 1245};
    enum Control
    {
        IDC_AUDIO = 1112,
        IDC_VIDEO = 1308,
    };

    explicit CProgramVideoInputDlg(PanelContext& context, QWidget* parent = nullptr);

    void SyncWindowData(int page, int window, int item, bool save) override;

protected:
    void loadItem(const PLAYITEMINFO& item) override;
    void storeItem(PLAYITEMINFO& item) override;
    bool previews() const override { return false; }

private:
    void onDeviceChosen();
};
