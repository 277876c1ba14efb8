/*
 * Builds a private folder for a child run of a program, starts the child with an environment
 * assembled from a chainable Setup, collects its merged output and judges how it ended. A test
 * fills a Setup and calls prepare() once, which makes the folder and copies the program into bin/,
 * then calls start(). While the child runs, waitFor() or waitForOutput() poll its output, and
 * finish(), terminate() or kill() end it. All of these steps share m_root, m_setup and m_output,
 * and the destructor kills a child that still runs.
 */
#include "ChildRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>

// Collects every fault found rather than stopping at the first, joined by "; ": exit status 1 with
// a leak report gives two phrases. An empty result means none was found.
QString childRunProblems(QProcess::ExitStatus status, int exitCode, const QByteArray& output)
{
    QStringList problems;
    // A crash makes the exit code meaningless, so a crash is reported instead of any code and
    // never together with one.
    if (status != QProcess::NormalExit)
        problems << QStringLiteral("the program crashed");
    else if (exitCode != 0)
        problems << QStringLiteral("the program exited with status %1").arg(exitCode);
    // The sanitizers' own headings; their exit codes alone can be changed by options.
    static const char* const reports[] = {
        "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
        "ERROR: ThreadSanitizer",  "runtime error:",       "ERROR: UndefinedBehaviorSanitizer",
    };
    // Each heading is searched for anywhere in the whole output, so a report counts even when the
    // exit code is 0.
    for (const char* report : reports) {
        if (output.contains(report))
            problems << QStringLiteral("its output holds \"%1\"").arg(QLatin1String(report));
    }
    return problems.join(QStringLiteral("; "));
}

bool copyProgramFolder(const QString& target)
{
    const QDir source(QStringLiteral(LED_PROGRAM_DIR));
    // Only files are listed, recursively; folders are made on demand for each copy, so empty
    // subfolders of the source are not reproduced.
    QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString copy = target + QLatin1Char('/') + source.relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).path());
        // QFile::copy does not overwrite, so a target that already holds one of these files makes
        // the copy stop there, keeping the files copied before it.
        if (!QFile::copy(file, copy))
            return false;
    }
    // Only the top-level auto.pro is dropped, and the result is ignored because the source may
    // have none.
    QFile::remove(target + QStringLiteral("/auto.pro"));
    return true;
}

ChildRun::Setup& ChildRun::Setup::inFolder(const QString& folder)
{
    root = folder;
    return *this;
}

ChildRun::Setup& ChildRun::Setup::mainProgramOnly()
{
    mainOnly = true;
    return *this;
}

ChildRun::Setup& ChildRun::Setup::withFolders(const QStringList& names)
{
    folders << names;
    return *this;
}

ChildRun::Setup& ChildRun::Setup::workingIn(const QString& folder)
{
    workingFolder = folder;
    return *this;
}

ChildRun::Setup& ChildRun::Setup::onDisplay(const QByteArray& name)
{
    display = name;
    return *this;
}

ChildRun::Setup& ChildRun::Setup::tracing(bool aside)
{
    // Any call turns tracing on; `aside` only chooses where the trace goes (see tracePath()).
    trace = true;
    traceAside = aside;
    return *this;
}

ChildRun::Setup& ChildRun::Setup::playing(int frames)
{
    playFrames = frames;
    return *this;
}

ChildRun::Setup& ChildRun::Setup::logging(const QString& rules)
{
    logRules = rules;
    return *this;
}

ChildRun::Setup& ChildRun::Setup::with(const QString& name, const QString& value)
{
    // For one name the later call wins: with("A","1").without("A") leaves A unset, while
    // without("A").with("A","1") sets it to 1.
    removed.removeAll(name);
    // Pairs are appended, not replaced; environment() inserts them in order, so for a name set
    // twice the last value is what the child sees.
    variables.append({name, value});
    return *this;
}

ChildRun::Setup& ChildRun::Setup::without(const QString& name)
{
    variables.erase(std::remove_if(variables.begin(), variables.end(),
                                   [&name](const QPair<QString, QString>& v) { return v.first == name; }),
                    variables.end());
    removed.append(name);
    return *this;
}

ChildRun::ChildRun() = default;

ChildRun::ChildRun(Setup setup) : m_setup(std::move(setup)) {}

ChildRun::~ChildRun()
{
    // The child is killed in the body, so it is gone before any member is destroyed, the temporary
    // folders included.
    kill();
}

