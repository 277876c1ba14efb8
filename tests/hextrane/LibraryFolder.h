#pragma once

#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

// A temporary program folder for tests: optionally holds a copy of a sending library as
// libHextrane.so, and files such as area.cfg beside it. Each copy loaded from its own
// folder is a separate instance of the library, with its own state.
class LibraryFolder
{
public:
    // The stand-in as built into the program folder.
    static QString standInPath();

    // `library` empty: an empty folder.
    explicit LibraryFolder(const QString& library = standInPath());
    ~LibraryFolder();

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    void writeFile(const QString& name, const std::vector<std::uint8_t>& bytes) const;

    // dlopen of the copy (kept open until the folder goes); nullptr when it fails.
    void* open();
    template <class Function> Function function(const char* name)
    {
        return reinterpret_cast<Function>(symbol(name));
    }

private:
    void* symbol(const char* name);

    QTemporaryDir m_dir;
    bool m_valid = false;
    void* m_handle = nullptr;
};

// Lines of a text file, without their '\n'; empty when the file does not exist.
std::vector<std::string> readLines(const QString& path);
// The kernel thread id of the calling thread, as the library's trace writes it.
long currentThreadId();
