#pragma once

#include "CaptureBackend.h"
#include "EventWait.h"
#include "MainWindow.h"
#include "PelmarkPrompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

// What the main window's tests answer to its questions and file dialogs, and what it told.
struct Script
{
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> fileNames;
    QStringList asked;       // titles of questions and file dialogs, in order
    QStringList information; // fixed texts of information boxes
    QStringList details;     // their plain-words details, in the same order
    QStringList toasts;      // texts of self-closing notices
};

class ScriptedPrompter final : public PelmarkPrompter
{
public:
    explicit ScriptedPrompter(Script& script) : m_script(script) {}
    QMessageBox::StandardButton question(QWidget*, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons) override
    {
        m_script.asked.append(title + QLatin1Char('|') + text);
        if (m_script.answers.empty())
            return QMessageBox::Cancel;
        const QMessageBox::StandardButton answer = m_script.answers.front();
        m_script.answers.pop_front();
        return answer;
    }
    QString saveFileName(QWidget*, const QString& title, const QString&, const QString& filter) override
    {
        m_script.asked.append(title + QLatin1Char('|') + filter);
        if (m_script.fileNames.empty())
            return QString();
        const QString name = m_script.fileNames.front();
        m_script.fileNames.pop_front();
        return name;
    }
    QString openFileName(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter) override
    {
        return saveFileName(parent, title, folder, filter);
    }
    void information(QWidget*, const QString&, const QString& text, const QString& detail) override
    {
        m_script.information.append(text);
        m_script.details.append(detail);
    }
    void toast(QWidget*, const QString& text, const QString&, int) override { m_script.toasts.append(text); }

private:
    Script& m_script;
};

// Three adapters that cannot be opened.
class ThreeAdapters final : public CaptureBackend
{
public:
    bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString&) override
    {
        for (const char* name : {"eth0", "eth1", "eth2"})
            devices.append(CaptureDeviceInfo{QString::fromLatin1(name), QString(), false, {}});
        return true;
    }
    std::unique_ptr<CaptureHandle> open(const QString&, const CaptureOpenOptions&, CaptureOpenError& failure,
                                        QString&) override
    {
        failure = CaptureOpenError::Failed;
        return nullptr;
    }
};

// Runs `drive` on the next modal dialog once its event loop runs; the dialog is rejected
// afterwards unless `drive` closed it.
inline void whenDialogOpens(std::function<void(QDialog&)> drive, int triesLeft = 200)
{
    QTimer::singleShot(5, [drive, triesLeft] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (triesLeft > 0)
                whenDialogOpens(drive, triesLeft - 1);
            return;
        }
        drive(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Chooses the entry `text` of the next popup menu once it shows, after recording every
// entry's text (separators as empty texts) in `offered`.
inline void whenMenuOpens(const QString& text, QStringList* offered = nullptr, int triesLeft = 200)
{
    QTimer::singleShot(5, [text, offered, triesLeft] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            if (triesLeft > 0)
                whenMenuOpens(text, offered, triesLeft - 1);
            return;
        }
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (offered)
                offered->append(action->text());
            if (action->text() == text)
                chosen = action;
        }
        menu->close();
        if (chosen)
            chosen->trigger();
    });
}

// Each test runs in its own working folder, where config.ini lives.
class WindowTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldCwd = QDir::currentPath();
        ASSERT_TRUE(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
    }
    void TearDown() override { QDir::setCurrent(m_oldCwd); }

    // A window whose start-up project dialog does not open unless asked for. Without a
    // config.ini, the operator chose the backend's first adapter in an earlier run (unless
    // `firstRun`): the window sends on it.
    std::unique_ptr<MainWindow>
    makeWindow(std::unique_ptr<CaptureBackend> backend = std::make_unique<ThreeAdapters>(),
               bool startupDialog = false, bool firstRun = false)
    {
        QList<CaptureDeviceInfo> devices;
        QString error;
        if (!firstRun && !QFile::exists(configFile()) && backend->findAllDevices(devices, error) &&
            !devices.isEmpty())
            QSettings(configFile(), QSettings::IniFormat)
                .setValue(QStringLiteral("main/adapterName"), devices.first().name);
        auto window = std::make_unique<MainWindow>(nullptr, std::make_unique<ScriptedPrompter>(script),
                                                   std::move(backend));
        if (!startupDialog)
            window->findChild<QTimer*>(QStringLiteral("delayTimer"))->stop();
        return window;
    }
    QString configFile() const { return m_dir.filePath(QStringLiteral("config.ini")); }

    Script script;
    QTemporaryDir m_dir;
    QString m_oldCwd;
};
