/*
 * Builds the about box: a name label above a right-aligned OK button that accepts the dialog.
 */
#include "AboutDlg.h"

#include "Localize.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Corvane"));
    auto* name = new QLabel(QStringLiteral("Corvane"), this);
    setControlId(name, NameControlId);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    setControlId(ok, OkControlId);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // Runs last, after each control has its id, so texts from the language file replace the
    // English ones set above.
    LocalizeDialog(this, DialogId);
}
