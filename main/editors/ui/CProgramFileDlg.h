#pragma once

#include "PropertyPanel.h"

#include <memory>

class FolderListings;
class PlayListCopyJob;
class QListWidget;
class CMessageDlg;
class QSlider;

// The media-file panel (dialog 1245): the window's files in play order with add, delete,
// up and down, and the settings of the file selected in the list, which a save writes and
// previews. A file is added as what it is (a picture, an effect file or a medium the media
// layer can open); one that is none of them is refused by name. A file that has vanished
// since stays in the list, marked as missing. GUI thread only.
class CProgramFileDlg : public PropertyPanel
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 1245;
    static constexpr WindowIds kWindowIds{1238, 1239, 1240, 1241, 1243, 1242, 1244, 1245};
    enum Control
    {
        IDC_ADD = 1217,
        IDC_EXPORT = 1221,
        IDC_BACKCOLOR = 1225,
        IDC_PICTURE_BROWSE = 1226,
        IDC_SHOWPATH = 1246,
        IDC_UNUSED_MODE = 1247,
        IDC_PICTURE = 1248,
        IDC_STAY = 1249,
        IDC_FILES = 1250,
        IDC_DISPLAY_MODE = 1251,
        IDC_DELETE = 1252,
        IDC_UP = 1253,
        IDC_DOWN = 1254,
        IDC_ENTRANCE = 1255,
        IDC_EXIT = 1256,
        IDC_BACK_LABEL = 1311,
        IDC_MODE_LABEL = 1312,
        IDC_STAY_LABEL = 1313,
        IDC_STAY_UNIT = 1314,
        IDC_ENTRANCE_LABEL = 1315,
        IDC_SPEED_LABEL = 1316,
        IDC_SPEED = 1317,
        IDC_VOLUME_LABEL = 1318,
        IDC_VOLUME_NUMBER = 1319,
        IDC_EXIT_LABEL = 1320,
        IDC_VOLUME = 1380,
    };
    // What ShowItemControls shows: nothing, a video or effect file, a picture.
    enum ItemControls
    {
        NoFile = 0,
        MediaFile = 1,
        PictureFile = 2,
    };

    explicit CProgramFileDlg(PanelContext& context, QWidget* parent = nullptr);
    ~CProgramFileDlg() override;

    void SyncWindowData(int page, int window, int item, bool save) override;
    void ShowItemControls(int mode);

    // The list operations of the buttons.
    void OnAddFiles();
    void OnDelete();
    void OnUp();
    void OnDown();
    QListWidget* fileList() const { return m_files; }

    // The play-list export of the view's selected window: asks for a folder, writes
    // "PlayList.xml" into the folder's "Movies" sibling and copies the window's media there
    // on a worker thread behind a progress box (closing it cancels the copy). While a copy
    // runs, a second export only brings its progress box to the front.
    void ExportPlayList();
    // Starts the copy of the stored export folder and file list.
    void CopyFiles();
    // The running or last copy (null before the first), and its progress box.
    PlayListCopyJob* exportCopy() const { return m_copy.get(); }
    CMessageDlg* exportProgress() const { return m_progress.get(); }

protected:
    void loadItem(const PLAYITEMINFO&) override {}
    void storeItem(PLAYITEMINFO& item) override;
    // The item a save writes is the list's selection, whatever the caller asked.
    int editedItem(int) const override;

private:
    // The list's text of a file: its name or whole path, marked when the file is missing.
    QString entryText(const QString& path, bool present) const;
    void onSelectionChanged();
    void onVolume(int volume);
    void onCopyProgress(int file, int count);
    void onCopyEnded();

    QListWidget* m_files = nullptr;
    QSlider* m_volume = nullptr;
    std::unique_ptr<FolderListings> m_listings; // the folders of the listed files
    // The last export: where it copies to and what, read only when its copy starts.
    QString m_strExportFolder;
    QStringList m_exportFiles;
    std::unique_ptr<PlayListCopyJob> m_copy;
    std::unique_ptr<CMessageDlg> m_progress; // a window without parent, made with the panel
};
