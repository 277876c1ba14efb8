#include "LanguageCatalog.h"

#include "ModelLog.h"
#include "ProfileFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QtDebug>

#include <atomic>

namespace {

const QString kNotFoundText = QStringLiteral("Not found");
constexpr int kTextLimit = 999; // texts are read into a 1000-character buffer

// The catalog is owned by the caller; the release store paired with the acquire load makes a
// catalog's state, set before install, visible to threads reaching it through current.
std::atomic<LanguageCatalog*> g_installed{nullptr};

} // namespace

LanguageCatalog& LanguageCatalog::current()
{
    // With no texts loaded, this catalog's text() gives "Not found" for every key.
    static LanguageCatalog empty;
    LanguageCatalog* installed = g_installed.load(std::memory_order_acquire);
    return installed ? *installed : empty;
}

void LanguageCatalog::install(LanguageCatalog* catalog)
{
    g_installed.store(catalog, std::memory_order_release);
}

void LanguageCatalog::selectLanguage(const QString& programFolder, unsigned localeId)
{
    m_programFolder = programFolder;
    m_settingFile = programFolder + QStringLiteral("setting.ini");
    // Only a first start seeds the setting from the locale; an existing setting.ini keeps its
    // saved choice.
    if (!QFileInfo::exists(m_settingFile))
        saveLanguageSetting(languageForLocaleId(localeId));
    loadLanguage(QString());
}

bool LanguageCatalog::loadLanguage(const QString& name)
{
    QStringList problems;
    QString wanted = name;
    if (wanted.isEmpty()) {
        QString error;
        const ProfileFile setting = ProfileFile::load(m_settingFile, &error);
        // Cleared by a successful read, so it only ever describes this load.
        m_settingProblem = error;
        if (!error.isEmpty())
            qCWarning(lcLanguage).noquote() << "language:" << error;
        wanted =
            setting.value(QStringLiteral("Setting"), QStringLiteral("Language"), QStringLiteral("English"))
                .left(kTextLimit);
    }

    bool found = false;
    // The folder's own order, as the operator's file system gives it. FIFOs, sockets and
    // devices are listed too, so that one in a language file's place is told, not passed over.
    const QDir folder(m_programFolder + QStringLiteral("Language"), QStringLiteral("*.ini"), QDir::NoSort,
                      QDir::Files | QDir::Hidden | QDir::System);
    const QFileInfoList files = folder.entryInfoList();
    for (const QFileInfo& file : files) {
        QString error;
        ProfileFile profile = ProfileFile::load(file.filePath(), &error);
        const QString language = profile.value(QStringLiteral("Setting"), QStringLiteral("Language"));
        // Problems are logged for every file examined, even when a later file matches; they reach
        // m_problems only when none does.
        if (!error.isEmpty())
            problems << error;
        else if (!file.exists())
            problems << QStringLiteral("%1 leads to no file").arg(file.filePath());
        else if (language.isEmpty())
            problems << QStringLiteral("%1 names no language ([Setting] Language)").arg(file.filePath());
        // The comparison is exact and case-sensitive, and the first match in folder order wins, so
        // a later file naming the same language is never read.
        if (language.isEmpty() || language != wanted)
            continue;
        m_languageFile = file.filePath();
        // Swapped atomically, so a readString running meanwhile keeps the old contents until it
        // drops its pointer.
        std::atomic_store(&m_texts, std::make_shared<const ProfileFile>(std::move(profile)));
        // A language name other than these three leaves m_languageIndex at its previous value.
        if (language == QLatin1String("Chinese"))
            m_languageIndex = Chinese;
        else if (language == QLatin1String("English"))
            m_languageIndex = English;
        else if (language == QLatin1String("Traditional"))
            m_languageIndex = Traditional;
        found = true;
        break;
    }
    for (const QString& problem : problems)
        qCWarning(lcLanguage).noquote() << "language:" << problem;
    if (!found) {
        qCWarning(lcLanguage).noquote()
            << "language: no file in" << folder.path() << "holds the language" << wanted;
        // Files that are there but none of which can be used are the operator's to hear of.
        if (problems.isEmpty() && !files.isEmpty())
            problems << QStringLiteral("No file in %1 holds the language \"%2\".").arg(folder.path(), wanted);
    }
    // A folder without language files is an installation's choice.
    m_problems = found ? QString() : problems.join(QLatin1Char('\n'));
    // The wanted name is saved even when no file holds it, so the next start asks for it again.
    saveLanguageSetting(wanted);
    return found;
}

bool LanguageCatalog::saveLanguageSetting(const QString& name, QString* error) const
{
    return ProfileFile::write(m_settingFile, QStringLiteral("Setting"), QStringLiteral("Language"), name,
                              error);
}

QString LanguageCatalog::readString(const QString& key, const QString& fallback) const
{
    // The local pointer pins these contents for the whole call, even if loadLanguage replaces them
    // meanwhile.
    const std::shared_ptr<const ProfileFile> texts = std::atomic_load(&m_texts);
    if (!texts)
        return fallback;
    return texts->value(QStringLiteral("String"), key, fallback).left(kTextLimit);
}

QString LanguageCatalog::text(const QString& key) const
{
    QString value = readString(key, kNotFoundText);
    // Each two-character backslash-n pair becomes a real line break; other backslash sequences
    // stay as they are.
    value.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return value;
}

QString LanguageCatalog::dialogText(const QString& key) const
{
    return readString(key, QString());
}

QString LanguageCatalog::languageForLocaleId(unsigned localeId)
{
    switch (localeId) {
    case 0x0804:
        return QStringLiteral("Chinese");
    case 0x0404:
    case 0x0C04:
        return QStringLiteral("Traditional");
    default:
        return QStringLiteral("English");
    }
}

unsigned LanguageCatalog::systemLocaleId()
{
    const QLocale locale = QLocale::system();
    // A non-Chinese locale gives 0x0409, which languageForLocaleId maps to English.
    if (locale.language() != QLocale::Chinese)
        return 0x0409;
    switch (locale.country()) {
    case QLocale::Taiwan:
        return 0x0404;
    case QLocale::HongKong:
        return 0x0C04;
    case QLocale::Macau:
        // 0x1404 is not among the ids languageForLocaleId lists, so a Macau desktop starts in
        // English.
        return 0x1404;
    default:
        return 0x0804;
    }
}

QString GetLanguageString(const QString& key)
{
    // Goes through current(), so it reads whichever catalog was installed last.
    return LanguageCatalog::current().text(key);
}
