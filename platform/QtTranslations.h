#pragma once

#include <QString>

#include <memory>

class QTranslator;

// Qt's own texts (the standard buttons of message boxes, the standard dialogs) in the language
// a program shows, when that is not English (Qt's texts as built): Qt's catalogue
// "qtbase_<locale>.qm" from the folder Qt's translations are installed in, installed into the
// application while this object lives. Without the catalogue Qt's texts stay English and its
// absence is logged, once. GUI thread, while the application object exists.
class QtTranslations
{
public:
    // The locales of the languages the programs show, as Qt names its catalogues.
    static constexpr const char* SimplifiedChinese = "zh_CN";
    static constexpr const char* TraditionalChinese = "zh_TW";

    // `folder` empty: the folder of Qt's own translations.
    explicit QtTranslations(const QString& locale, const QString& folder = QString());
    ~QtTranslations();

    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    bool isInstalled() const { return m_translator != nullptr; }
    // The catalogue asked for: "qtbase_<locale>.qm" in `folder` (empty: Qt's own).
    static QString catalogueFile(const QString& locale, const QString& folder = QString());

private:
    std::unique_ptr<QTranslator> m_translator; // installed while held
};
