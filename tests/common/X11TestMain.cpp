// Tests on a private X server: a Qt core application only, so that nothing of Qt holds a
// window system and the code under test finds the display through DISPLAY.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
