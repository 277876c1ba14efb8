#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// A shared library loaded by absolute path (never through the library search
// path) and the exports resolved from it. A missing export resolves to null and is
// reported once, so a caller never calls through it. The library stays loaded
// while the object lives (or for the whole process, when asked so); a library that must
// never be unloaded is simply never destroyed. One object belongs to one thread at a time.
class SharedModule
{
public:
    // No library of the programs comes near this size.
    static constexpr qint64 MaxFileBytes = 256 * 1024 * 1024;

    enum class Lifetime
    {
        WhileObjectLives, // unloaded with the object
        Process,          // never unloaded: what was resolved stays valid after the object
    };

    // Loads the library at `absolutePath`; nothing (and the reason, naming the file, in
    // `error`) when the path is not absolute, is not a regular file of at most MaxFileBytes,
    // is cut short or damaged so that the loader would map bytes it does not hold
    // (ElfLibraryCheck), or the library cannot be loaded.
    static std::unique_ptr<SharedModule> load(const QString& absolutePath, QString* error = nullptr,
                                              Lifetime lifetime = Lifetime::WhileObjectLives);
    // Loads `fileName` (a bare file name) from the program folder.
    static std::unique_ptr<SharedModule> loadFromProgramDirectory(const QString& fileName,
                                                                  QString* error = nullptr);

    ~SharedModule();
    SharedModule(const SharedModule&) = delete;
    SharedModule& operator=(const SharedModule&) = delete;

    QString path() const { return m_path; }

    // The export's address, or null when the library has no such export.
    void* resolve(const char* name);
    template <typename Function> Function resolveFunction(const char* name)
    {
        return reinterpret_cast<Function>(resolve(name));
    }
    // Names that did not resolve, in the order they were asked for.
    QStringList missingExports() const;

private:
    SharedModule(void* handle, QString path);

    void* m_handle = nullptr;
    QString m_path;
    QStringList m_missing;
};
