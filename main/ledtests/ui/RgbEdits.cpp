/*
 * Builds the three channel edits, their labels, the swatch and the "更多" check box into the
 * dialog's grid, and keeps them in step. A change in any edit reads all three values back into a
 * COLORREF, paints the swatch and emits `edited`. setColour writes the values with signals
 * blocked, so a change made in code does not come back as an operator edit. The check box only
 * hides or shows the edits and labels; the swatch stays visible.
 */
#include "RgbEdits.h"

#include "CColorButton.h"
#include "Localize.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

// Having the dialog as its QObject parent ties this object's life to the dialog.
RgbEdits::RgbEdits(QWidget* dialog, QGridLayout* layout, int row) : QObject(dialog)
{
    const struct
    {
        int edit;
        int label;
        const char16_t* text;
    } channels[] = {{IDC_RED, IDC_RED_LABEL, u"红"},
                    {IDC_GREEN, IDC_GREEN_LABEL, u"绿"},
                    {IDC_BLUE, IDC_BLUE_LABEL, u"蓝"}};
    for (int i = 0; i < 3; ++i) {
        m_labels[i] = new QLabel(QString::fromUtf16(channels[i].text), dialog);
        setControlId(m_labels[i], channels[i].label);
        m_edits[i] = new QSpinBox(dialog);
        m_edits[i]->setRange(0, 255); // values above 255 are refused as they are typed
        setControlId(m_edits[i], channels[i].edit);
        // The swatch and check box take `row`, and the label and edit pairs fill `row + 1` in
        // columns 0 to 5; for example, blue's label sits in column 4 and its edit in column 5.
        layout->addWidget(m_labels[i], row + 1, 2 * i);
        layout->addWidget(m_edits[i], row + 1, 2 * i + 1);
        // The handler rebuilds the colour from all three edits, not only from the one that
        // changed.
        connect(m_edits[i], qOverload<int>(&QSpinBox::valueChanged), this, [this] {
            const COLORREF value = colour();
            m_swatch->SetColor(value);
            emit edited(value);
        });
    }
    m_swatch = new CColorButton(dialog);
    m_swatch->setMinimumSize(40, 20);
    setControlId(m_swatch, IDC_COLOUR);
    m_more = new QCheckBox(QStringLiteral("更多"), dialog);
    setControlId(m_more, IDC_MORE);
    layout->addWidget(m_swatch, row, 0, 1, 3);
    layout->addWidget(m_more, row, 3, 1, 3);
    connect(m_swatch, &QAbstractButton::clicked, this, &RgbEdits::swatchClicked);
    connect(m_more, &QCheckBox::toggled, this, &RgbEdits::applyMore);
    // Signals are already connected here, but setColour blocks them, so construction emits no
    // `edited`. The box starts unticked, so applyMore hides the edits.
    setColour(makeColourRef(255, 0, 0));
    applyMore();
}

COLORREF RgbEdits::colour() const
{
    // The 0..255 range of every edit makes these casts to 8 bits lossless.
    return makeColourRef(std::uint8_t(m_edits[0]->value()), std::uint8_t(m_edits[1]->value()),
                         std::uint8_t(m_edits[2]->value()));
}

void RgbEdits::setColour(COLORREF colour)
{
    const int values[3] = {redOf(colour), greenOf(colour), blueOf(colour)};
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker blocker(m_edits[i]);
        m_edits[i]->setValue(values[i]);
    }
    // Masking to the low 24 bits drops any high byte of `colour` before the swatch shows it.
    m_swatch->SetColor(colour & 0xFFFFFF);
}

void RgbEdits::applyMore()
{
    const bool shown = m_more->isChecked();
    for (int i = 0; i < 3; ++i) {
        m_edits[i]->setVisible(shown);
        m_labels[i]->setVisible(shown);
    }
}
