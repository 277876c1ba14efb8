/*
 * PlaceholderFrame is a plain window with one status label. Its factory ignores the app, the
 * document and the command line, and the MainFrameWindow calls map onto QWidget showing, a dynamic
 * property and a return to the normal window state.
 */
#include "PlaceholderFrame.h"

#include "TaviscoApp.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderFrame::PlaceholderFrame()
{
    setWindowTitle(QString::fromLatin1(CTaviscoApp::InstanceName));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(GetLanguageString(QStringLiteral("IS_TITLE_STATUS")), this));
    // Sets a fixed starting size in pixels.
    resize(595, 468);
}

void PlaceholderFrame::show()
{
    QWidget::show();
}

void PlaceholderFrame::setInstanceMark(const char* name, int value)
{
    // The mark is a dynamic property, so property(name) later returns value.
    setProperty(name, value);
}

void PlaceholderFrame::restoreNormal()
{
    if (windowFlags() & Qt::WindowStaysOnTopHint)
        setWindowFlag(Qt::WindowStaysOnTopHint, false); // hides the window; shown again below
    // showNormal also brings back a window that was minimized or maximized.
    showNormal();
}

std::unique_ptr<MainFrameWindow> PlaceholderFrameFactory::create(CTaviscoApp& app, CTaviscoDoc& document,
                                                                 const QStringList& commandLine)
{
    Q_UNUSED(app)
    Q_UNUSED(document)
    Q_UNUSED(commandLine)
    return std::make_unique<PlaceholderFrame>();
}
