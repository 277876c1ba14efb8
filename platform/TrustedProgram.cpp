#include "TrustedProgram.h"

#include "OwnerRule.h"

#include <QDir>
#include <QFile>

#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the kernel reads of a file to find its interpreter.
constexpr int kHeadBytes = 256;
// The kernel starts no more scripts than this in one chain of interpreters.
constexpr int kMaxScripts = 5;

bool spaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

// The first of `text`[from..last] that is not a space or tab; -1 when none.
int nextNonSpace(const QByteArray& text, int from, int last)
{
    for (int i = from; i <= last; ++i)
        if (!spaceOrTab(text.at(i)))
            return i;
    return -1;
}

// The first of `text`[from..last] that ends a name: a space, tab or NUL; -1 when none.
int nextTerminator(const QByteArray& text, int from, int last)
{
    for (int i = from; i <= last; ++i)
        if (spaceOrTab(text.at(i)) || text.at(i) == '\0')
            return i;
    return -1;
}

// `text` from `from` up to `end` or its first NUL.
QByteArray stringAt(const QByteArray& text, int from, int end)
{
    const QByteArray part = text.mid(from, end - from);
    const int nul = part.indexOf('\0');
    return nul < 0 ? part : part.left(nul);
}

// Why the file `path` names must not be started, with it held in `held` when it may: every part
// of the way looked at, no other user may change any of it, a regular file this user may run.
QString checkFile(const QString& path, UniqueFd& held)
{
    OwnerRule::PathCheck check = OwnerRule::checkAlongPath(path);
    if (!check.unreachable.isEmpty())
        return check.unreachable;
    // It runs as the user this process runs as (root included): whoever else could change it, or
    // a folder or link on the way to it, would choose what that user does.
    if (!check.changeable.isEmpty())
        return QStringLiteral("another user may change it: %1").arg(check.changeable);
    if (!S_ISREG(check.info.st_mode))
        return QStringLiteral("it is not a regular file");
    if (::faccessat(check.held.get(), "", X_OK, AT_EMPTY_PATH | AT_EACCESS) != 0)
        return QStringLiteral("it is not executable");
    held = std::move(check.held);
    return QString();
}

// The interpreter the file `held` names in its first line, with the file opened for reading in
// `readable` (above the standard streams, to be handed on); none when it is no script, or one
// that cannot be read (started from a descriptor that the start closes, such a script does not
// start at all).
std::optional<TrustedProgram::Interpreter> interpreterIn(const UniqueFd& held, UniqueFd& readable)
{
    // Opened again through the descriptor, never through its path: the same file.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(held.get());
    readable = UniqueFd(::open(self.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    QByteArray head(kHeadBytes, '\0');
    if (!readable.valid() || ::pread(readable.get(), head.data(), std::size_t(head.size()), 0) < 0)
        return std::nullopt;
    if (readable.get() <= STDERR_FILENO)
        readable = UniqueFd(::fcntl(readable.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (!readable.valid())
        return std::nullopt;
    return TrustedProgram::interpreterOf(head);
}

} // namespace

std::optional<TrustedProgram::Interpreter> TrustedProgram::interpreterOf(const QByteArray& head)
{
    // Read as the kernel reads it: up to the end of the line, or without one in the bytes read,
    // as far as they go when the name ends within them; spaces and tabs around the name and the
    // one argument dropped.
    QByteArray text = head.left(kHeadBytes);
    text.append(QByteArray(kHeadBytes - text.size(), '\0'));
    if (!text.startsWith("#!"))
        return std::nullopt;
    const int last = kHeadBytes - 1;
    const int nul = text.indexOf('\0');
    int end = text.indexOf('\n');
    if (end < 0 || (nul >= 0 && nul < end)) {
        end = nextNonSpace(text, 2, last);
        if (end < 0 || nextTerminator(text, end, last) < 0)
            return std::nullopt;
        end = last;
    }
    while (spaceOrTab(text.at(end - 1)))
        --end;
    const int name = nextNonSpace(text, 2, end);
    if (name < 0 || name == end)
        return std::nullopt;
    const int separator = nextTerminator(text, name, end);
    Interpreter interpreter;
    interpreter.path = stringAt(text, name, separator < 0 ? end : separator);
    if (separator >= 0 && text.at(separator) != '\0') {
        const int argument = nextNonSpace(text, separator, end);
        if (argument >= 0)
            interpreter.argument = stringAt(text, argument, end);
    }
    return interpreter;
}

std::optional<TrustedProgram> TrustedProgram::open(const QString& path, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!QDir::isAbsolutePath(path))
        return refuse(QStringLiteral("it is not an absolute path"));
    TrustedProgram program;
    const QString refusal = checkFile(path, program.m_executable);
    if (!refusal.isEmpty())
        return refuse(refusal);
    program.m_leading = QByteArrayList{QFile::encodeName(path)};
    for (int scripts = 0;; ++scripts) {
        UniqueFd script;
        const std::optional<Interpreter> interpreter = interpreterIn(program.m_executable, script);
        if (!interpreter)
            break;
        if (scripts == kMaxScripts)
            return refuse(
                QStringLiteral("its interpreters lead through more scripts than the system starts"));
        // The kernel looks a relative name up from the working folder, and so does the check.
        const QString name = QFile::decodeName(interpreter->path);
        UniqueFd next;
        const QString reason = checkFile(name, next);
        if (!reason.isEmpty())
            return refuse(QStringLiteral("its interpreter %1 is refused: %2").arg(name, reason));
        // As the kernel starts a script: the interpreter, its argument, the script in place of the
        // name it was started by, then the script's own arguments.
        QByteArrayList leading{interpreter->path};
        if (interpreter->argument)
            leading.push_back(*interpreter->argument);
        leading.push_back("/dev/fd/" + QByteArray::number(script.get()));
        program.m_leading = leading + program.m_leading.mid(1);
        program.m_scripts.push_back(std::move(script));
        program.m_executable = std::move(next);
    }
    return program;
}

ChildProcess::Image TrustedProgram::image() const
{
    ChildProcess::Image image;
    image.executable = m_executable.get();
    image.leading = m_leading;
    for (const UniqueFd& script : m_scripts)
        image.passed.push_back(script.get());
    return image;
}
