/*
 * Shows a spacing spin box and a label with the output area that this spacing gives for the W x H
 * set by setWH. showSize refreshes the label when setWH is called and on every change of the spin
 * box. The caller should call setWH before showing the dialog, or the label stays at 0X0. OK and
 * Cancel only close the dialog, and spacing() reads the spin box directly.
 */
#include "SetDotOutputDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

SetDotOutputDialog::SetDotOutputDialog(QWidget* parent) : QDialog(parent)
{
    const QString title = QStringLiteral("DOT文件输出设置");
    setWindowTitle(title);
    resize(400, 300);
    auto* group = new QGroupBox(title);
    auto* grid = new QGridLayout(group);
    auto* spacingLabel = new QLabel(QStringLiteral("像素间距:"));
    auto* areaLabel = new QLabel(QStringLiteral("输出区域:"));
    m_spacing = new QSpinBox;
    m_spacing->setObjectName(QStringLiteral("spinBoxSpacing"));
    m_spacing->setRange(0, 10);
    // Spin value 0 is spacing 1, the layout's own size.
    m_spacing->setValue(0);
    // Placeholder until setWH supplies the real dimensions.
    m_size = new QLabel(QStringLiteral("0X0"));
    m_size->setObjectName(QStringLiteral("labelWH"));
    m_size->setFont(QFont(QStringLiteral("Microsoft Sans Serif"), 9));
    for (QLabel* label : {spacingLabel, areaLabel, m_size})
        label->setAlignment(Qt::AlignCenter);
    grid->addWidget(spacingLabel, 0, 0);
    grid->addWidget(m_spacing, 0, 1);
    grid->addWidget(areaLabel, 1, 0);
    grid->addWidget(m_size, 1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // QOverload picks the int form of the overloaded valueChanged signal.
    connect(m_spacing, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &SetDotOutputDialog::on_spinBoxSpacing_valueChanged);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

void SetDotOutputDialog::setWH(int w, int h)
{
    m_w = w;
    m_h = h;
    showSize();
}

int SetDotOutputDialog::spacing() const
{
    // The + 1 turns the spin range 0 to 10 into a factor of 1 to 11, so a spin value of 0
    // multiplies by 1.
    return m_spacing->value() + 1;
}

void SetDotOutputDialog::on_spinBoxSpacing_valueChanged(int)
{
    showSize();
}

void SetDotOutputDialog::showSize()
{
    // Example: setWH(300, 200) with spin value 2 gives spacing 3 and the text "900X600".
    m_size->setText(QStringLiteral("%1X%2").arg(spacing() * m_w).arg(spacing() * m_h));
}
