#pragma once

#include <QString>

#include <functional>

class QWidget;

// How the plug-in's dialogs tell the user something: a message box with an OK button by
// default; tests install a recorder instead. GUI thread only.
using MessageHandler = std::function<void(QWidget* parent, const QString& text)>;

MessageHandler defaultMessageHandler();
