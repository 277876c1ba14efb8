/*
 * Provides a temporary folder holding a copy of the sending library, which is loaded on first use
 * with dlopen and searched with dlsym, plus helpers that read a text file's lines and return the
 * kernel thread id.
 */
#include "LibraryFolder.h"

#include <QFile>

#include <dlfcn.h>
#include <fstream>
#include <sys/syscall.h>
#include <unistd.h>

QString LibraryFolder::standInPath()
{
    return QStringLiteral(LED_PROGRAM_DIR "/libHextrane.so");
}

LibraryFolder::LibraryFolder(const QString& library)
{
    // The folder is valid only if the temporary directory exists and, when a library is given,
    // copying it in as libHextrane.so succeeds.
    m_valid = m_dir.isValid() && (library.isEmpty() || QFile::copy(library, filePath("libHextrane.so")));
}

LibraryFolder::~LibraryFolder()
{
    if (m_handle != nullptr)
        ::dlclose(m_handle);
}

void LibraryFolder::writeFile(const QString& name, const std::vector<std::uint8_t>& bytes) const
{
    std::ofstream out(filePath(name).toStdString(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void* LibraryFolder::open()
{
    if (m_handle == nullptr)
        m_handle = ::dlopen(filePath("libHextrane.so").toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    return m_handle;
}

void* LibraryFolder::symbol(const char* name)
{
    // Returns nullptr both when the library cannot be loaded and when the name is absent.
    return open() != nullptr ? ::dlsym(m_handle, name) : nullptr;
}

std::vector<std::string> readLines(const QString& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path.toStdString());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

long currentThreadId()
{
    // SYS_gettid gives the kernel's id for the thread, which is not the value pthread_self
    // returns.
    return static_cast<long>(::syscall(SYS_gettid));
}
