/*
 * Builds the start-up message from the store's load error, saying whether the unreadable file was
 * kept aside under another name or left in place; with no load error it is empty.
 */
#include "OptionFileNotice.h"

#include "OptionStore.h"

QString optionFileNotice(const OptionStore& store)
{
    if (store.loadError().isEmpty())
        return QString();
    const QString fate =
        !store.keptAside().isEmpty()
            ? QStringLiteral("It was kept as %1; the options start from their defaults.")
                  .arg(store.keptAside())
            : QStringLiteral("It is left as it is; the options start from their defaults and "
                             "none is saved until it is repaired or removed.");
    return QStringLiteral("The option file could not be read: %1.\n%2").arg(store.loadError(), fate);
}
