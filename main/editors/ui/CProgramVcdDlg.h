#pragma once

#include "DiscDrives.h"
#include "PropertyPanel.h"

#include <vector>

// The VCD/DVD panel (dialog 1252): the optical drives of the machine; choosing a drive
// whose disc can be read replaces the window's items by the disc's video files (".vob",
// ".dat"). A drive without a disc, with a disc the system has not mounted, or with one
// that cannot be read or holds no video says so in the drive text and changes nothing.
// A save stores the window part only and previews nothing. GUI thread only.
class CProgramVcdDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1252;
    static constexpr WindowIds kWindowIds{1238, 1239, 1309, 1241, 1243, 1242, 1244, 1245};
    enum Control
    {
        IDC_DRIVES = 1318,
        IDC_DRIVE_TEXT = 1319,
    };

    explicit CProgramVcdDlg(PanelContext& context, QWidget* parent = nullptr);

    void SyncWindowData(int page, int window, int item, bool save) override;
    // Where drives are looked for (tests give a fake block-device tree).
    void setDrivePaths(const DiscDrives::Paths& paths) { m_paths = paths; }

protected:
    void loadItem(const PLAYITEMINFO&) override {}
    void storeItem(PLAYITEMINFO&) override {}
    bool previews() const override { return false; }

private:
    void scanDrives();
    void onDriveChosen(int index);
    // The drive text: the drive and, when its disc cannot be used, why.
    void showDrive(const QString& drive, const char* stateKey = nullptr);
    void replaceItems(const QStringList& files);

    DiscDrives::Paths m_paths;
    std::vector<DiscDrives::Drive> m_drives;
};
