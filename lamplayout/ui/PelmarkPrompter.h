#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every question, file choice, notice and information box of the lamp layout program goes
// through here, so tests can script the answers. GUI thread only.
class PelmarkPrompter
{
public:
    virtual ~PelmarkPrompter() = default;
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons) = 0;
    // Empty when the operator cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    // Empty when the operator cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    // `detail` (may be empty) explains the fixed text in plain words.
    virtual void information(QWidget* parent, const QString& title, const QString& text,
                             const QString& detail) = 0;
    // A notice that closes itself after `milliseconds`; returns when it closed.
    virtual void toast(QWidget* parent, const QString& text, const QString& toolTip, int milliseconds) = 0;
};

// The real dialogs.
class DialogPrompter final : public PelmarkPrompter
{
public:
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override;
    void information(QWidget* parent, const QString& title, const QString& text,
                     const QString& detail) override;
    // A frameless box on top of everything, without buttons.
    void toast(QWidget* parent, const QString& text, const QString& toolTip, int milliseconds) override;
};
