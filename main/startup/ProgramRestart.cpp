/*
 * Builds the resume options a closing run hands to its next run, and reads them back in the next
 * run. It also computes when a timed reopening is due and waits for it, and replaces the process
 * with a new run of the same executable. restartArguments drops the original command line's own
 * resume options before appending those of resumeOptions, so resumeFrom finds only one set.
 * startAgain marks the inherited descriptors close-on-exec just before execv.
 */
#include "ProgramRestart.h"

#include "AppPaths.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace ProgramRestart {

namespace {

const QString kResume = QStringLiteral("--resume");
// This option is matched by prefix, and the path is everything after the '='.
const QString kResumeProgram = QStringLiteral("--resume-program=");
const QString kResumeUnsaved = QStringLiteral("--resume-unsaved");

bool isResumeOption(const QString& argument)
{
    return argument == kResume || argument == kResumeUnsaved || argument.startsWith(kResumeProgram);
}

} // namespace

QStringList resumeOptions(const Resume& resume)
{
    QStringList options;
    if (resume.fromAutoProgram)
        options << kResume;
    if (!resume.programPath.isEmpty())
        options << kResumeProgram + resume.programPath;
    // Changes come back only with auto.pro, which holds them.
    if (resume.fromAutoProgram && resume.unsaved)
        options << kResumeUnsaved;
    return options;
}

Resume resumeFrom(const QStringList& commandLine)
{
    Resume resume;
    for (const QString& argument : commandLine) {
        // A repeated option overrides the earlier one, so the last --resume-program= wins. An
        // empty value after '=' leaves the path empty, which counts as not set.
        if (argument == kResume)
            resume.fromAutoProgram = true;
        else if (argument == kResumeUnsaved)
            resume.unsaved = true;
        else if (argument.startsWith(kResumeProgram))
            resume.programPath = argument.mid(kResumeProgram.size());
    }
    return resume;
}

std::vector<std::string> restartArguments(const std::vector<std::string>& original, const Resume& resume)
{
    std::vector<std::string> arguments;
    for (std::size_t i = 0; i < original.size(); ++i) {
        // Index 0, the program's name, is always kept. Each other argument is decoded from the
        // local file-name encoding before being compared.
        if (i == 0 || !isResumeOption(QFile::decodeName(original[i].c_str())))
            arguments.push_back(original[i]);
    }
    for (const QString& option : resumeOptions(resume))
        arguments.push_back(QFile::encodeName(option).toStdString());
    return arguments;
}

QDateTime nextTimeOfDay(std::int64_t stored, const QDateTime& now)
{
    const QDateTime storedTime = QDateTime::fromSecsSinceEpoch(stored);
    if (!storedTime.isValid())
        return {};
    const QTime timeOfDay = storedTime.time();
    const QDateTime local = now.toLocalTime();
    QDateTime next(local.date(), timeOfDay);
    // For example, with a stored 08:00 and now at 09:30, today's 08:00 is past, so day 1 gives
    // tomorrow at 08:00. An invalid or past candidate is tried on the following day, for at most
    // two more days.
    for (int day = 1; (!next.isValid() || next <= local) && day <= 2; ++day)
        next = QDateTime(local.date().addDays(day), timeOfDay);
    // If no valid later moment was found within those days, the result is an invalid QDateTime.
    return next.isValid() && next > local ? next : QDateTime();
}

void waitUntil(const QDateTime& when)
{
    timespec until{};
    // Only whole seconds are used, with tv_nsec left at zero.
    until.tv_sec = static_cast<time_t>(when.toSecsSinceEpoch());
    // An absolute wait on the wall clock wakes at that time even when the clock is changed.
    while (::clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

namespace {

// The descriptors this process holds (the X connection, sockets, pipes, files) must not
// live on in the new run.
void closeOnExec()
{
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return;
    const int own = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips entries that are not numbers, such as "." and "..", the three standard
        // descriptors, and the directory's own descriptor, which closedir releases.
        if (end == entry->d_name || *end != '\0' || fd <= STDERR_FILENO || fd == own)
            continue;
        const int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
        if (flags >= 0)
            ::fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(folder);
}

} // namespace

QString startAgain(const std::vector<std::string>& arguments)
{
    const QByteArray executable = QFile::encodeName(GetExecutablePath());
    if (executable.isEmpty() || arguments.empty())
        return QStringLiteral("the program's own file is not known");
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    closeOnExec();
    ::execv(executable.constData(), argv.data());
    // execv returns only when it failed, and errno then holds its reason.
    return QStringLiteral("%1 could not be started again: %2")
        .arg(QString::fromLocal8Bit(executable), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace ProgramRestart
