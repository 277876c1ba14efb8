/*
 * Qt's messages pass through one static handler that keeps the text of those whose category name
 * equals the constructor's. The category and the lines live in function statics, so a second live
 * capture would overwrite the category and share the lines.
 */
#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>

// The messages of one logging category while alive. One at a time.
class LogCapture
{
public:
    explicit LogCapture(const char* category)
    {
        captured() = category;
        m_previous = qInstallMessageHandler(&LogCapture::record);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        lines().clear();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static QStringList& lines()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static QByteArray& captured()
    {
        static QByteArray category;
        return category;
    }
    static void record(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        // Messages with no category or another one are dropped, not handed on to the previous
        // handler.
        if (context.category && captured() == context.category)
            lines().push_back(text);
    }
    QtMessageHandler m_previous = nullptr;
};
