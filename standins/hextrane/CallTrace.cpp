#include "CallTrace.h"

#include "UniqueFd.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

std::string CallTrace::formatLine(const char* function, const std::string& argument, long threadId,
                                  const std::string& result)
{
    std::string line = function;
    line += '\t';
    line += argument.empty() ? "-" : argument;
    line += '\t';
    line += std::to_string(threadId);
    line += '\t';
    line += result.empty() ? "-" : result;
    line += '\n';
    return line;
}

void CallTrace::write(const char* function, const std::string& argument, const std::string& result)
{
    // Read on every call so that a caller can start, stop or move the trace at any time.
    const char* path = std::getenv(kEnvironmentVariable);
    if (path == nullptr || *path == '\0')
        return;

    const std::string line = formatLine(function, argument, static_cast<long>(::syscall(SYS_gettid)), result);

    std::lock_guard<std::mutex> lock(m_mutex);
    const UniqueFd fd(::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.valid())
        return; // tracing is a diagnostic: a trace file that cannot be opened must not disturb the caller
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd.get(), line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
}
