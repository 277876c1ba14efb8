#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (the session ending, a service manager, Ctrl+C) into the
// `requested` signal on the GUI thread, so the program closes through its main window's
// close sequence instead of dying with its program unsaved. One object per process; GUI
// thread only. The handler itself only writes one byte to a pipe.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void requested();

private:
    QSocketNotifier* m_notifier = nullptr; // child
};
