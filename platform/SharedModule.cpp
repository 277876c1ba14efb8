/*
 * Loads a shared library only by absolute path, after RegularFile and ElfLibraryCheck have
 * accepted the file, and keeps the dlopen handle in a SharedModule that closes it when destroyed.
 * loadFromProgramDirectory accepts only a bare file name and hands the joined path to load.
 * resolve looks exports up in that handle and records each name that fails, warning about it only
 * the first time.
 */
#include "SharedModule.h"

#include "ElfLibraryCheck.h"
#include "PlatformLog.h"
#include "ProgramDirectory.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <dlfcn.h>

SharedModule::SharedModule(void* handle, QString path) : m_handle(handle), m_path(std::move(path)) {}

SharedModule::~SharedModule()
{
    // The handle is never null when load builds the object, so this only guards against closing
    // nothing.
    if (m_handle)
        ::dlclose(m_handle);
}

std::unique_ptr<SharedModule> SharedModule::load(const QString& absolutePath, QString* error,
                                                 Lifetime lifetime)
{
    if (!QFileInfo(absolutePath).isAbsolute()) {
        if (error)
            *error = QStringLiteral("library path \"%1\" is not absolute").arg(absolutePath);
        return nullptr;
    }
    // The loader's own open would block on a FIFO in the library's place, and it maps a file
    // cut short without a word, faulting on the first page past its end.
    QFile file;
    const RegularFile::Result opened = RegularFile::open(absolutePath, MaxFileBytes, file);
    if (!opened.ok()) {
        if (error)
            *error = opened.error;
        return nullptr;
    }
    const QString problem = ElfLibraryCheck::problem(file);
    // The check reads through the opened QFile, while dlopen below opens the file again by path,
    // so the QFile is closed first.
    file.close();
    if (!problem.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 %2").arg(absolutePath, problem);
        return nullptr;
    }
    // A path with a slash is never looked up on the library search path.
    const int keep = lifetime == Lifetime::Process ? RTLD_NODELETE : 0;
    // RTLD_NOW binds every symbol at load, so an unresolvable dependency fails here rather than on
    // a first call. RTLD_LOCAL keeps this library's symbols out of later lookups.
    void* handle = ::dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL | keep);
    if (!handle) {
        if (error)
            *error = QString::fromLocal8Bit(::dlerror());
        return nullptr;
    }
    return std::unique_ptr<SharedModule>(new SharedModule(handle, absolutePath));
}

std::unique_ptr<SharedModule> SharedModule::loadFromProgramDirectory(const QString& fileName, QString* error)
{
    // Rejecting slashes and ".." keeps the joined path a file directly inside the program
    // directory.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..")) {
        if (error)
            *error = QStringLiteral("\"%1\" is not a bare library file name").arg(fileName);
        return nullptr;
    }
    return load(programDirectory() + QLatin1Char('/') + fileName, error);
}

void* SharedModule::resolve(const char* name)
{
    void* address = ::dlsym(m_handle, name);
    if (!address) {
        const QString missing = QString::fromLatin1(name);
        // A name asked for again still goes through dlsym, but it is warned about and listed only
        // once.
        if (!m_missing.contains(missing)) {
            m_missing << missing;
            qCWarning(lcModules).noquote() << m_path << "has no export" << missing;
        }
    }
    return address;
}

QStringList SharedModule::missingExports() const
{
    return m_missing;
}
