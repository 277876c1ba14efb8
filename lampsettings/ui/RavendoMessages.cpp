/*
 * Shows a warning box with an OK button, titled "Ravendo".
 */
#include "RavendoMessages.h"

#include "Prompter.h"

void showRavendoMessage(Prompter& prompter, const QString& text)
{
    prompter.message(text, QStringLiteral("Ravendo"), MessageButtons::Ok, MessageIcon::Warning);
}
