/*
 * Builds the grey-scale test dialog, with six colour-mode radios laid out two per row and
 * Test/Cancel. Test sends the chosen mode as a TESTPARAM through WM_TEST_GRAYSCALE, and reject
 * stops that test before closing.
 */
#include "CGrayTestDlg.h"

#include "MessageIds.h"
#include "TESTPARAM.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QPushButton>

CGrayTestDlg::CGrayTestDlg(LedTestHost& host, QWidget* parent) : LedTestDialog(host, IDD, parent)
{
    setWindowTitle(QStringLiteral("灰阶测试"));
    auto* layout = new QGridLayout(this);
    m_mode = addRadios({{IDC_RED, QStringLiteral("红色")},
                        {IDC_GREEN, QStringLiteral("绿色")},
                        {IDC_BLUE, QStringLiteral("蓝色")},
                        {IDC_WHITE, QStringLiteral("白色")},
                        {IDC_RED_GREEN, QStringLiteral("红绿双色")},
                        {IDC_RED_GREEN_BLUE, QStringLiteral("红绿蓝三色")}});
    for (int i = 0; i < 6; ++i)
        layout->addWidget(m_mode->button(i), i / 2, i % 2);
    QPushButton* test = addTestAndCancel(layout, 3, 0, IDC_TEST, QStringLiteral("测试"));
    localize();

    connect(test, &QPushButton::clicked, this, &CGrayTestDlg::OnTest);
}

void CGrayTestDlg::OnTest()
{
    TESTPARAM param;
    param.nKind = TESTPARAM::KindGrayScale;
    // This is the radio's index in list order, 0 to 5, and it goes into both clr[0] and nCount.
    const int mode = m_mode->checkedId();
    param.clr[0] = static_cast<COLORREF>(mode); // the renderer reads the mode from the count
    param.nCount = mode;
    sendTest(WM_TEST_GRAYSCALE, param);
}

void CGrayTestDlg::reject()
{
    sendStop(WM_TEST_GRAYSCALE);
    LedTestDialog::reject();
}
