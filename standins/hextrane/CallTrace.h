#pragma once

#include <mutex>
#include <string>

// Appends one line per library call to the file named by the environment variable
// HEXTRANE_TRACE (nothing is written while it is unset or empty). Each line is written
// with one write() to a file opened for appending, so it is on disk when the call returns,
// and whole even when several threads or processes trace at once.
//
// Line format (tab-separated, '\n' at the end):
//   function  argument  thread  result
// argument: decimal, a colour as 0x%08X, or "-" when the function takes none;
// thread: the calling thread's kernel thread id (equal to the process id on the main thread);
// result: what the call returned or did, or "-" when there is nothing to tell.
// Any thread may call.
class CallTrace
{
public:
    static constexpr const char* kEnvironmentVariable = "HEXTRANE_TRACE";

    void write(const char* function, const std::string& argument, const std::string& result);

    // The line that write() appends, without the thread lookup; exposed for its format.
    static std::string formatLine(const char* function, const std::string& argument, long threadId,
                                  const std::string& result);

private:
    std::mutex m_mutex;
};
