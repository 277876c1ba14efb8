// The card tool's boxes on a real X server with a window manager (Openbox): what the server shows
// of a box is what the box draws. Skipped without Xvfb; the tests' own main runs the application
// on the private server.
#include "CardLayout.h"
#include "DmxSettings.h"
#include "OptionStore.h"
#include "PrivateDisplayMain.h"
#include "PrivateXServer.h"
#include "QtPrompter.h"
#include "QuickListDialog.h"
#include "RgbProgram.h"
#include "SchedulePassword.h"
#include "ScriptedPrompter.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Whether the card's task table was cleared (the write changes the card from then on).
bool headerWritten(const QString& image)
{
    QFile file(image);
    constexpr int kMarker = 15; // the header's byte that a cleared header holds 0xFF in
    return file.open(QIODevice::ReadOnly) &&
           file.seek(qint64(CardLayout::HeaderSector) * CardLayout::SectorSize + kMarker) &&
           file.read(1) == QByteArray(1, '\xFF');
}

// Makes a prompter the installed one while it lives.
class InstalledPrompter
{
public:
    explicit InstalledPrompter(Prompter& prompter) { Prompter::install(&prompter); }
    ~InstalledPrompter() { Prompter::install(nullptr); }
    InstalledPrompter(const InstalledPrompter&) = delete;
    InstalledPrompter& operator=(const InstalledPrompter&) = delete;
};

} // namespace

// A program cut short while the card is written fails the write with a box: the server shows the
// box as the box draws itself, while the tool waits for the operator.
TEST(CardToolDesktop, TheBoxOfAProgramCutShortDuringAWriteShowsWhatItDraws)
{
    PrivateXServer* server = privateDisplay();
    if (!server)
        GTEST_SKIP() << "no private X server: " << privateDisplayMissing().toStdString();
    QString why;
    ASSERT_TRUE(server->startWindowManager(&why)) << why.toStdString();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Data of many of the writer's chunks, so that the program is cut short while they are written.
    const QString program = TestProgram::oneLamp(1 << 21).save(dir.filePath(QStringLiteral("big.rgb")));
    RgbProgramLayout layout;
    ASSERT_EQ(RgbProgram::readLayout(program, layout), ProgramError::None);
    const auto dataSectors =
        (RgbProgram::dataLength(layout) + CardLayout::SectorSize - 1) / CardLayout::SectorSize;
    const QString image = dir.filePath(QStringLiteral("card.img"));
    ASSERT_TRUE(TestCardImage().create(image, CardLayout::FirstDataSector + dataSectors + 64));

    OptionStore store(dir.filePath(QStringLiteral("options.json")));
    const SchedulePassword password(store);
    DmxSettings dmx;
    QuickListDialog dialog(dmx, password);
    dialog.driveComboBox()->setLister([] { return std::vector<RemovableDevice>(); });
    dialog.show();
    // The files chosen as the file dialogs would choose them; the boxes shown as the tool shows them.
    {
        ScriptedPrompter files([](const QString& what) { ADD_FAILURE() << what.toStdString(); });
        files.answerOpenFiles(QStringList{program});
        files.answerOpenFile(image);
        const InstalledPrompter installed(files);
        dialog.addPrograms();
        dialog.findChild<QPushButton*>(QStringLiteral("imageButton"))->click();
    }
    QtPrompter boxes;
    const InstalledPrompter installed(boxes);

    // Once the box is shown: what the server shows inside it, until that is what the box draws.
    QImage drawn;
    QImage shown;
    bool boxSeen = false;
    QDeadlineTimer patience;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        if (!boxSeen)
            patience.setRemainingTime(30000); // the tool does nothing else meanwhile
        boxSeen = true;
        drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shown = server->grab(QRect(box->mapToGlobal(QPoint(0, 0)), box->size()));
        if (shown == drawn || patience.hasExpired())
            box->done(QMessageBox::Ok);
    });
    look.start();

    bool finished = false;
    QObject::connect(&dialog, &CardToolDialog::writeFinished, [&](bool) { finished = true; });
    dialog.write();
    const QDeadlineTimer deadline(120000);
    while (dialog.isWriting() && !headerWritten(image) && !deadline.hasExpired())
        std::this_thread::yield();
    ASSERT_TRUE(dialog.isWriting()) << "the write ended before the program was cut short";
    ASSERT_TRUE(QFile::resize(program, QFileInfo(program).size() / 3));
    ASSERT_TRUE(runUntil([&] { return finished; }));
    look.stop();
    server->stopWindowManager();

    ASSERT_TRUE(boxSeen) << "no box";
    EXPECT_TRUE(shown == drawn) << "the server does not show what the box draws (a black box?)";
}
