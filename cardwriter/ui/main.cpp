// Sorbeck: writes lamp programs and their schedule onto a storage card.
#include "DmxSettings.h"
#include "OptionFileNotice.h"
#include "OptionStore.h"
#include "Prompter.h"
#include "QtPrompter.h"
#include "QuickListDialog.h"
#include "RasterPainting.h"
#include "SchedulePassword.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    RasterPainting::prepare();
    QApplication app(argc, argv);
    RasterPainting::settle();
    QApplication::setApplicationName(QStringLiteral("Sorbeck"));
    QtPrompter prompter;
    Prompter::install(&prompter);
    // The DMX values live as long as the program and start from their defaults each time.
    DmxSettings dmx;
    const QString notice = optionFileNotice(OptionStore::instance());
    if (!notice.isEmpty())
        prompter.message(notice, QStringLiteral("Sorbeck"), MessageButtons::Ok, MessageIcon::Warning);
    const SchedulePassword password(OptionStore::instance());
    QuickListDialog dialog(dmx, password);
    dialog.exec();
    Prompter::install(nullptr);
    return 0;
}
