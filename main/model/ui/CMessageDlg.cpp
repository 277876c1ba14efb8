/*
 * Builds the one-label note dialog and updates its text.
 */
#include "CMessageDlg.h"

#include "Localize.h"

#include <QLabel>
#include <QVBoxLayout>

CMessageDlg::CMessageDlg(QWidget* parent) : QDialog(parent), m_label(new QLabel(this))
{
    setWindowTitle(QStringLiteral(u"提示"));
    setControlId(m_label, IDC_MESSAGE);
    m_label->setMinimumWidth(200);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
}

void CMessageDlg::SetMessage(const QString& message)
{
    m_strMessage = message;
    m_label->setText(message);
    // repaint() paints the label immediately instead of scheduling it, so the new text shows even
    // before control returns to the event loop.
    m_label->repaint();
}
