/*
 * Builds the name dialog: a label, a line edit seeded with the proposed name, and OK and Cancel
 * buttons tagged with ids 1 and 2 for translation. accept copies the edit's text into m_strName
 * before closing, so name() keeps the proposal until OK; Cancel leaves it as it was.
 */
#include "SaveColorLibraryName.h"

#include "Localize.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kOkId = 1;
constexpr int kCancelId = 2;

} // namespace

SaveColorLibraryName::SaveColorLibraryName(QWidget* parent)
    : QDialog(parent), m_strName(QStringLiteral("颜色2"))
{
    setWindowTitle(QStringLiteral("颜色保存"));
    auto* label = new QLabel(QStringLiteral("保存颜色名称:"), this);
    setControlId(label, IDC_STATIC_NAME);
    m_edit = new QLineEdit(m_strName, this);
    setControlId(m_edit, IDC_EDIT_NAME);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    setControlId(ok, kOkId);
    // As the default button, OK is pressed by Enter in the edit.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    setControlId(cancel, kCancelId);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_edit, 0, 1, 1, 2);
    layout->addWidget(ok, 1, 1);
    layout->addWidget(cancel, 1, 2);
    // Translation runs last, once every control carries its id.
    LocalizeDialog(this, IDD);
}

void SaveColorLibraryName::accept()
{
    // The text is taken as typed, and it may be empty.
    m_strName = m_edit->text();
    QDialog::accept();
}
