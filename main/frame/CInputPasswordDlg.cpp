#include "CInputPasswordDlg.h"

#include "LanguageCatalog.h"
#include "OptionStore.h"
#include "Prompter.h"

#include <QCryptographicHash>

namespace {

// The password that the program always accepted, kept only as its digest.
QString defaultDigest()
{
    return CInputPasswordDlg::digest(QStringLiteral("639"));
}

} // namespace

CInputPasswordDlg::CInputPasswordDlg(Prompter& prompter, const OptionStore& store)
    : m_prompter(prompter), m_store(store)
{
}

QString CInputPasswordDlg::digest(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool CInputPasswordDlg::accepts(const QString& text) const
{
    const QString stored = m_store.readString(key(), valueName()).value_or(defaultDigest());
    return digest(text) == stored.trimmed().toLower();
}

int CInputPasswordDlg::DoModal()
{
    // Translated by its dialog id: the caption from the language file, else its own.
    QString caption = LanguageCatalog::current().dialogText(QStringLiteral("IDD%1_Title").arg(DialogId));
    if (caption.isEmpty())
        caption = QStringLiteral(u"密码输入");
    for (;;) {
        const auto entered = m_prompter.askText(caption, QStringLiteral(u"请输入密码:"), QString(), true);
        if (!entered) {
            m_strPassword.clear();
            return IDCANCEL;
        }
        m_strPassword = *entered;
        if (accepts(m_strPassword))
            return IDOK;
        caption = GetLanguageString(QStringLiteral("IS_PASSWORDERROR"));
    }
}
