#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// A program started by this process: by absolute path and argument list, or from the
// descriptor of a file held (an Image), never through a shell, and held by its own process
// handle (a pidfd), so waiting on it or ending it can never reach another process that reused
// its number. It gets standard input, output and error and no other descriptor of this
// process (but those an Image passes), however they were opened: nothing of this process
// outlives it in the program. A program is reaped as soon as it ends, whether or not anyone
// waits for it or still holds its object, so an ended program never lingers as a zombie.
// One object belongs to one thread at a time.
class ChildProcess
{
public:
    struct Options
    {
        // Hidden: the program gets no terminal input or output (its standard
        // streams are /dev/null), as a program started without a window.
        bool hidden = false;
        QString workingDirectory; // empty = this process's
    };

    // A program held by descriptors, started from them and looked up by no path (TrustedProgram
    // gives one). The descriptors stay the caller's.
    struct Image
    {
        int executable = -1;     // the file the kernel starts; an O_PATH descriptor will do
        QByteArrayList leading;  // the arguments before the caller's own, the program's name first
        std::vector<int> passed; // what the program gets under the same numbers (each 3 or more):
                                 // the script an interpreter reads as /dev/fd/<n>
    };

    // Starts `program` (an absolute path) with `arguments`. Gives nothing, with the
    // reason in `error`, when the path is not absolute or the program cannot run.
    static std::unique_ptr<ChildProcess> start(const QString& program, const QStringList& arguments,
                                               const Options& options, QString* error = nullptr);
    static std::unique_ptr<ChildProcess> start(const QString& program, const QStringList& arguments = {},
                                               QString* error = nullptr)
    {
        return start(program, arguments, Options{}, error);
    }

    // Starts the file `image` holds with `arguments` after its leading ones. Gives nothing, with
    // the reason in `error`, when it cannot run.
    static std::unique_ptr<ChildProcess> start(const Image& image, const QStringList& arguments,
                                               const Options& options, QString* error = nullptr);

    // Leaves a running program running; it is reaped when it ends.
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits until the program ends or `timeout` passes (a negative timeout has no
    // limit); true when it has ended.
    bool waitForExit(std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));
    bool isRunning();

    // Once ended: its exit status, or 128 + the signal that ended it.
    std::optional<int> exitCode() const;
    // The signal that ended it, 0 when it exited by itself.
    int exitSignal() const;

    // Asks the program to end (SIGTERM) / ends it at once (SIGKILL), through its
    // handle. False when it has already ended.
    bool terminate();
    bool kill();

    // A descriptor that becomes readable when the program ends, for event loops
    // (a socket notifier) that must not block in waitForExit.
    int exitNotifier() const;

    // The program's process number, for matching what the program reports about itself
    // (the windows it opens); never used to signal or wait, which go through the handle.
    qint64 processId() const { return m_pid; }

    // What the object and the process-wide reaper share of one program: its handle
    // and, once reaped, how it ended.
    struct State;

private:
    ChildProcess(std::shared_ptr<State> state, qint64 pid);
    // Holds the started child `pid` by its handle; nothing when that fails, `name` in the error.
    static std::unique_ptr<ChildProcess> adopt(qint64 pid, const QString& name, QString* error);
    bool sendSignal(int signal);
    // Collects the exit status when the program has ended; never blocks.
    bool reap();

    std::shared_ptr<State> m_state;
    qint64 m_pid = 0;
};
