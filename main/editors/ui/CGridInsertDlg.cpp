/*
 * Builds the insert dialog from a count field and two radio pairs, and moves values between those
 * controls and the public members. ShowData puts the members into the controls when the dialog is
 * built. OK runs UpdateData before the dialog ends, so the members hold the operator's choice by
 * the time the modal run returns. Cancel leaves the members as they were.
 */
#include "CGridInsertDlg.h"

#include "Localize.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

CGridInsertDlg::CGridInsertDlg(QWidget* parent)
    : QDialog(parent), m_count(withControlId(new QLineEdit(this), IDC_COUNT)),
      m_rows(withControlId(new QRadioButton(QStringLiteral("Rows"), this), IDC_ROWS)),
      m_columns(withControlId(new QRadioButton(QStringLiteral("Columns"), this), IDC_COLUMNS)),
      m_atCurrent(
          withControlId(new QRadioButton(QStringLiteral("At the current cell"), this), IDC_AT_CURRENT)),
      m_atEnd(withControlId(new QRadioButton(QStringLiteral("At the end"), this), IDC_AT_END))
{
    setWindowTitle(QStringLiteral("Insert"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(withControlId(new QLabel(QStringLiteral("Count"), this), IDC_COUNT_LABEL), 0, 0);
    layout->addWidget(m_count, 0, 1);
    // Two radio pairs: what to insert and where.
    auto* kind = new QButtonGroup(this);
    kind->addButton(m_rows);
    kind->addButton(m_columns);
    // The four radios share one parent, so without the two groups they would all be auto-exclusive
    // together; each group keeps only its own pair exclusive.
    auto* place = new QButtonGroup(this);
    place->addButton(m_atCurrent);
    place->addButton(m_atEnd);
    layout->addWidget(m_rows, 1, 0);
    layout->addWidget(m_columns, 1, 1);
    layout->addWidget(m_atCurrent, 2, 0);
    layout->addWidget(m_atEnd, 2, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = withControlId(new QPushButton(QStringLiteral("OK"), this), IDOK_BUTTON);
    auto* cancel = withControlId(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL_BUTTON);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    // UpdateData has to come before accept, because the caller reads the members only after the
    // dialog has ended.
    connect(ok, &QPushButton::clicked, this, [this] {
        UpdateData();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    LocalizeDialog(this, kDialogId);
    ShowData();
}

void CGridInsertDlg::UpdateData()
{
    bool number = false;
    // Blanks around the text are dropped first, so " 12 " gives 12; text such as "-3" or "abc"
    // fails the unsigned conversion and gives 0.
    const unsigned count = m_count->text().trimmed().toUInt(&number);
    m_nCount = number ? count : 0;
    m_nKind = m_columns->isChecked() ? 1 : 0;
    m_nPlace = m_atEnd->isChecked() ? 1 : 0;
}

void CGridInsertDlg::ShowData()
{
    // Any m_nKind or m_nPlace other than 1 checks the first radio of its pair, so one button of
    // each pair is always checked.
    m_count->setText(QString::number(m_nCount));
    (m_nKind == 1 ? m_columns : m_rows)->setChecked(true);
    (m_nPlace == 1 ? m_atEnd : m_atCurrent)->setChecked(true);
}
