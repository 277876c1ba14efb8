/*
 * Writes an empty page document sized for the LED screen into the page folder, then starts the
 * word processor on it as a template through the injected starter. The operator is told through
 * the prompter when either step fails.
 */
#include "CWordOperator.h"

#include "AtomicFile.h"
#include "DesktopLog.h"
#include "LanguageCatalog.h"
#include "OdtPageDocument.h"
#include "Prompter.h"

#include <QDir>

#include <utility>

namespace {

constexpr double kMarginPt = 1.0;
const QString kNoWordProcessor = QStringLiteral("Please Install Word!");

} // namespace

CWordOperator::CWordOperator(Prompter& prompter, OfficeSuite::Start start, QString pageFolder)
    : m_prompter(prompter), m_start(std::move(start)), m_pageFolder(std::move(pageFolder))
{
}

// The folder is taken without a trailing '/': "/data/pages" gives "/data/pages/LedScreenPage.odt".
QString CWordOperator::pagePath() const
{
    return m_pageFolder + QStringLiteral("/LedScreenPage.odt");
}

void CWordOperator::NewDocument(float width, float height)
{
    // The program is looked up first, so no page file is written when nothing could open it.
    const std::optional<OfficeSuite::Launch> launch = OfficeSuite::find(OfficeSuite::Program::WordProcessor);
    if (!launch) {
        m_prompter.message(kNoWordProcessor, QString(), MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    QString error;
    QDir().mkpath(m_pageFolder);
    // The float sizes widen to double, and the margin is always kMarginPt. The same error string
    // later carries the starter's reason.
    if (!writeFileAtomically(pagePath(), OdtPageDocument::bytes(width, height, kMarginPt), &error)) {
        m_prompter.message(GetLanguageString(QStringLiteral("IS_OFFICE_PAGEFAILED")) + QLatin1Char('\n') +
                               error,
                           QString(), MessageButtons::Ok, MessageIcon::Error);
        return;
    }
    // "-n" opens the page file as a template: a new, untitled document with its page set-up.
    if (!m_start(launch->program, launch->arguments + QStringList{QStringLiteral("-n"), pagePath()},
                 &error)) {
        qCWarning(lcDesktop) << "cannot start" << launch->program << ":" << error;
        m_prompter.message(kNoWordProcessor, QString(), MessageButtons::Ok, MessageIcon::Warning);
    }
}
