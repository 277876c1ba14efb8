/*
 * Builds the automatic-wiring dialog in code and keeps two kinds of state. The wiring flags are
 * recomputed from the corner, direction and cross controls each time one of them changes, and they
 * drive the preview at once. The four sizes are copied from the spin boxes only when OK is
 * pressed. setValues loads all of it before the dialog is shown.
 */
#include "AutoDrawDialog.h"

#include "AutoDrawPattern.h"
#include "prevLable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Creates a named spin box with the given range and start value.
QSpinBox* spinBox(const char* name, int minimum, int maximum, int value)
{
    auto* box = new QSpinBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

// Creates a radio button with the given object name and text.
QRadioButton* radio(const char* name, const QString& text)
{
    auto* button = new QRadioButton(text);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

AutoDrawDialog::AutoDrawDialog(QWidget* parent) : QDialog(parent), m_flags(AutoDrawPattern::kDefaultFlags)
{
    setWindowTitle(QStringLiteral("自动布线"));
    resize(508, 279);

    auto* sizes = new QGroupBox(QStringLiteral("大小(单位:像素)"));
    auto* sizeGrid = new QGridLayout(sizes);
    m_hDots = spinBox("spinBoxHDots", 1, 65535, 10);
    m_hSpace = spinBox("spinBoxHSpace", 0, 1000, 0);
    m_vDots = spinBox("spinBoxVDots", 1, 65535, 10);
    m_vSpace = spinBox("spinBoxVSpace", 0, 1000, 0);
    sizeGrid->addWidget(new QLabel(QStringLiteral("水平像素:")), 0, 0);
    sizeGrid->addWidget(m_hDots, 0, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("列间距:")), 0, 2);
    sizeGrid->addWidget(m_hSpace, 0, 3);
    sizeGrid->addWidget(new QLabel(QStringLiteral("垂直像素:")), 1, 0);
    sizeGrid->addWidget(m_vDots, 1, 1);
    sizeGrid->addWidget(new QLabel(QStringLiteral("行间距:")), 1, 2);
    sizeGrid->addWidget(m_vSpace, 1, 3);

    auto* start = new QGroupBox(QStringLiteral("起点"));
    auto* startGrid = new QGridLayout(start);
    // Each button is stored at its corner's index. The loop below reuses that index as the corner
    // number and for the button's grid cell: row index/2, column index%2.
    m_corners[AutoDrawPattern::LeftTop] = radio("radioButtonLeftTop", QStringLiteral("左上"));
    m_corners[AutoDrawPattern::RightTop] = radio("radioButtonRightTop", QStringLiteral("右上"));
    m_corners[AutoDrawPattern::LeftBottom] = radio("radioButtonLeftBottom", QStringLiteral("左下"));
    m_corners[AutoDrawPattern::RightBottom] = radio("radioButtonRightBottom", QStringLiteral("右下"));
    m_corners[AutoDrawPattern::LeftTop]->setChecked(true);
    for (int c = 0; c < 4; ++c) {
        startGrid->addWidget(m_corners[c], c / 2, c % 2);
        // clicked fires only on user clicks, so checking a corner from code, as setValues does,
        // does not recompute the flags.
        connect(m_corners[c], &QRadioButton::clicked, this, [this, c] { chooseCorner(c); });
    }

    auto* direction = new QGroupBox(QStringLiteral("方向"));
    auto* directionRow = new QHBoxLayout(direction);
    m_rows = radio("radioButtonH", QStringLiteral("水平"));
    m_columns = radio("radioButtonV", QStringLiteral("垂直"));
    m_cross = new QCheckBox(QStringLiteral("交叉"));
    m_cross->setObjectName(QStringLiteral("checkBoxCross"));
    m_rows->setChecked(true);
    directionRow->addWidget(m_rows);
    directionRow->addWidget(m_columns);
    directionRow->addWidget(m_cross);
    // m_rows and m_columns share one group box, so they are mutually exclusive. recomputeFlags
    // reads only m_columns.
    connect(m_rows, &QRadioButton::clicked, this, &AutoDrawDialog::recomputeFlags);
    connect(m_columns, &QRadioButton::clicked, this, &AutoDrawDialog::recomputeFlags);
    // stateChanged also fires when the box is checked from code, which is why setValues blocks
    // this box's signals.
    connect(m_cross, &QCheckBox::stateChanged, this, &AutoDrawDialog::recomputeFlags);

    auto* previewBox = new QGroupBox(QStringLiteral("预览"));
    auto* previewLayout = new QVBoxLayout(previewBox);
    m_preview = new prevLable;
    m_preview->setObjectName(QStringLiteral("labelPic"));
    m_preview->setMinimumSize(200, 200);
    previewLayout->addWidget(m_preview);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &AutoDrawDialog::on_buttonBox_accepted);
    // accepted reaches on_buttonBox_accepted first, in connection order, so the sizes are stored
    // before accept closes the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* left = new QVBoxLayout;
    left->addWidget(sizes);
    left->addWidget(start);
    left->addWidget(direction);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(previewBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
    // The preview starts with the default flags.
    m_preview->setFlags(m_flags);
}

void AutoDrawDialog::setValues(int flags, int dotsAcross, int dotsDown, int columnGap, int rowGap)
{
    // The given flags are kept as they are, not rebuilt from the controls, so flags() returns
    // exactly what was passed in until the user changes a control.
    m_flags = flags;
    m_dotsAcross = dotsAcross;
    m_dotsDown = dotsDown;
    m_columnGap = columnGap;
    m_rowGap = rowGap;
    m_hDots->setValue(dotsAcross);
    m_vDots->setValue(dotsDown);
    m_hSpace->setValue(columnGap);
    m_vSpace->setValue(rowGap);
    // Checking the boxes below must not recompute the flags from half-set controls.
    const QSignalBlocker blockCross(m_cross);
    m_cross->setChecked((flags & AutoDrawPattern::kCross) != 0);
    if (flags & AutoDrawPattern::kColumns)
        m_columns->setChecked(true);
    else
        m_rows->setChecked(true);
    // The corner taken from the flags indexes m_corners, so it must be 0 to 3.
    m_corner = AutoDrawPattern::cornerOf(flags);
    m_corners[m_corner]->setChecked(true);
    m_preview->setFlags(flags);
}

void AutoDrawDialog::chooseCorner(int corner)
{
    m_corner = corner;
    recomputeFlags();
}

void AutoDrawDialog::recomputeFlags()
{
    // The flags are rebuilt from the current corner, direction and cross controls, and the preview
    // is redrawn with them.
    m_flags = AutoDrawPattern::flagsFor(m_corner, m_columns->isChecked(), m_cross->isChecked());
    m_preview->setFlags(m_flags);
}

void AutoDrawDialog::on_buttonBox_accepted()
{
    // Cancel skips this, so the size getters keep the values last given by setValues or by an
    // earlier OK.
    m_dotsAcross = m_hDots->value();
    m_dotsDown = m_vDots->value();
    m_columnGap = m_hSpace->value();
    m_rowGap = m_vSpace->value();
}
