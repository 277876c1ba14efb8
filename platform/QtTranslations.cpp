/*
 * Loads Qt's qtbase catalogue for one locale and installs it into the application for as long as
 * this object lives. On any failure it logs a warning and keeps no translator, so isInstalled() is
 * false and the destructor removes nothing.
 */
#include "QtTranslations.h"

#include "PlatformLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

QtTranslations::QtTranslations(const QString& locale, const QString& folder)
{
    // Locale "zh_CN" with folder "/x" gives "/x/qtbase_zh_CN.qm".
    const QString file = catalogueFile(locale, folder);
    auto translator = std::make_unique<QTranslator>();
    // Loaded by its exact name: QTranslator's fallbacks (qtbase_zh, qtbase) would pass another
    // language, or none, for the one asked for.
    if (!QFileInfo(file).isFile() || !translator->load(file) || translator->isEmpty()) {
        qCWarning(lcTranslations).noquote()
            << "Qt's own texts stay English:" << file << "cannot be read or holds no texts"
            << "(Qt's translations, qttranslations5-l10n, not installed?)";
        return;
    }
    // The object takes ownership only after a successful install; on any earlier return the
    // translator is destroyed with the unique_ptr.
    if (!QCoreApplication::installTranslator(translator.get())) {
        QCoreApplication::removeTranslator(translator.get()); // it may be listed all the same
        qCWarning(lcTranslations).noquote() << "Qt's own texts stay English: no application takes" << file;
        return;
    }
    qCDebug(lcTranslations).noquote() << "Qt's own texts from" << file;
    m_translator = std::move(translator);
}

QtTranslations::~QtTranslations()
{
    // Removed before the unique_ptr deletes it, so the application never keeps a pointer to a
    // destroyed translator.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString QtTranslations::catalogueFile(const QString& locale, const QString& folder)
{
    // An empty folder falls back to the path where Qt's translations are installed.
    const QString in = folder.isEmpty() ? QLibraryInfo::location(QLibraryInfo::TranslationsPath) : folder;
    return in + QStringLiteral("/qtbase_") + locale + QStringLiteral(".qm");
}
