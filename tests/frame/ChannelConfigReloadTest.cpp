// chl.cfg is asked for at every relayed page resize: it is read again only when the file
// changed, so a large layout costs one read, and a damaged one is said once.
#include "AtomicFile.h"
#include "FrameTestSupport.h"

#include <QStringList>

namespace {

QStringList g_frameLog;

void keepFrameLines(QtMsgType, const QMessageLogContext& context, const QString& text)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("corvane.frame"))
        g_frameLog << text;
}

class ChannelConfigReload : public FrameFixture
{
protected:
    int resizePage(std::uint32_t width) { return m_frame->OnRelayedMessage(0x4D2, 0, width << 16 | 100u); }
    std::size_t channels() const { return m_frame->testState().m_vecZones.front().vecChannels.size(); }
};

TEST_F(ChannelConfigReload, TheLayoutIsReadAgainOnlyWhenItsFileChanged)
{
    start();
    m_view.AddPage(0);
    loadChannels(3, 2);
    ASSERT_EQ(channels(), 3u);
    // The zones as the file gave them: what a read would replace.
    m_frame->testState().m_vecZones.front().vecChannels.pop_back();

    ASSERT_EQ(resizePage(200), 0);
    ASSERT_EQ(resizePage(210), 0);
    EXPECT_EQ(channels(), 2u) << "the unchanged file was read again";

    // Replaced by another layout: read at the next resize.
    const QByteArray damaged("\x01\x02\x03", 3);
    const QString path = folder() + QStringLiteral("chl.cfg");
    loadChannels(5, 1);
    ASSERT_EQ(channels(), 5u);
    ASSERT_TRUE(writeFileAtomically(path, damaged));
    g_frameLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepFrameLines);
    for (std::uint32_t width = 220; width < 260; width += 10)
        ASSERT_EQ(resizePage(width), 0);
    qInstallMessageHandler(previous);
    EXPECT_EQ(channels(), 5u) << "a damaged file leaves the zones as they were";
    ASSERT_EQ(g_frameLog.filter(QStringLiteral("chl.cfg")).size(), 1)
        << g_frameLog.join(QLatin1Char('\n')).toStdString();
}

} // namespace
