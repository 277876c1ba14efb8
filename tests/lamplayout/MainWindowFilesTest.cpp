// The project, .dot and CSV commands of the main window, driven as the operator drives them.
#include "FakeCapture.h"
#include "Lamp.h"
#include "LayoutExports.h"
#include "LayoutModel.h"
#include "MainWindow.h"
#include "ProjectFile.h"
#include "WindowScript.h"
#include "myScene.h"

#include "PelmarkConfig.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Fixture for driving the window's file commands. Its helpers read the window's layout model
// directly, so a test can compare whole layouts before and after a command without going through
// the canvas.
class MainWindowFilesTest : public WindowTestBase
{
protected:
    // One adapter that opens (onto a wire nobody reads), so no output failure mixes into what
    // the file commands tell.
    std::unique_ptr<MainWindow> makeWindow()
    {
        return WindowTestBase::makeWindow(std::make_unique<FakeBackend>(
            m_wire, QList<CaptureDeviceInfo>{{QStringLiteral("eth0"), QString(), false, {}}}));
    }
    // A fixture member, so it outlives every window a test creates; those windows are locals of
    // the test body and are destroyed first.
    FakeWire m_wire;
    void trigger(MainWindow& window, const char* action)
    {
        // Finds the action by object name and fires it as the menu would, so the command runs with
        // all its prompts going to `script`.
        window.findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }
    // Every file a test writes or reads lives in the fixture's temporary folder, so runs never see
    // each other's files.
    QString file(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        // A missing or unreadable file yields empty bytes, so a comparison of contents fails
        // instead of throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Port 1: two lamps, the second over the first's cell; port 2 empty; port 3 one lamp.
    static void drawLayout(MainWindow& window)
    {
        // Model port indices start at 0: index 0 is port 1 and index 2 is port 3. The repeated
        // point puts the second lamp on the first's cell, which the tests later expect to read as
        // Duplicate.
        window.scene()->model()->addLamp(0, QPointF(20, 30));
        window.scene()->model()->addLamp(0, QPointF(20, 30));
        window.scene()->model()->addLamp(2, QPointF(-40, 70));
    }
    // One port's lamps as two parallel lists. operator== lets EXPECT_TRUE compare whole layouts,
    // since EXPECT_EQ would also need a printer for this type.
    struct Lamps
    {
        QList<QPointF> positions;
        QList<LampStatus> statuses;
        bool operator==(const Lamps& o) const { return positions == o.positions && statuses == o.statuses; }
    };
    // Takes one entry per model port, in order, empty ports included. A changed port count
    // therefore also makes two snapshots unequal.
    static QList<Lamps> lampsOf(const MainWindow& window)
    {
        QList<Lamps> ports;
        const LayoutModel& model = *window.scene()->model();
        for (int p = 0; p < model.portCount(); ++p) {
            Lamps port;
            for (const LayoutLamp& lamp : model.port(p).lamps) {
                port.positions.append(lamp.pos);
                port.statuses.append(lamp.status);
            }
            ports.append(port);
        }
        return ports;
    }
};

} // namespace

