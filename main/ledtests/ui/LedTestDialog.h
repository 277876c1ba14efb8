#pragma once

#include "Colour.h"
#include "Message.h"

#include <QDialog>

#include <optional>
#include <utility>

class CColorButton;
class LedTestHost;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
struct TESTPARAM;

// The common ground of the LED test dialogs: they are modeless, talk to the main frame
// through `LedTestHost`, keep the control ids of their templates (for the language texts
// and for tests) and are translated with their dialog id. The controls are Qt children.
// GUI thread only.
class LedTestDialog : public QDialog
{
    Q_OBJECT
public:
    LedTestDialog(LedTestHost& host, int dialogId, QWidget* parent);

    int dialogId() const { return m_dialogId; }
    // Centres the dialog over its parent (the frame), or over the screen without one.
    void CenterWindow();
    // The control with the id, or null.
    QWidget* control(int controlId) const;

protected:
    LedTestHost& host() const { return m_host; }
    // Translates the dialog once its controls exist.
    void localize();

    QLabel* addLabel(int controlId, const QString& text);
    QSpinBox* addNumber(int controlId, int minimum, int maximum, int value);
    QCheckBox* addCheck(int controlId, const QString& text);
    QPushButton* addButton(int controlId, const QString& text);
    CColorButton* addColourButton(int controlId, COLORREF colour);
    // A number edit with its label in front, placed at (row, column) and the column after.
    QSpinBox* addLabelledNumber(QGridLayout* layout, int row, int column, std::pair<int, QString> label,
                                int controlId, int minimum, int maximum, int value);
    // The Test button (with its id) and Cancel (id 2, which runs reject) side by side at (row, column).
    QPushButton* addTestAndCancel(QGridLayout* layout, int row, int column, int testId,
                                  const QString& testText);
    // Radio buttons of one group, indexed 0.. in the order given.
    QButtonGroup* addRadios(std::initializer_list<std::pair<int, QString>> radios);

    // The standard colour picker started at `initial`; nothing when cancelled.
    static std::optional<COLORREF> pickColour(COLORREF initial);
    // A test request, or the stop request, on the dialog's message.
    void sendTest(MessageId message, const TESTPARAM& param);
    void sendStop(MessageId message);

private:
    LedTestHost& m_host;
    int m_dialogId;
};

// Writes a value into a control without running the control's change handler.
void setSilently(QSpinBox* box, int value);
