// Makes one one-key backup of the program folder given, as a process of its own that a test
// may kill at any moment: exits 0 when it was made, or 20 with the reason on standard error.
#include "ConfigBackup.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return 100;
    QString error;
    if (ConfigBackup::backup(args.at(1), &error))
        return 0;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 20;
}