// Save writes the .dot file and the project under the name up to the first dot; opening the
// project in another window gives the same ports, lamps, order and statuses.
TEST_F(MainWindowFilesTest, SaveWritesDotAndProjectAndOpenRestoresThem)
{
    auto window = makeWindow();
    drawLayout(*window);
    // The chosen name has two dots. Save cuts it at the first dot, so the files written are
    // plan.dot and plan.dotj, and the chosen name itself is never created.
    script.fileNames = {file("plan.old.dotj")};
    QString sizeShown;
    whenDialogOpens([&](QDialog& d) {
        auto* spin = d.findChild<QSpinBox*>(QStringLiteral("spinBoxSpacing"));
        spin->setValue(1);
        // Read while the dialog is still up, after the spinner change has refreshed the label.
        // Lamps at (20, 30) and (-40, 70) fall in cells (2, 3) and (-4, 7); that gives 7 columns
        // and 5 rows, which is 14 x 10 at spacing 2.
        sizeShown = d.findChild<QLabel*>(QStringLiteral("labelWH"))->text();
        d.accept();
    });
    trigger(*window, "actionactionSaveProject");
    // Cells from (-4, 3) to (2, 7): 7 x 5 cells, spacing 2.
    EXPECT_EQ(sizeShown, QStringLiteral("14X10"));
    EXPECT_EQ(script.information, QStringList{QStringLiteral("保存完成!")});
    EXPECT_FALSE(QFile::exists(file("plan.old.dotj")));
    const QByteArray dot = contents(file("plan.dot"));
    // The expected bytes are rebuilt from the window's own layout, the same lamp type and the same
    // type list. The test therefore checks what Save writes, not how the encoder works.
    const LayoutExports::DotResult expectedDot = LayoutExports::writeDot(
        window->takeLayout(), 2, window->findChild<QComboBox*>("comboBoxLamp")->currentText(),
        window->lampTypes());
    EXPECT_EQ(dot, expectedDot.bytes);
    // The four bytes are a little-endian count: two lamps on port 1 plus one on port 3.
    EXPECT_EQ(dot.left(4), QByteArray("\x03\x00\x00\x00", 4)); // three lamps
    // After a save, the window keeps the folder it wrote to as its default path.
    EXPECT_EQ(window->defaultPath(), m_dir.path());

    // A fresh script, so messages and answers left from the save do not count against the open.
    script = Script();
    auto other = makeWindow();
    script.fileNames = {file("plan.dotj")};
    trigger(*other, "actionactionOpenProject");
    EXPECT_TRUE(script.information.isEmpty()) << script.information.join(',').toStdString();
    // Each file dialog is recorded as "title|filter"; here exactly one was asked.
    EXPECT_EQ(script.asked, QStringList{QStringLiteral("选择工程|dotj(*.dotj)")});
    EXPECT_TRUE(lampsOf(*other) == lampsOf(*window));
    // The second lamp on port 1 still reads Duplicate after the round trip.
    EXPECT_EQ(lampsOf(*other).value(0).statuses,
              (QList<LampStatus>{LampStatus::Normal, LampStatus::Duplicate}));
    // The opened project uses twelve ports per control and yields twelve model ports.
    EXPECT_EQ(other->portsPerControl(), 12);
    EXPECT_EQ(other->scene()->model()->portCount(), 12);
    EXPECT_EQ(other->canvasH(), window->canvasH());
    EXPECT_EQ(other->drawMode(), 0);
}

