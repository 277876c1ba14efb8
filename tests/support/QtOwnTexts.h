#pragma once

// Qt's own texts as a program shows them, and as Qt's catalogues hold them. Needs a widget
// application and the platform layer.

#include "QtTranslations.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTranslator>

namespace QtOwnTexts {

// What Qt's catalogue of `locale` says Qt's "&Yes" reads, read by a translator of the test's
// own (never installed); empty when the catalogue or the text is not there.
inline QString yesInCatalogue(const QString& locale)
{
    QTranslator catalogue;
    if (!catalogue.load(QtTranslations::catalogueFile(locale)))
        return QString();
    return catalogue.translate("QPlatformTheme", "&Yes");
}

// The Yes button of a question box, as the application shows it now.
inline QString yesButton()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
    return box.button(QMessageBox::Yes)->text();
}

} // namespace QtOwnTexts
