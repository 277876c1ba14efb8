// The project, .dot and CSV commands of the main window, driven as the operator drives them.
#include "Lamp.h"
#include "LayoutExports.h"
#include "MainWindow.h"
#include "ProjectFile.h"
#include "WindowScript.h"
#include "myScene.h"

#include <QAction>
#include <QComboBox>
#include <QTreeView>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

class MainWindowFilesTest : public WindowTestBase
{
protected:
    void trigger(MainWindow& window, const char* action)
    {
        window.findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }
    QString file(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    static QByteArray contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Port 1: two lamps, the second over the first's cell; port 2 empty; port 3 one lamp.
    static void drawLayout(MainWindow& window)
    {
        window.scene()->addLamp(0, QPointF(20, 30));
        window.scene()->addLamp(0, QPointF(20, 30));
        window.scene()->addLamp(2, QPointF(-40, 70));
    }
    struct Lamps
    {
        QList<QPointF> positions;
        QList<int> statuses;
        bool operator==(const Lamps& o) const { return positions == o.positions && statuses == o.statuses; }
    };
    static QList<Lamps> lampsOf(const MainWindow& window)
    {
        QList<Lamps> ports;
        for (const QList<Lamp*>& lamps : window.scene()->lampLists) {
            Lamps port;
            for (const Lamp* lamp : lamps) {
                port.positions.append(lamp->pos());
                port.statuses.append(lamp->status());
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
    script.fileNames = {file("plan.old.dotj")};
    QString sizeShown;
    whenDialogOpens([&](QDialog& d) {
        auto* spin = d.findChild<QSpinBox*>(QStringLiteral("spinBoxSpacing"));
        spin->setValue(1);
        sizeShown = d.findChild<QLabel*>(QStringLiteral("labelWH"))->text();
        d.accept();
    });
    trigger(*window, "actionactionSaveProject");
    // Cells from (-4, 3) to (2, 7): 7 x 5 cells, spacing 2.
    EXPECT_EQ(sizeShown, QStringLiteral("14X10"));
    EXPECT_EQ(script.information, QStringList{QStringLiteral("保存完成!")});
    EXPECT_FALSE(QFile::exists(file("plan.old.dotj")));
    const QByteArray dot = contents(file("plan.dot"));
    const LayoutExports::DotResult expectedDot =
        LayoutExports::writeDot(window->takeLayout(), 2, window->findChild<QComboBox*>("comboBoxLamp")->currentText(),
                                window->lampTypes());
    EXPECT_EQ(dot, expectedDot.bytes);
    EXPECT_EQ(dot.left(4), QByteArray("\x03\x00\x00\x00", 4)); // three lamps
    EXPECT_EQ(window->defaultPath(), m_dir.path());

    script = Script();
    auto other = makeWindow();
    script.fileNames = {file("plan.dotj")};
    trigger(*other, "actionactionOpenProject");
    EXPECT_TRUE(script.information.isEmpty()) << script.information.join(',').toStdString();
    EXPECT_EQ(script.asked, QStringList{QStringLiteral("选择工程|dotj(*.dotj)")});
    EXPECT_TRUE(lampsOf(*other) == lampsOf(*window));
    EXPECT_EQ(lampsOf(*other).value(0).statuses, (QList<int>{Lamp::Normal, Lamp::Duplicate}));
    EXPECT_EQ(other->portsPerControl(), 12);
    EXPECT_EQ(other->scene()->portCount(), 12);
    EXPECT_EQ(other->canvasH(), window->canvasH());
    EXPECT_EQ(other->drawMode(), 0);
}

TEST_F(MainWindowFilesTest, OpeningUsesTheFileControlsAndOlderStatusRules)
{
    // Version 2.1: statuses are the scene's (the second lamp lands on the first); 5 ports of
    // 2 per control make three controls.
    QFile f(file("old.dotj"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"version\": \"2.1\", \"canvasStartX\": -300, \"canvasStartY\": -200, \"canvasHDots\": 60,"
            " \"canvasVDots\": 40, \"controlType\": 2, \"lampRad\": 10, \"portCount\": 5, \"ports\": ["
            "{}, {}, {}, {}, {\"dotCount\": 2, \"dots\": [{\"x\": 40, \"y\": 20, \"status\": 1},"
            " {\"x\": 40, \"y\": 20, \"status\": 0}]}]}");
    f.close();
    auto window = makeWindow();
    script.fileNames = {file("old.dotj")};
    trigger(*window, "actionactionOpenProject");
    EXPECT_EQ(window->portsPerControl(), 2);
    EXPECT_EQ(window->scene()->portCount(), 6);
    auto* tree = window->findChild<QTreeView*>(QStringLiteral("treeView"));
    EXPECT_EQ(static_cast<QStandardItemModel*>(tree->model())->rowCount(), 3);
    EXPECT_EQ(window->canvasH(), 60);
    EXPECT_EQ(window->scene()->canvasStartX, -150); // lampRad 10 halves
    EXPECT_EQ(window->scene()->sceneRect(), QRectF(-300, -200, 1200, 800));
    const QList<Lamps> ports = lampsOf(*window);
    EXPECT_EQ(ports.value(4).positions, (QList<QPointF>{QPointF(20, 10), QPointF(20, 10)}));
    EXPECT_EQ(ports.value(4).statuses, (QList<int>{Lamp::Normal, Lamp::Duplicate}));
}

// A file that cannot be used changes nothing and says why.
TEST_F(MainWindowFilesTest, ADamagedProjectLeavesTheLayoutAlone)
{
    auto window = makeWindow();
    drawLayout(*window);
    const QList<Lamps> before = lampsOf(*window);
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
        script = Script();
        script.fileNames = {file("bad.dotj")};
        EXPECT_FALSE(window->loadProjectFile(file("bad.dotj"))) << c.name;
        EXPECT_EQ(script.information, QStringList{QStringLiteral("工程文件读取失败!")}) << c.name;
        EXPECT_TRUE(lampsOf(*window) == before) << c.name;
        EXPECT_EQ(window->portsPerControl(), 12) << c.name;
        EXPECT_EQ(window->canvasH(), 200) << c.name;
    }
    EXPECT_FALSE(window->loadProjectFile(file("missing.dotj")));
}

TEST_F(MainWindowFilesTest, SaveWithoutLampsOrCancelledWritesNothing)
{
    auto window = makeWindow();
    script.fileNames = {file("empty.dotj")};
    trigger(*window, "actionactionSaveProject");
    EXPECT_EQ(script.information, QStringList{QStringLiteral("未布点,请布点后在保存!")});

    drawLayout(*window);
    script = Script();
    script.fileNames = {file("cancelled.dotj")};
    whenDialogOpens([](QDialog& d) { d.reject(); });
    trigger(*window, "actionactionSaveProject");
    EXPECT_TRUE(script.information.isEmpty());
    EXPECT_TRUE(QDir(m_dir.path()).entryList({"*.dot*"}).isEmpty());
}

TEST_F(MainWindowFilesTest, ExitAsksOnlyWithLamps)
{
    auto empty = makeWindow();
    trigger(*empty, "actionExit");
    EXPECT_FALSE(empty->isVisible());
    EXPECT_TRUE(script.asked.isEmpty());

    // Yes, then a cancelled file dialog: the program ends without saving.
    auto window = makeWindow();
    window->show();
    drawLayout(*window);
    script.answers = {QMessageBox::Yes};
    trigger(*window, "actionExit");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(script.asked, (QStringList{QStringLiteral("保存|是否保存当前工程?"), QStringLiteral("保存|dotj(*.dotj)")}));

    // Cancel keeps it open; Yes with a name writes the project (no .dot file).
    auto third = makeWindow();
    third->show();
    drawLayout(*third);
    script = Script();
    script.answers = {QMessageBox::Cancel, QMessageBox::Yes};
    script.fileNames = {file("kept.x.dotj")};
    trigger(*third, "actionExit");
    EXPECT_TRUE(third->isVisible());
    trigger(*third, "actionExit");
    EXPECT_FALSE(third->isVisible());
    EXPECT_TRUE(ProjectFile::read(contents(file("kept.dotj"))).ok);
    EXPECT_FALSE(QFile::exists(file("kept.dot")));
}

TEST_F(MainWindowFilesTest, DotAndCsvExports)
{
    auto window = makeWindow();
    script.fileNames = {file("none.csv")};
    trigger(*window, "actionExportCsv");
    trigger(*window, "actionactionExportDot");
    EXPECT_EQ(script.information,
              (QStringList{QStringLiteral("未布点,请布点后在导出!"), QStringLiteral("未布点,请布点后在导出!")}));
    EXPECT_TRUE(script.asked.isEmpty());

    drawLayout(*window);
    // A cancelled choice leaves no file behind.
    script = Script();
    script.fileNames = {file("lamps.csv"), file("lamps.csv")};
    whenDialogOpens([](QDialog& d) { d.reject(); });
    trigger(*window, "actionExportCsv");
    EXPECT_FALSE(QFile::exists(file("lamps.csv")));

    whenDialogOpens([](QDialog& d) {
        d.findChild<QSpinBox*>(QStringLiteral("spinBoxPortUniNum"))->setValue(2);
        d.findChild<QRadioButton*>(QStringLiteral("radioButton_RGBW"))->setChecked(true);
        d.accept();
    });
    trigger(*window, "actionExportCsv");
    EXPECT_EQ(contents(file("lamps.csv")), LayoutExports::writeCsv(window->takeLayout(), 2, true));
    EXPECT_TRUE(contents(file("lamps.csv")).startsWith("#0001,LED,1,6,0,0,0,01,1\r\n#0002,LED,2,6,0,0,0,01,5\r\n"));
    EXPECT_EQ(script.information, QStringList{QStringLiteral("保存完成!")});

    script = Script();
    script.fileNames = {file("out.x.dot")};
    whenDialogOpens([](QDialog& d) { d.accept(); });
    trigger(*window, "actionactionExportDot");
    EXPECT_EQ(contents(file("out.dot")),
              LayoutExports::writeDot(window->takeLayout(), 1, window->findChild<QComboBox*>("comboBoxLamp")->currentText(),
                                      window->lampTypes())
                  .bytes);
    EXPECT_EQ(script.information, QStringList{QStringLiteral("保存完成!")});

    // A folder that does not exist: the failure is shown.
    script = Script();
    script.fileNames = {file("missing/out.dot")};
    whenDialogOpens([](QDialog& d) { d.accept(); });
    trigger(*window, "actionactionExportDot");
    EXPECT_EQ(script.information, QStringList{QStringLiteral("文件创建失败!")});
}