TEST_F(MainWindowFilesTest, OpeningUsesTheFileControlsAndOlderStatusRules)
{
    // Version 2.1: statuses are the scene's (the second lamp lands on the first); 5 ports of
    // 2 per control make three controls.
    QFile f(file("old.dotj"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A version 2.1 project: 5 ports at 2 per control round up to 3 controls, which the window
    // expands to 6 ports.
    f.write("{\"version\": \"2.1\", \"canvasStartX\": -300, \"canvasStartY\": -200, \"canvasHDots\": 60,"
            " \"canvasVDots\": 40, \"controlType\": 2, \"lampRad\": 10, \"portCount\": 5, \"ports\": ["
            "{}, {}, {}, {}, {\"dotCount\": 2, \"dots\": [{\"x\": 40, \"y\": 20, \"status\": 1},"
            " {\"x\": 40, \"y\": 20, \"status\": 0}]}]}");
    f.close();
    auto window = makeWindow();
    script.fileNames = {file("old.dotj")};
    trigger(*window, "actionactionOpenProject");
    EXPECT_EQ(window->portsPerControl(), 2);
    EXPECT_EQ(window->scene()->model()->portCount(), 6);
    auto* tree = window->findChild<QTreeView*>(QStringLiteral("treeView"));
    // The tree holds one row per control: 6 ports / 2 = 3.
    EXPECT_EQ(static_cast<QStandardItemModel*>(tree->model())->rowCount(), 3);
    EXPECT_EQ(window->canvasH(), 60);
    EXPECT_EQ(window->scene()->model()->canvas().startX, -150); // lampRad 10 halves
    // 1200 x 800 is 60 x 40 dots at 20 scene units each, starting at the file's start corner.
    EXPECT_EQ(window->scene()->sceneRect(), QRectF(-300, -200, 1200, 800));
    const QList<Lamps> ports = lampsOf(*window);
    // The file's point (40, 20) is halved to (20, 10), like startX. Its statuses 1 then 0 are not
    // used: the first lamp on the cell becomes Normal and the second Duplicate.
    EXPECT_EQ(ports.value(4).positions, (QList<QPointF>{QPointF(20, 10), QPointF(20, 10)}));
    EXPECT_EQ(ports.value(4).statuses, (QList<LampStatus>{LampStatus::Normal, LampStatus::Duplicate}));
}

// A file that cannot be used changes nothing and says why.
TEST_F(MainWindowFilesTest, ADamagedProjectLeavesTheLayoutAlone)
{
    auto window = makeWindow();
    drawLayout(*window);
    const QList<Lamps> before = lampsOf(*window);
    // A small valid project serves as the base that each case damages.
    const QByteArray good = ProjectFile::write(ProjectFile::Project{0, 0, 10, 10, 1, {{LayoutDot{0, 0, 0}}}});
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"truncated", good.left(good.size() - 20)},
        {"huge port count", QByteArray(good).replace("\"portCount\": 1", "\"portCount\": 99999999")},
        {"text", "plan"},
    };
    for (const auto& c : cases) {
        QFile f(file("bad.dotj"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // Reset per case, so each case must produce exactly one message of its own.
        script = Script();
        script.fileNames = {file("bad.dotj")};
        // Called directly, without the file dialog; the queued name only covers a dialog the load
        // might ask for.
        EXPECT_FALSE(window->loadProjectFile(file("bad.dotj"))) << c.name;
        EXPECT_EQ(script.information, QStringList{QStringLiteral("工程文件读取失败!")}) << c.name;
        EXPECT_TRUE(lampsOf(*window) == before) << c.name;
        // A fresh window's settings of 12 ports per control and canvas width 200 must survive
        // every failed load.
        EXPECT_EQ(window->portsPerControl(), 12) << c.name;
        EXPECT_EQ(window->canvasH(), 200) << c.name;
    }
    // A file that does not exist also fails; its message is not checked here.
    EXPECT_FALSE(window->loadProjectFile(file("missing.dotj")));
}

// A file beyond what the largest layout takes is refused before it is read, named to the
// operator, and the open layout stays.
TEST_F(MainWindowFilesTest, AProjectBeyondTheBoundIsRefusedUnread)
{
    auto window = makeWindow();
    drawLayout(*window);
    const QList<Lamps> before = lampsOf(*window);
    QFile huge(file("huge.dotj"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // One byte over the limit is enough to be refused without reading the contents.
    ASSERT_TRUE(huge.resize(ProjectFile::kMaxFileBytes + 1)); // sparse: no disk used
    huge.close();
    script = Script();
    EXPECT_FALSE(window->loadProjectFile(file("huge.dotj")));
    EXPECT_EQ(script.information, QStringList{QStringLiteral("工程文件读取失败!")});
    // The detail text names both the file path and the byte limit.
    ASSERT_EQ(script.details.size(), 1);
    EXPECT_TRUE(script.details.first().contains(file("huge.dotj")));
    EXPECT_TRUE(script.details.first().contains(QString::number(ProjectFile::kMaxFileBytes)))
        << script.details.first().toStdString();
    EXPECT_TRUE(lampsOf(*window) == before);
}

TEST_F(MainWindowFilesTest, SaveWithoutLampsOrCancelledWritesNothing)
{
    auto window = makeWindow();
    script.fileNames = {file("empty.dotj")};
    trigger(*window, "actionactionSaveProject");
    // With no lamps the command stops at this message and writes nothing.
    EXPECT_EQ(script.information, QStringList{QStringLiteral("未布点,请布点后在保存!")});

    drawLayout(*window);
    script = Script();
    script.fileNames = {file("cancelled.dotj")};
    // Rejecting the save dialog ends the command without a message.
    whenDialogOpens([](QDialog& d) { d.reject(); });
    trigger(*window, "actionactionSaveProject");
    EXPECT_TRUE(script.information.isEmpty());
    // The "*.dot*" pattern matches both .dot and .dotj, so this checks that neither file was
    // written.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({"*.dot*"}).isEmpty());
}

TEST_F(MainWindowFilesTest, ExitAsksOnlyWithLamps)
{
    auto empty = makeWindow();
    // With no lamps, Exit closes the window without asking anything.
    trigger(*empty, "actionExit");
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(script.asked.isEmpty());

    // Yes, then a cancelled file dialog: nothing was saved, so the program stays; No ends it.
    auto window = makeWindow();
    window->show();
    drawLayout(*window);
    // The answers are used in order. The first Exit takes Yes, and its file dialog gets no name
    // because none is queued. The second Exit takes No.
    script.answers = {QMessageBox::Yes, QMessageBox::No};
    trigger(*window, "actionExit");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(script.asked,
              (QStringList{QStringLiteral("保存|是否保存当前工程?"), QStringLiteral("保存|dotj(*.dotj)")}));
    EXPECT_TRUE(QDir(m_dir.path()).entryList({"*.dot*"}).isEmpty());
    trigger(*window, "actionExit");
    EXPECT_FALSE(window->isVisible());

    // Cancel keeps it open; Yes with a name writes the project (no .dot file).
    auto third = makeWindow();
    third->show();
    drawLayout(*third);
    script = Script();
    // Cancel to the first Exit keeps the window; Yes to the second saves under kept.x.dotj, cut at
    // the first dot to kept.dotj.
    script.answers = {QMessageBox::Cancel, QMessageBox::Yes};
    script.fileNames = {file("kept.x.dotj")};
    trigger(*third, "actionExit");
    EXPECT_TRUE(third->isVisible());
    trigger(*third, "actionExit");
    EXPECT_FALSE(third->isVisible());
    EXPECT_TRUE(ProjectFile::read(contents(file("kept.dotj"))).ok);
    // Saving on exit writes only the project file, unlike the Save command.
    EXPECT_FALSE(QFile::exists(file("kept.dot")));
}

TEST_F(MainWindowFilesTest, DotAndCsvExports)
{
    auto window = makeWindow();
    script.fileNames = {file("none.csv")};
    trigger(*window, "actionExportCsv");
    trigger(*window, "actionactionExportDot");
    // With no lamps, both exports stop at the same message and ask for no file.
    EXPECT_EQ(script.information, (QStringList{QStringLiteral("未布点,请布点后在导出!"),
                                               QStringLiteral("未布点,请布点后在导出!")}));
    EXPECT_TRUE(script.asked.isEmpty());

    drawLayout(*window);
    // A cancelled choice leaves no file behind.
    script = Script();
    // The cancelled export and the accepted one below each use one queued name.
    script.fileNames = {file("lamps.csv"), file("lamps.csv")};
    whenDialogOpens([](QDialog& d) { d.reject(); });
    trigger(*window, "actionExportCsv");
    EXPECT_FALSE(QFile::exists(file("lamps.csv")));

    whenDialogOpens([](QDialog& d) {
        // A universe count of 2 and RGBW mode correspond to writeCsv(layout, 2, true) below.
        d.findChild<QSpinBox*>(QStringLiteral("spinBoxPortUniNum"))->setValue(2);
        d.findChild<QRadioButton*>(QStringLiteral("radioButton_RGBW"))->setChecked(true);
        d.accept();
    });
    trigger(*window, "actionExportCsv");
    EXPECT_EQ(contents(file("lamps.csv")), LayoutExports::writeCsv(window->takeLayout(), 2, true));
    EXPECT_TRUE(
        contents(file("lamps.csv")).startsWith("#0001,LED,1,6,0,0,0,01,1\r\n#0002,LED,2,6,0,0,0,01,5\r\n"));
    EXPECT_EQ(script.information, QStringList{QStringLiteral("保存完成!")});

    script = Script();
    // Cut at the first dot, as with projects, so the file written is out.dot.
    script.fileNames = {file("out.x.dot")};
    whenDialogOpens([](QDialog& d) { d.accept(); });
    trigger(*window, "actionactionExportDot");
    // Accepting the dialog unchanged corresponds to writeDot with spacing 1.
    EXPECT_EQ(contents(file("out.dot")),
              LayoutExports::writeDot(window->takeLayout(), 1,
                                      window->findChild<QComboBox*>("comboBoxLamp")->currentText(),
                                      window->lampTypes())
                  .bytes);
    EXPECT_EQ(script.information, QStringList{QStringLiteral("保存完成!")});

    // A folder that does not exist: the failure is shown.
    script = Script();
    // The folder is not created, so opening the file fails and the message is shown.
    script.fileNames = {file("missing/out.dot")};
    whenDialogOpens([](QDialog& d) { d.accept(); });
    trigger(*window, "actionactionExportDot");
    EXPECT_EQ(script.information, QStringList{QStringLiteral("文件创建失败!")});
}

namespace {

// A drawing with the given entity text between the section's start and the end of file.
QByteArray dxfWith(const QByteArray& entities)
{
    // DXF is pairs of lines, a group code and then its value; code 0 starts an entity.
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

QByteArray dxfText(const char* text, int x, int y)
{
    // Codes 10 and 20 place the text, 40 is its height and 1 is its string; 8 sets the layer.
    return "0\nTEXT\n8\n0\n10\n" + QByteArray::number(x) + "\n20\n" + QByteArray::number(y) + "\n40\n1\n1\n" +
           text + "\n";
}

QByteArray dxfLine(int x1, int y1, int x2, int y2)
{
    // Codes 10/20 give the start point and 11/21 the end point.
    return "0\nLINE\n8\n0\n10\n" + QByteArray::number(x1) + "\n20\n" + QByteArray::number(y1) + "\n11\n" +
           QByteArray::number(x2) + "\n21\n" + QByteArray::number(y2) + "\n";
}

QByteArray dxfCircle(int x, int y)
{
    // Codes 10/20 give the centre and 40 the radius.
    return "0\nCIRCLE\n8\n0\n10\n" + QByteArray::number(x) + "\n20\n" + QByteArray::number(y) + "\n40\n0.5\n";
}

// Chooses `ports` in the controller-type dialog (0: cancel).
void chooseControlType(const QString& item)
{
    // An empty item rejects the dialog; otherwise the combo is set and the OK button is clicked.
    whenDialogOpens([item](QDialog& d) {
        if (item.isEmpty())
            return d.reject();
        d.findChild<QComboBox*>(QStringLiteral("comboBoxControlType"))->setCurrentText(item);
        d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
}

} // namespace

TEST_F(MainWindowFilesTest, ImportingADrawingBuildsPortsAndCanvas)
{
    // C1P1, C1P2 and C2P1: two ports per control whatever the dialog said; C2P1 is port 3.
    // Lamps span 3 columns and 5 rows: a canvas of 100 x 100 cells.
    QFile f(file("plan.dxf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Lamps are circles reached along lines from a label. C1P1 reaches (1, 0). C1P2 has no line,
    // so its port stays empty. C2P1 reaches (3, 5) and then (3, 4).
    f.write(dxfWith(dxfText("C1P1", 0, 0) + dxfLine(0, 0, 1, 0) + dxfCircle(1, 0) + dxfText("C1P2", 50, 50) +
                    dxfText("C2P1", 0, 5) + dxfLine(0, 5, 3, 5) + dxfCircle(3, 5) + dxfLine(3, 5, 3, 4) +
                    dxfCircle(3, 4)));
    f.close();
    auto window = makeWindow();
    drawLayout(*window);
    script.fileNames = {file("plan.dxf")};
    chooseControlType(QStringLiteral("8 Port"));
    trigger(*window, "actionImportDXF");
    EXPECT_EQ(script.asked, QStringList{QStringLiteral("dxf文件|Dxf(*.dxf)")});
    EXPECT_TRUE(script.information.isEmpty()) << script.information.join(',').toStdString();
    EXPECT_EQ(window->portsPerControl(), 2);
    // The highest control number is 2, so 2 controls x 2 ports gives 4 ports.
    EXPECT_EQ(window->scene()->model()->portCount(), 4);
    EXPECT_EQ(window->canvasH(), 100);
    EXPECT_EQ(window->canvasV(), 100);
    // spanW 4, spanH 6: x = (px - 1) * 10 - 20, y = (5 - py) * 10 - 30.
    EXPECT_EQ(window->scene()->model()->canvas().startX, -70);
    EXPECT_EQ(window->scene()->model()->canvas().startY, -80);
    const QList<Lamps> ports = lampsOf(*window);
    // (1, 0): x = 0 * 10 - 20 = -20 and y = 5 * 10 - 30 = 20.
    EXPECT_EQ(ports.value(0).positions, QList<QPointF>{QPointF(-20, 20)});
    EXPECT_TRUE(ports.value(1).positions.isEmpty());
    // (3, 5) gives (20 - 20, 0 - 30) = (0, -30), and (3, 4) gives (0, 10 - 30) = (0, -20).
    EXPECT_EQ(ports.value(2).positions, (QList<QPointF>{QPointF(0, -30), QPointF(0, -20)}));

    // "P" labels and a cancelled dialog: twelve ports per control.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Labels with no control number take the count from the dialog; cancelling it leaves twelve.
    f.write(dxfWith(dxfText("P1", 0, 0) + dxfLine(0, 0, 1, 0) + dxfCircle(1, 0)));
    f.close();
    chooseControlType(QString());
    EXPECT_TRUE(window->loadDxfFile(file("plan.dxf")));
    EXPECT_EQ(window->portsPerControl(), 12);
    EXPECT_EQ(window->scene()->model()->portCount(), 12);
}

// Drawings the program cannot use are reported and change nothing.
TEST_F(MainWindowFilesTest, AnUnusableDrawingLeavesTheLayoutAlone)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"mixed labels", dxfWith(dxfText("#1", 0, 0) + dxfText("P2", 0, 5)), "端口标识不统一,请检查!"},
        {"no label", dxfWith(dxfLine(0, 0, 1, 0) + dxfCircle(1, 0)), "dxf解析失败,未找到端口!"},
        {"labels without lamps", dxfWith(dxfText("P1", 0, 0) + dxfLine(0, 0, 1, 0)),
         "dxf解析失败,未找到端口!"},
        {"cut short", dxfWith(dxfText("P1", 0, 0) + dxfLine(0, 0, 1, 0) + dxfCircle(1, 0)).left(60),
         "dxf解析失败,未找到端口!"},
        {"lamps a million units apart",
         dxfWith(dxfText("P1", 0, 0) + dxfLine(0, 0, 1, 0) + dxfCircle(1, 0) + dxfLine(1, 0, 1000000, 0) +
                 dxfCircle(1000000, 0)),
         "dxf解析失败,未找到端口!"},
    };
    auto window = makeWindow();
    drawLayout(*window);
    const QList<Lamps> before = lampsOf(*window);
    for (const auto& c : cases) {
        QFile f(file("bad.dxf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        script = Script();
        // The dialog choice must not take effect when the drawing is refused: twelve ports per
        // control remain.
        chooseControlType(QStringLiteral("4 Port"));
        EXPECT_FALSE(window->loadDxfFile(file("bad.dxf"))) << c.name;
        EXPECT_EQ(script.information, QStringList{QString::fromUtf8(c.message)}) << c.name;
        EXPECT_TRUE(lampsOf(*window) == before) << c.name;
        EXPECT_EQ(window->portsPerControl(), 12) << c.name;
    }
}

TEST_F(MainWindowFilesTest, ExportAsksForTheAccessCodeAndImportReadsItBack)
{
    auto window = makeWindow();
    // Queues the typed code and the OK click for the next code dialog.
    const auto answerCode = [](const QString& code) {
        whenDialogOpens([code](QDialog& d) {
            d.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(code);
            d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->button(QDialogButtonBox::Ok)
                ->click();
        });
    };
    // Wrong codes are refused; nothing is asked further.
    for (const char* wrong : {"", "6390", " 639", "638"}) {
        script = Script();
        answerCode(QString::fromLatin1(wrong));
        trigger(*window, "actionExportDXF");
        EXPECT_EQ(script.information, QStringList{QStringLiteral("密码错误!")}) << wrong;
        EXPECT_TRUE(script.asked.isEmpty()) << wrong;
    }
    // The right code with no lamps.
    script = Script();
    answerCode(QStringLiteral("639"));
    trigger(*window, "actionExportDXF");
    // The right code passes, and then the empty layout is refused.
    EXPECT_EQ(script.information, QStringList{QStringLiteral("未布点,请布点后在保存!")});

    // Lamps on distinct cells (a lamp over another has no line of its own in a drawing).
    window->scene()->model()->addLamp(0, QPointF(20, 30));
    window->scene()->model()->addLamp(0, QPointF(30, 30));
    window->scene()->model()->addLamp(0, QPointF(30, 60));
    window->scene()->model()->addLamp(2, QPointF(-40, 70));
    script = Script();
    script.fileNames = {file("plan.dxf")};
    answerCode(QStringLiteral("639"));
    trigger(*window, "actionExportDXF");
    EXPECT_EQ(script.information, QStringList{QStringLiteral("保存完成!")});
    // Only one file dialog is asked after the code is accepted.
    EXPECT_EQ(script.asked, QStringList{QStringLiteral("保存|Dxf(*.dxf)")});

    // Another window imports it: the same ports in the same order and the same shape.
    auto other = makeWindow();
    chooseControlType(QStringLiteral("12 Port"));
    ASSERT_TRUE(other->loadDxfFile(file("plan.dxf")));
    const QList<Lamps> a = lampsOf(*window);
    const QList<Lamps> b = lampsOf(*other);
    ASSERT_EQ(b.size(), 12);
    // Import may move the origin, so the test measures the offset of the first lamp and expects
    // every lamp to share it.
    const QPointF shift = b[0].positions.value(0) - a[0].positions.value(0);
    // Only ports 1 to 3 hold lamps in the exported window.
    for (int p = 0; p < 3; ++p) {
        ASSERT_EQ(a[p].positions.size(), b[p].positions.size()) << p;
        for (int k = 0; k < a[p].positions.size(); ++k)
            EXPECT_EQ(b[p].positions[k] - a[p].positions[k], shift) << p << " " << k;
    }
    // The code is a setting: config.ini keeps its digest, and another code can replace it.
    window->close();
    QSettings settings(configFile(), QSettings::IniFormat);
    EXPECT_EQ(
        settings.value(QStringLiteral("main/exportCodeDigest")).toByteArray(),
        QByteArray("2cfd4b162e427e8e59a2fedf7d5d138eb696d08b98ad9765da0af1690c77b280")); // SHA-256 of "639"
    // Replaces the stored digest with another code's digest; sync() writes it out before the next
    // window is built.
    settings.setValue(QStringLiteral("main/exportCodeDigest"),
                      PelmarkConfig::codeDigest(QStringLiteral("x7")));
    settings.sync();
    auto third = makeWindow();
    drawLayout(*third);
    script = Script();
    answerCode(QStringLiteral("639"));
    trigger(*third, "actionExportDXF");
    // The third window checks the new digest, so the old code is now refused.
    EXPECT_EQ(script.information, QStringList{QStringLiteral("密码错误!")});
    script = Script();
    script.fileNames = {file("other.dxf")};
    answerCode(QStringLiteral("x7"));
    trigger(*third, "actionExportDXF");
    EXPECT_TRUE(QFile::exists(file("other.dxf")));
}
