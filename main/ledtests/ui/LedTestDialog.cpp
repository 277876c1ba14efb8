/*
 * Builds the controls of the LED test dialogs and carries their requests to the frame. Each add
 * helper creates a control as a child of the dialog and tags it with its template id through
 * setControlId, so control() can find it by searching the children and localize() can translate
 * it. Placing a control in a layout is left to the caller, except in addLabelledNumber and
 * addTestAndCancel. Test and stop requests go synchronously through LedTestHost, and the parameter
 * block lives on the caller's stack for that call only.
 */
#include "LedTestDialog.h"

#include "CColorButton.h"
#include "LedTestHost.h"
#include "Localize.h"
#include "MessageIds.h"
#include "Prompter.h"
#include "TESTPARAM.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVariant>

LedTestDialog::LedTestDialog(LedTestHost& host, int dialogId, QWidget* parent)
    : QDialog(parent), m_host(host), m_dialogId(dialogId)
{
    // Being modeless keeps the frame usable while a test dialog stays open.
    setModal(false);
}

void LedTestDialog::CenterWindow()
{
    const QWidget* owner = parentWidget();
    QRect area;
    if (owner)
        area = owner->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // The size is fitted before it is read, so a dialog that was never shown is centred by its
    // laid-out size and not by a default one.
    adjustSize();
    const QSize size = frameGeometry().size();
    // QRect::center rounds down. Over a 1000x800 area at (0,0) the centre is (499,399), so a
    // 300x200 dialog moves to (349,299).
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

QWidget* LedTestDialog::control(int controlId) const
{
    // Only direct children are searched, and the first one that carries the id wins.
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        bool hasId = false;
        // An untagged widget gives toInt 0 with hasId false, so a lookup of id 0 does not match
        // it.
        if (widget && widget->property(kControlIdProperty).toInt(&hasId) == controlId && hasId)
            return widget;
    }
    return nullptr;
}

void LedTestDialog::localize()
{
    LocalizeDialog(this, m_dialogId);
}

QLabel* LedTestDialog::addLabel(int controlId, const QString& text)
{
    auto* label = new QLabel(text, this);
    setControlId(label, controlId);
    return label;
}

QSpinBox* LedTestDialog::addNumber(int controlId, int minimum, int maximum, int value)
{
    auto* box = new QSpinBox(this);
    box->setRange(minimum, maximum);
    box->setValue(value);
    setControlId(box, controlId);
    return box;
}

QCheckBox* LedTestDialog::addCheck(int controlId, const QString& text)
{
    auto* check = new QCheckBox(text, this);
    setControlId(check, controlId);
    return check;
}

QPushButton* LedTestDialog::addButton(int controlId, const QString& text)
{
    auto* button = new QPushButton(text, this);
    // With auto-default off, a button does not become the Enter target merely because it has the
    // focus.
    button->setAutoDefault(false);
    setControlId(button, controlId);
    return button;
}

CColorButton* LedTestDialog::addColourButton(int controlId, COLORREF colour)
{
    auto* button = new CColorButton(this);
    button->SetColor(colour);
    button->setMinimumSize(40, 20);
    setControlId(button, controlId);
    return button;
}

QSpinBox* LedTestDialog::addLabelledNumber(QGridLayout* layout, int row, int column,
                                           std::pair<int, QString> label, int controlId, int minimum,
                                           int maximum, int value)
{
    layout->addWidget(addLabel(label.first, label.second), row, column);
    QSpinBox* box = addNumber(controlId, minimum, maximum, value);
    layout->addWidget(box, row, column + 1);
    return box;
}

QPushButton* LedTestDialog::addTestAndCancel(QGridLayout* layout, int row, int column, int testId,
                                             const QString& testText)
{
    QPushButton* test = addButton(testId, testText);
    // Id 2 is the templates' cancel id. For a modeless dialog its reject hides the window.
    QPushButton* cancel = addButton(2, QStringLiteral("取消"));
    layout->addWidget(test, row, column);
    layout->addWidget(cancel, row, column + 1);
    connect(cancel, &QPushButton::clicked, this, &LedTestDialog::reject);
    return test;
}

QButtonGroup* LedTestDialog::addRadios(std::initializer_list<std::pair<int, QString>> radios)
{
    auto* group = new QButtonGroup(this);
    int index = 0;
    for (const auto& radio : radios) {
        auto* button = new QRadioButton(radio.second, this);
        setControlId(button, radio.first);
        group->addButton(button, index++);
    }
    // The first radio given starts checked, and its index in the group is 0.
    group->button(0)->setChecked(true);
    return group;
}

std::optional<COLORREF> LedTestDialog::pickColour(COLORREF initial)
{
    // The COLORREF is split into its three channels to seed the picker.
    const auto chosen =
        Prompter::instance().chooseColor(QColor(redOf(initial), greenOf(initial), blueOf(initial)));
    if (!chosen)
        return std::nullopt;
    // Only red, green and blue come back, so no bits above the low 24 of `initial` are carried
    // into the result.
    return makeColourRef(std::uint8_t(chosen->red()), std::uint8_t(chosen->green()),
                         std::uint8_t(chosen->blue()));
}

void LedTestDialog::sendTest(MessageId message, const TESTPARAM& param)
{
    // The address of `param` travels as the message parameter. The host handles the request before
    // returning, so the reference stays valid for the whole use.
    m_host.sendTestMessage(message, reinterpret_cast<WParam>(&param));
}

void LedTestDialog::sendStop(MessageId message)
{
    // WM_TEST_SINGLECOLOR carries a bare COLORREF instead of a TESTPARAM pointer, so its stop
    // request is the stop colour itself.
    if (message == WM_TEST_SINGLECOLOR) {
        m_host.sendTestMessage(message, TESTPARAM::kStopColour);
        return;
    }
    // The other messages get a default TESTPARAM whose first colour is the stop colour.
    TESTPARAM stop;
    stop.clr[0] = TESTPARAM::kStopColour;
    sendTest(message, stop);
}

void setSilently(QSpinBox* box, int value)
{
    // The blocker holds back the box's signals until the end of the function, so this write emits
    // no valueChanged.
    const QSignalBlocker blocker(box);
    box->setValue(value);
}
