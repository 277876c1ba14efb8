#include "DialogMessages.h"

#include <QMessageBox>

MessageHandler defaultMessageHandler()
{
    return [](QWidget* parent, const QString& text) {
        // No caption of its own: the plug-in's name stands as the title.
        QMessageBox::information(parent, QStringLiteral("Ravendo"), text, QMessageBox::Ok);
    };
}
