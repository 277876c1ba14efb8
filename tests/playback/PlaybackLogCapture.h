#pragma once

#include <QLoggingCategory>
#include <QStringList>

// Messages of the playback log ("quillet.playback") while alive. One at a time.
class PlaybackLogCapture
{
public:
    PlaybackLogCapture() { m_previous = qInstallMessageHandler(&PlaybackLogCapture::record); }
    ~PlaybackLogCapture()
    {
        qInstallMessageHandler(m_previous);
        lines().clear();
    }
    PlaybackLogCapture(const PlaybackLogCapture&) = delete;
    PlaybackLogCapture& operator=(const PlaybackLogCapture&) = delete;

    static QStringList& lines()
    {
        static QStringList recorded;
        return recorded;
    }

private:
    static void record(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        if (context.category && QLatin1String(context.category) == QLatin1String("quillet.playback"))
            lines().push_back(text);
    }
    QtMessageHandler m_previous = nullptr;
};
