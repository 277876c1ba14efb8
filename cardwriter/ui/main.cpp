// Sorbeck: writes lamp programs and their schedule onto a storage card.
#include "CloseOnSignal.h"
#include "CloseSignal.h"
#include "DmxSettings.h"
#include "OptionFileNotice.h"
#include "OptionStore.h"
#include "Prompter.h"
#include "QtPrompter.h"
#include "QtTranslations.h"
#include "QuickListDialog.h"
#include "RasterPainting.h"
#include "SchedulePassword.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Before any thread starts (the write run's among them), so that every thread leaves the
    // two signals to the signalfd: a close then ends a card write cleanly instead of at once.
    CloseSignal::blockInThisProcess();
    RasterPainting::prepare();
    QApplication app(argc, argv);
    RasterPainting::settle();
    QApplication::setApplicationName(QStringLiteral("Sorbeck"));
    // The tool's texts are Chinese: so are Qt's own (its boxes' buttons, its dialogs).
    const QtTranslations qtTexts(QString::fromLatin1(QtTranslations::SimplifiedChinese));
    CloseOnSignal close;
    CloseSignal closeSignal;
    QObject::connect(&closeSignal, &CloseSignal::requested, &close, &CloseOnSignal::request);
    QtPrompter prompter;
    Prompter::install(&prompter);
    // The DMX values live as long as the program and start from their defaults each time.
    DmxSettings dmx;
    const QString notice = optionFileNotice(OptionStore::instance());
    if (!notice.isEmpty())
        prompter.message(notice, QStringLiteral("Sorbeck"), MessageButtons::Ok, MessageIcon::Warning);
    if (close.isRequested())
        return CloseOnSignal::exitStatus(close.outcome());
    const SchedulePassword password(OptionStore::instance());
    QuickListDialog dialog(dmx, password);
    dialog.exec();
    Prompter::install(nullptr);
    return CloseOnSignal::exitStatus(close.outcome());
}
