/*
 * Builds the single-colour dialog, whose colour lives only in the RGB editor. The four preset
 * radios, the editor's own edits and the picker all set that colour and then call ApplyColour.
 * ApplyColour hands the colour straight to the host as WM_TEST_SINGLECOLOR, with no TESTPARAM.
 * reject stops that test before closing.
 */
#include "CSetSingleColorDlg.h"

#include "LedTestHost.h"
#include "MessageIds.h"
#include "RgbEdits.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>

namespace {
// Preset colours in radio order, indexed by the clicked radio's id.
constexpr COLORREF kRadioColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
}

CSetSingleColorDlg::CSetSingleColorDlg(LedTestHost& host, QWidget* parent) : LedTestDialog(host, IDD, parent)
{
    setWindowTitle(QStringLiteral("单色"));
    auto* layout = new QGridLayout(this);
    QButtonGroup* radios = addRadios({{IDC_RADIO_RED, QStringLiteral("红")},
                                      {IDC_RADIO_GREEN, QStringLiteral("绿")},
                                      {IDC_RADIO_BLUE, QStringLiteral("蓝")},
                                      {IDC_RADIO_WHITE, QStringLiteral("白")}});
    for (int i = 0; i < 4; ++i)
        layout->addWidget(radios->button(i), 0, i);
    m_rgb = new RgbEdits(this, layout, 1);
    localize();

    connect(radios, &QButtonGroup::idClicked, this, &CSetSingleColorDlg::chooseRadio);
    connect(m_rgb, &RgbEdits::edited, this, [this] { ApplyColour(); });
    connect(m_rgb, &RgbEdits::swatchClicked, this, &CSetSingleColorDlg::chooseWithPicker);
    ApplyColour();
}

COLORREF CSetSingleColorDlg::colour() const
{
    return m_rgb->colour();
}

void CSetSingleColorDlg::ApplyColour()
{
    host().sendTestMessage(WM_TEST_SINGLECOLOR, colour());
}

void CSetSingleColorDlg::chooseRadio(int index)
{
    // Ids outside the four presets, such as -1, are ignored.
    if (index < 0 || index >= 4)
        return;
    m_rgb->setColour(kRadioColours[index]);
    ApplyColour();
}

void CSetSingleColorDlg::chooseWithPicker()
{
    // A cancelled pick neither changes the colour nor sends it.
    if (const auto picked = pickColour(colour())) {
        m_rgb->setColour(*picked);
        ApplyColour();
    }
}

void CSetSingleColorDlg::reject()
{
    sendStop(WM_TEST_SINGLECOLOR);
    LedTestDialog::reject();
}