::testing::AssertionResult ChildRun::prepare()
{
    // An empty root means a temporary folder owned by this object and removed with it; a named
    // root is used as it is and left behind.
    if (m_setup.root.isEmpty()) {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid())
            return ::testing::AssertionFailure() << "no temporary folder for the run";
        m_root = m_dir->path();
    } else {
        m_root = m_setup.root;
    }
    if (m_setup.traceAside) {
        // Made here so that tracePath() already points into it when start() builds the
        // environment.
        m_traceDir = std::make_unique<QTemporaryDir>();
        if (!m_traceDir->isValid())
            return ::testing::AssertionFailure() << "no temporary folder for the trace";
    }
    // The copy comes before the folders below are made, and a failed copy returns its own message
    // unchanged.
    const ::testing::AssertionResult copied = copyProgram();
    if (!copied)
        return copied;
    // run/ is always made and captures/ only for a playing run; mkpath also makes the parents of
    // nested names such as config/x.
    QStringList folders = m_setup.folders;
    folders << QStringLiteral("run");
    if (m_setup.playFrames >= 0)
        folders << QStringLiteral("captures");
    if (!m_setup.workingFolder.isEmpty())
        folders << m_setup.workingFolder;
    for (const QString& name : folders) {
        if (!QDir().mkpath(path(name)))
            return ::testing::AssertionFailure() << "cannot make " << path(name).toStdString();
    }
    // The runtime folder is the user's alone, as the single-instance socket requires.
    if (!QFile::setPermissions(path(QStringLiteral("run")),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return ::testing::AssertionFailure() << "cannot restrict the runtime folder";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChildRun::copyProgram() const
{
    // The full copy goes through copyProgramFolder(). The short one copies a fixed list plus each
    // top-level file of Language/, so deeper subfolders of Language/ are left out.
    if (!m_setup.mainOnly) {
        if (!copyProgramFolder(path(QStringLiteral("bin"))))
            return ::testing::AssertionFailure() << "the program folder could not be copied";
        return ::testing::AssertionSuccess();
    }
    const QDir source(QStringLiteral(LED_PROGRAM_DIR));
    QStringList files{QStringLiteral("corvane"), QStringLiteral("libHextrane.so"),
                      QStringLiteral("setting.ini")};
    for (const QString& name : QDir(source.filePath(QStringLiteral("Language"))).entryList(QDir::Files))
        files << QStringLiteral("Language/") + name;
    for (const QString& name : files) {
        // folder() ends with a slash, so a name such as Language/x lands in bin/Language/x.
        const QString copy = folder() + name;
        QDir().mkpath(QFileInfo(copy).path());
        // Each copy is given its source's permissions, so the copies carry the same mode bits,
        // execute bits included.
        if (!QFile::copy(source.filePath(name), copy) ||
            !QFile::setPermissions(copy, QFile(source.filePath(name)).permissions()))
            return ::testing::AssertionFailure() << name.toStdString() << " could not be copied";
    }
    return ::testing::AssertionSuccess();
}

QString ChildRun::tracePath() const
{
    // Without an aside folder, the trace is the file "trace" in the run's own folder.
    return m_traceDir ? m_traceDir->filePath(QStringLiteral("trace")) : path(QStringLiteral("trace"));
}

QProcessEnvironment ChildRun::environment() const
{
    // The environment is built afresh on each start from the test process's own, so a Setup
    // changed between starts takes effect.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An empty display means offscreen; any name selects the X platform and that display.
    if (m_setup.display.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_setup.display));
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    if (m_setup.trace)
        environment.insert(QStringLiteral("HEXTRANE_TRACE"), tracePath());
    if (m_setup.playFrames >= 0) {
        environment.insert(QStringLiteral("CORVANE_PLAY_CAPTURE"), path(QStringLiteral("captures")));
        environment.insert(QStringLiteral("CORVANE_PLAY_FRAMES"), QString::number(m_setup.playFrames));
    }
    if (!m_setup.logRules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), m_setup.logRules);
    // Removals and then the test's own variables come last, so they override everything set above.
    // For example, without("QT_QPA_PLATFORM") drops the platform chosen here.
    for (const QString& name : m_setup.removed)
        environment.remove(name);
    for (const auto& variable : m_setup.variables)
        environment.insert(variable.first, variable.second);
    return environment;
}

::testing::AssertionResult ChildRun::start(const QString& program, const QStringList& arguments)
{
    // Output of an earlier run is dropped, so output() covers only the current child.
    m_output.clear();
    // captures/ is made again here because playing() may have been set after prepare().
    if (m_setup.playFrames >= 0)
        QDir().mkpath(path(QStringLiteral("captures")));
    m_process.setProcessEnvironment(environment());
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // An empty working folder makes the child inherit the test's current folder.
    m_process.setWorkingDirectory(m_setup.workingFolder.isEmpty() ? QString() : path(m_setup.workingFolder));
    m_process.start(folder() + program, arguments);
    // The wait lasts up to 30 seconds, and a failure names only the program, not the process
    // error.
    if (!m_process.waitForStarted(30000))
        return ::testing::AssertionFailure() << program.toStdString() << " did not start";
    return ::testing::AssertionSuccess();
}

bool ChildRun::waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline)
{
    // What `done` said last is the answer: asked once more, a condition on a window that comes
    // and goes could say otherwise.
    const auto end = std::chrono::steady_clock::now() + deadline;
    // done is asked once before any waiting, so a condition already true returns at once, even if
    // the child has ended.
    bool held = done();
    while (!held && std::chrono::steady_clock::now() < end) {
        // Each round waits at most 100 ms for output, so done is asked again about ten times a
        // second even when the child is silent.
        m_process.waitForReadyRead(100);
        m_output += m_process.readAll();
        held = done();
        // The state is checked after the last read and check, so output printed just before the
        // child ended is still seen by done.
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    return held;
}

::testing::AssertionResult ChildRun::finish(std::chrono::milliseconds deadline)
{
    const bool ended = m_process.waitForFinished(static_cast<int>(deadline.count()));
    // Output is read whether or not the child ended, so a failure message shows everything printed
    // so far.
    m_output += m_process.readAll();
    if (!ended)
        return ::testing::AssertionFailure() << "the run did not end\n" << m_output.toStdString();
    // The judgement covers the whole collected output, including what waitFor() read earlier.
    const QString problems = childRunProblems(m_process, m_output);
    if (!problems.isEmpty())
        return ::testing::AssertionFailure() << problems.toStdString() << "\n" << m_output.toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ChildRun::terminate(std::chrono::milliseconds deadline)
{
    // terminate() only sends SIGTERM and returns; finish() then waits and applies the same checks,
    // so a clean terminate needs exit code 0 and no sanitizer report.
    m_process.terminate();
    return finish(deadline);
}

void ChildRun::kill()
{
    // Nothing is done for a child that is not running, so a call after finish() changes nothing.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waits up to 30 seconds for the killed child and keeps its last output; how it ended is not
    // checked.
    m_process.waitForFinished(30000);
    m_output += m_process.readAll();
}
