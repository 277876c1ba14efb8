/*
 * Fills two lists from the video and audio capture device enumerations, once, at construction, and
 * maps them onto item 0 of the selected window. loadItem selects the devices again by their stored
 * names, and storeItem writes the names and positions. A choice in either list is written straight
 * into item 0 by onDeviceChosen. SyncWindowData runs the base sync and then, only on a save,
 * restarts the capture preview from the item as stored.
 */
#include "CProgramVideoInputDlg.h"

#include "ControlObject.h"
#include "PanelView.h"
#include "UnaidedDS.h"
#include "ViewPreviews.h"

#include <QComboBox>
#include <QGridLayout>

namespace {

enum VideoInputLabel
{
    kVideoInputVideoLabel = 3010,
    kVideoInputAudioLabel,
};

// Names are kept in enumeration order, so list position i holds device i; that position is what
// storeItem records.
QStringList friendlyNames(const QList<CDSDevice>& devices)
{
    QStringList names;
    for (const CDSDevice& device : devices)
        names << device.GetFriendlyName();
    return names;
}

void selectByName(QComboBox* list, const QString& name)
{
    // An empty stored name, or one no longer listed, leaves the selection as it was.
    const int found = name.isEmpty() ? -1 : list->findText(name, Qt::MatchExactly);
    if (found >= 0)
        list->setCurrentIndex(found);
}

} // namespace

CProgramVideoInputDlg::CProgramVideoInputDlg(PanelContext& context, QWidget* parent)
    : PropertyPanel(kDialogId, context, parent)
{
    int row = addWindowPart(kWindowIds, 0);
    QList<CDSDevice> audio;
    QList<CDSDevice> video;
    UnaidedDS::EnumAudioInputDevices(audio);
    UnaidedDS::EnumVideoInputDevices(video);
    addLabel(kVideoInputVideoLabel, row, 0);
    QComboBox* videoList = addList(IDC_VIDEO, friendlyNames(video), row, 1, 3);
    addLabel(kVideoInputAudioLabel, ++row, 0);
    QComboBox* audioList = addList(IDC_AUDIO, friendlyNames(audio), row, 1, 3);
    for (QComboBox* list : {videoList, audioList}) {
        // The first device is preselected so a new item stores a real device rather than -1; an
        // empty list shows none.
        list->setCurrentIndex(list->count() > 0 ? 0 : -1);
        connect(list, QOverload<int>::of(&QComboBox::activated), this, [this] { onDeviceChosen(); });
    }
    grid().setRowStretch(row + 1, 1);
    finishInit();
}

void CProgramVideoInputDlg::loadItem(const PLAYITEMINFO& item)
{
    selectByName(control<QComboBox>(IDC_VIDEO), item.strText);
    selectByName(control<QComboBox>(IDC_AUDIO), item.strReserved);
}

void CProgramVideoInputDlg::storeItem(PLAYITEMINFO& item)
{
    const QComboBox* video = control<QComboBox>(IDC_VIDEO);
    const QComboBox* audio = control<QComboBox>(IDC_AUDIO);
    // The capture player takes its video device from the second index and ignores the
    // first, so both carry the video position; the audio choice is kept by name.
    item.nVideoDevice = video->currentIndex();
    item.nAudioDevice = video->currentIndex();
    item.strText = video->currentText();
    item.strReserved = audio->currentText();
}

void CProgramVideoInputDlg::onDeviceChosen()
{
    // A choice is stored at once but starts no preview: the next save does.
    const int page = selectedPage();
    const int window = selectedWindow();
    CProgramData& program = m_context.view.editProgram();
    PlayItemRef item;
    // Only item 0 is used; a window without items gets nothing stored.
    program.GetItem(item, page, window, 0);
    if (!item)
        return;
    // storeItem fills the item's own data inside edit, and SetItem then puts the item back into
    // the program.
    item->edit([this](PLAYITEMINFO& info) { storeItem(info); });
    program.SetItem(item, page, window, 0);
}

void CProgramVideoInputDlg::SyncWindowData(int page, int window, int item, bool save)
{
    PropertyPanel::SyncWindowData(page, window, item, save);
    if (!save)
        return;
    PlayItemRef stored;
    m_context.view.program().GetItem(stored, page, window, 0);
    if (!stored)
        return;
    // The preview reads the indices back from the stored item, so it plays exactly what storeItem
    // wrote, after all other previews are stopped.
    const std::shared_ptr<const PLAYITEMINFO> info = stored->load();
    m_context.previews.stopAll();
    m_context.previews.previewCapture(info->nVideoDevice, info->nAudioDevice);
}
