#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Every question, file choice and information box of the main window goes through here,
// so tests can script the answers. GUI thread only.
class PelmarkPrompter
{
public:
    virtual ~PelmarkPrompter() = default;
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                 QMessageBox::StandardButtons buttons) = 0;
    // Empty when the operator cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) = 0;
    // `detail` (may be empty) explains the fixed text in plain words.
    virtual void information(QWidget* parent, const QString& title, const QString& text, const QString& detail) = 0;
};

// The real dialogs.
class DialogPrompter final : public PelmarkPrompter
{
public:
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
    void information(QWidget* parent, const QString& title, const QString& text, const QString& detail) override;
};
