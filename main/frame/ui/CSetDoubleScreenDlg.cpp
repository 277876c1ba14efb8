/*
 * Builds the double-screen dialog from the stored mode and colour sequence read through
 * CRWRegistry. The radio group gives the mode, and four lists give the colour order. A lambda on
 * each list keeps m_orders in step with its current item, so order() answers without reading the
 * lists. A stored order outside the eight items falls back to its place's default.
 */
#include "CSetDoubleScreenDlg.h"

#include "Localize.h"
#include "RWRegistry.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

CSetDoubleScreenDlg::CSetDoubleScreenDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Double screen"));
    auto* grid = new QGridLayout(this);
    m_group = new QButtonGroup(this);
    const struct
    {
        int id;
        int mode;
        const char* text;
    } radios[] = {{IDC_NORMAL, 0, "Normal"}, {IDC_DOUBLE, 1, "Double screen"}};
    for (const auto& radio : radios) {
        auto* button = new QRadioButton(QLatin1String(radio.text), this);
        setControlId(button, radio.id);
        m_group->addButton(button, radio.mode);
        grid->addWidget(button, 0, radio.mode * 2, 1, 2);
    }

    const QStringList items = {QStringLiteral("R1"), QStringLiteral("G1"), QStringLiteral("B1"),
                               QStringLiteral("W1"), QStringLiteral("R2"), QStringLiteral("G2"),
                               QStringLiteral("B2"), QStringLiteral("W2")};
    // These start at the defaults of m_orders before the stored sequence is read into them.
    DWORD stored = 0;
    CRWRegistry::GetDoubleScreenMode(stored);
    int c1 = 0;
    int c2 = 1;
    int c3 = 2;
    int c4 = 4;
    CRWRegistry::GetColorSeq(c1, c2, c3, c4);
    m_orders = {c1, c2, c3, c4};
    for (int i = 0; i < kOrderCount; ++i) {
        grid->addWidget(new QLabel(QString::number(i + 1), this), 1, i);
        auto* list = new QComboBox(this);
        list->addItems(items);
        setControlId(list, IDC_ORDER1 + i);
        // A stored order outside the list shows the default item of its place.
        const int defaults[kOrderCount] = {0, 1, 2, 4};
        int& order = m_orders[static_cast<std::size_t>(i)];
        // For example, a stored 9 in place 3 is outside the eight items (0 to 7), so that list
        // shows item 4, "R2".
        if (order < 0 || order >= items.size())
            order = defaults[i];
        list->setCurrentIndex(order);
        connect(list, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, i](int index) { m_orders[static_cast<std::size_t>(i)] = index; });
        m_lists[static_cast<std::size_t>(i)] = list;
        grid->addWidget(list, 2, i);
    }
    // Any stored value other than 1 shows Normal.
    setMode(stored == 1 ? 1 : 0);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    setControlId(ok, IDOK);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    setControlId(cancel, IDCANCEL);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(ok, 3, 2);
    grid->addWidget(cancel, 3, 3);
    // Runs last, once every control carries its id.
    LocalizeDialog(this, DialogId);
}

int CSetDoubleScreenDlg::mode() const
{
    // With no button checked, checkedId() is -1, which also reads as 0, normal.
    return m_group->checkedId() == 1 ? 1 : 0;
}

void CSetDoubleScreenDlg::setMode(int mode)
{
    if (QAbstractButton* button = m_group->button(mode == 1 ? 1 : 0))
        button->setChecked(true);
}
