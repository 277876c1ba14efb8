/*
 * Holds the process-wide Prompter in an atomic pointer and falls back to a built-in one that logs
 * each message and answers every prompt as dismissed. instance reads the pointer on each call, so
 * an install takes effect for the calls that follow it. filterFromPairs turns
 * "description|patterns" pairs ended by "||" into Qt's ";;"-joined filter form.
 */
#include "Prompter.h"

#include "PlatformLog.h"

#include <QRegularExpression>
#include <QtDebug>

#include <atomic>

namespace {

// Answers every prompt as cancelled, so code without a user interface never blocks.
class DismissingPrompter final : public Prompter
{
public:
    MessageAnswer message(const QString& text, const QString& caption, MessageButtons buttons,
                          MessageIcon) override
    {
        qCWarning(lcPrompts).noquote()
            << "no prompter installed; message dismissed:" << caption << "-" << text;
        // The answer follows dismissAnswer; every chooser below gives nullopt, as a cancelled
        // dialog would.
        return dismissAnswer(buttons);
    }
    std::optional<QString> openFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QStringList> openFiles(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
    std::optional<FontChoice> chooseFont(const FontChoice&) override { return std::nullopt; }
    std::optional<QString> askText(const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
};

std::atomic<Prompter*> g_installedPrompter{nullptr};

} // namespace

Prompter& Prompter::instance()
{
    // Built on the first call even when a prompter is installed, and kept until the process ends.
    static DismissingPrompter dismissing;
    Prompter* installed = g_installedPrompter.load();
    return installed ? *installed : dismissing;
}

void Prompter::install(Prompter* prompter)
{
    // Only the pointer is stored: nothing is deleted when it is replaced or removed.
    g_installedPrompter.store(prompter);
}

MessageAnswer Prompter::dismissAnswer(MessageButtons buttons)
{
    // The switch has no default and lists every button set; Ok falls through to the shared return.
    switch (buttons) {
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}

QString Prompter::filterFromPairs(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken two at a time, so a last odd part is ignored, and an empty description ends
    // the list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty())
            break; // the "||" that ends the list
        const auto spaced = [](QString list) {
            // Semicolons become spaces and blanks are collapsed: "*.bmp;*.jpg" becomes "*.bmp
            // *.jpg".
            return list.replace(QLatin1Char(';'), QLatin1Char(' ')).simplified();
        };
        QString patterns = spaced(parts.at(i + 1));
        // "*.*" meant every file, also those without an extension.
        patterns.replace(QRegularExpression(QStringLiteral("(^| )\\*\\.\\*(?= |$)")), QStringLiteral("\\1*"));
        // A description that already shows its patterns ("RGB file(*.rgb)") shows them once.
        QString description = parts.at(i).trimmed();
        const int open = description.lastIndexOf(QLatin1Char('('));
        // The comparison uses the patterns from before the "*.*" rewrite: "RGB file(*.rgb)|*.rgb"
        // gives "RGB file (*.rgb)".
        if (open >= 0 && description.endsWith(QLatin1Char(')')) &&
            spaced(description.mid(open + 1, description.size() - open - 2)) == spaced(parts.at(i + 1)))
            description = description.left(open).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters.join(QStringLiteral(";;"));
}
