#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

class QTemporaryDir;

// What was wrong with a run of a program the end-to-end tests started: a crash, an exit
// status other than 0, or a report of the sanitizers (a leak, an address or thread
// error, undefined behaviour) in its output. Empty when the run was clean.
QString childRunProblems(QProcess::ExitStatus status, int exitCode, const QByteArray& output);

// The same for a finished process; `output` is everything it printed.
inline QString childRunProblems(const QProcess& process, const QByteArray& output)
{
    return childRunProblems(process.exitStatus(), process.exitCode(), output);
}

// Copies the program folder (build/bin) with its subfolders into `target`, without auto.pro,
// so that a run starts from an empty program; false when a file could not be copied.
bool copyProgramFolder(const QString& target);

// The log rules under which the main program says what the tests wait for.
inline const QString kCorvaneInfo = QStringLiteral("corvane.*.info=true");

// A test's runs of one of the tree's programs as a child process, in a folder of their own:
// bin/ (a copy of the program folder), run/ (the user-only runtime folder), config/ (the
// option store, XDG_CONFIG_HOME) and the folders the test asks for. The child runs offscreen
// or on an X display, with what the setup adds to the test's environment; its standard
// output and error are read together. One thread; the child is killed (through its own
// handle) if it still runs when the object goes.
class ChildRun
{
public:
    // What differs between the tests' runs. It may be changed between two starts.
    struct Setup
    {
        // The run's folder: `root` (the test's, on a file system of its choice) instead of a
        // temporary folder of the run's own.
        Setup& inFolder(const QString& root);
        // bin/ holds only what the main program needs: itself, the stand-in library, setting.ini
        // and the language files.
        Setup& mainProgramOnly();
        // More folders made under the run's folder.
        Setup& withFolders(const QStringList& folders);
        // The child's working folder, under the run's folder; by default the test's own.
        Setup& workingIn(const QString& folder);
        // The child shows its windows on X display `name` instead of offscreen.
        Setup& onDisplay(const QByteArray& name);
        // The stand-in library traces every call (tracePath()); `aside`: in a temporary folder of
        // its own, for a run's folder that is to be filled.
        Setup& tracing(bool aside = false);
        // The main program's test run: it plays, captures its pictures into captures/ and closes
        // after `frames` of them (0: it plays until it is closed).
        Setup& playing(int frames);
        Setup& logging(const QString& rules);
        // An environment variable set, or one taken away, for the child.
        Setup& with(const QString& name, const QString& value);
        Setup& without(const QString& name);

        QString root;
        bool mainOnly = false;
        QStringList folders;
        QString workingFolder;
        QByteArray display;
        bool trace = false;
        bool traceAside = false;
        int playFrames = -1;
        QString logRules;
        QList<QPair<QString, QString>> variables;
        QStringList removed;
    };

    ChildRun();
    explicit ChildRun(Setup setup);
    ~ChildRun();

    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    // Makes the run's folder: bin/ copied from the program folder, run/ (0700) and the folders
    // the setup names.
    ::testing::AssertionResult prepare();

    Setup& setup() { return m_setup; }
    QString root() const { return m_root; }
    // A file or folder under the run's folder.
    QString path(const QString& relative) const { return m_root + QLatin1Char('/') + relative; }
    // The copy of the program folder, with a trailing slash.
    QString folder() const { return path(QStringLiteral("bin/")); }
    QString tracePath() const;

    // Starts `program` of bin/ with `arguments`; what was read of an earlier run is dropped.
    ::testing::AssertionResult start(const QString& program, const QStringList& arguments = {});
    // Reads the child's output until `done` holds, the child ended or `deadline` passed;
    // whether `done` holds.
    bool waitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds deadline = std::chrono::seconds(120));
    bool waitForOutput(const QByteArray& text, std::chrono::milliseconds deadline = std::chrono::seconds(120))
    {
        return waitFor([this, &text] { return m_output.contains(text); }, deadline);
    }
    // Waits for the child to end by itself; a success when it did, cleanly (childRunProblems).
    ::testing::AssertionResult finish(std::chrono::milliseconds deadline = std::chrono::seconds(120));
    // Ends the child through its close sequence (SIGTERM) and checks the run as finish() does.
    ::testing::AssertionResult terminate(std::chrono::milliseconds deadline = std::chrono::seconds(60));
    // Ends the child at once, whatever it was doing.
    void kill();

    // Everything the child printed since it started, as far as it was read.
    const QByteArray& output() const { return m_output; }
    void clearOutput() { m_output.clear(); }
    QProcess& process() { return m_process; }

private:
    ::testing::AssertionResult copyProgram() const;
    QProcessEnvironment environment() const;

    Setup m_setup;
    std::unique_ptr<QTemporaryDir> m_dir;      // the run's folder, unless the setup names one
    std::unique_ptr<QTemporaryDir> m_traceDir; // the trace's folder when it is kept aside
    QString m_root;
    QProcess m_process;
    QByteArray m_output;
};
