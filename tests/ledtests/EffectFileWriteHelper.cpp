// Saves a small effect file at the path given, for the tests that make a file call fail:
// exit 0 when the save succeeded, 20 with the reason on stderr when it was reported failed.
#include "EffectFileWriter.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    EFFECTPARAM effect;
    effect.nEffectKind = 5001;
    effect.nStep = 3;
    effect.vecKeyColors = {0x0000FF, 0x00FF00};
    QString error;
    if (!EffectFileWriter::write(QString::fromLocal8Bit(argv[1]), effect, 20, 5, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 20;
    }
    return 0;
}
