#pragma once

#include <QString>

class ProfileFile;

#include <memory>

// The language of the main program: setting.ini in the program folder names it, and the
// Language/*.ini file whose [Setting] Language value matches supplies the texts of section
// [String]. Chosen at start-up; the language menu may load another file later, which
// then also becomes the choice for the next start. Loaded on the user-interface thread;
// text() may be called from any thread, also while another file is loaded.
class LanguageCatalog
{
public:
    enum Index
    {
        Chinese = 0,
        English = 1,
        Traditional = 2
    };

    // The catalog that GetLanguageString reads (an empty one until start-up installs one).
    static LanguageCatalog& current();
    // Makes `catalog` the current one; nullptr restores an empty catalog. Caller keeps ownership.
    static void install(LanguageCatalog* catalog);

    // Start-up choice: remembers the folder, writes setting.ini from `localeId` when it does not
    // exist yet, then loads the saved language.
    void selectLanguage(const QString& programFolder, unsigned localeId);
    // Chooses the file of `name` (empty = the name saved in setting.ini, default "English") and
    // saves the wanted name. Returns whether a file was found.
    bool loadLanguage(const QString& name);
    // Writes "Language" = name into setting.ini; false, with the reason, when it could not.
    bool saveLanguageSetting(const QString& name, QString* error = nullptr) const;

    // The text of `key`, "Not found" when it or the file is missing, "\n" pairs made line breaks.
    QString text(const QString& key) const;
    // A dialog text: no line-break replacement, empty when missing.
    QString dialogText(const QString& key) const;

    const QString& programFolder() const { return m_programFolder; }
    const QString& settingFile() const { return m_settingFile; }
    const QString& languageFile() const { return m_languageFile; }
    // When the last load found no language file: why, naming the files of the folder that
    // could not be read or name no language, or the language none of them holds. Empty when
    // it found one or the folder holds no language file at all.
    const QString& problems() const { return m_problems; }
    // When the last load that read setting.ini could not read it: why, naming the file. The
    // language is then English, and the file is left as it is.
    const QString& settingProblem() const { return m_settingProblem; }
    int languageIndex() const { return m_languageIndex; }

    // The language a desktop locale id gives on a first start: 0x0804 Chinese, 0x0404 and
    // 0x0C04 Traditional, anything else English.
    static QString languageForLocaleId(unsigned localeId);
    // The locale id of the desktop's locale (0x0804, 0x0404, 0x0C04, 0x1404 for the Chinese
    // regions, 0x0409 otherwise).
    static unsigned systemLocaleId();

private:
    QString readString(const QString& key, const QString& fallback) const;

    QString m_programFolder;
    QString m_settingFile;
    QString m_languageFile;
    QString m_problems;
    QString m_settingProblem;
    int m_languageIndex = Chinese;
    // The chosen file's contents, read whole; replaced as one (atomic shared pointer access),
    // so a reader keeps the file it started with.
    std::shared_ptr<const ProfileFile> m_texts;
};

// Free helpers that the whole program calls.
QString GetLanguageString(const QString& key);
