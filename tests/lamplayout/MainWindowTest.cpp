#include "MainWindow.h"
#include "CWinPcap.h"
#include "FakeCapture.h"
#include "FullFileSystem.h"
#include "IniFileValues.h"
#include "Lamp.h"
#include "LayoutModel.h"
#include "LiveOutput.h"
#include "PelmarkConfig.h"
#include "PelmarkPrompter.h"
#include "ProjectFile.h"
#include "RavendoPlugin.h"
#include "SerialisedSettings.h"
#include "WindowScript.h"
#include "myScene.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace {

using MainWindowTest = WindowTestBase;

QList<CaptureDeviceInfo> twoAdapters();

} // namespace

TEST_F(MainWindowTest, FirstStartWithoutConfigUsesDefaultsAndWritesThemOnClose)
{
    auto window = makeWindow(std::make_unique<ThreeAdapters>(), false, true);
    EXPECT_EQ(window->liveOutput().ipIndex(), -1) << "no adapter is chosen for the operator";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pelmark V2.37"));
    EXPECT_EQ(window->scene()->model()->portCount(), 12);
    EXPECT_EQ(window->scene()->model()->canvas().startX, -1000);
    EXPECT_EQ(window->scene()->sceneRect(), QRectF(-4000, -4000, 8000, 8000));
    EXPECT_FALSE(QFile::exists(configFile()));
    // Lamp types come from the plug-in, or the two built-in ones: the combo lists them in order.
    auto* lamps = window->findChild<QComboBox*>(QStringLiteral("comboBoxLamp"));
    ASSERT_NE(lamps, nullptr);
    ASSERT_FALSE(window->lampTypes().empty());
    ASSERT_EQ(lamps->count(), static_cast<int>(window->lampTypes().size()));
    EXPECT_EQ(lamps->itemText(0), window->lampTypes().front().name);

    EXPECT_TRUE(window->close()); // an empty layout asks nothing
    EXPECT_TRUE(script.asked.isEmpty());
    QSettings written(configFile(), QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("main/bShowCusorPosition")).toBool(), false);
    EXPECT_EQ(written.value(QStringLiteral("main/bFlashCurrentDot")).toBool(), false);
    EXPECT_EQ(written.value(QStringLiteral("main/defaultPath")).toString(), QString());
    EXPECT_EQ(written.value(QStringLiteral("main/bSendOneControlData")).toBool(), false);
    EXPECT_EQ(written.value(QStringLiteral("main/nIPIndex")).toInt(), -1);
    EXPECT_EQ(written.value(QStringLiteral("main/adapterName")).toString(), QString());
}

// The adapter is the one the operator chose, found by its name wherever the list has it now;
// a stored index alone chooses nothing, and a chosen adapter that is gone is told and sends
// nothing.
TEST_F(MainWindowTest, TheAdapterIsFoundByItsStoredNameNeverByAnIndex)
{
    struct Case
    {
        int storedIndex;
        const char* storedName;
        int expected;
        bool told;
    };
    const Case cases[] = {
        {2, "", -1, false},    // an index of an older run: nothing chosen
        {0, "eth2", 2, false}, // the list changed: the name wins
        {1, "eth1", 1, false},
        {0, "wlan9", -1, true}, // gone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedName);
        script = Script();
        QFile::remove(configFile());
        {
            QSettings settings(configFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("main/nIPIndex"), c.storedIndex);
            settings.setValue(QStringLiteral("main/adapterName"), QString::fromLatin1(c.storedName));
            settings.setValue(QStringLiteral("main/defaultPath"), QStringLiteral("/projects"));
        }
        FakeWire wire;
        QList<CaptureDeviceInfo> three = twoAdapters();
        three.append(three.back());
        three.back().name = QStringLiteral("eth2");
        auto window = makeWindow(std::make_unique<FakeBackend>(wire, three));
        EXPECT_EQ(window->liveOutput().ipIndex(), c.expected);
        EXPECT_EQ(window->defaultPath(), QStringLiteral("/projects"));
        EXPECT_EQ(script.information,
                  c.told ? QStringList{QStringLiteral("所选网卡不存在!")} : QStringList());
        // Ticks with a lamp on the current port: only a chosen adapter is opened and sent on.
        window->scene()->model()->addLamp(window->scene()->model()->currentPort(), QPointF(0, 0));
        window->liveOutput().tick();
        ASSERT_TRUE(window->liveOutput().waitForSendTask(20000));
        EXPECT_EQ(window->liveOutput().pcap().isOpen(), c.expected >= 0);
        EXPECT_EQ(wire.sent.empty(), c.expected < 0);
        script.answers.push_back(QMessageBox::No); // the layout is not saved
        EXPECT_TRUE(window->close());
        // The choice stays by name, also the one that is missing now.
        EXPECT_EQ(QSettings(configFile(), QSettings::IniFormat)
                      .value(QStringLiteral("main/adapterName"))
                      .toString(),
                  QString::fromLatin1(c.storedName));
    }
}

// Without a chosen adapter nothing is sent, and the status bar says so and where to choose
// one, without a box in the way; choosing one there takes the notice away.
TEST_F(MainWindowTest, WithoutAChosenAdapterTheStatusBarSaysWhereToChooseOne)
{
    const struct
    {
        const char* name;
        QByteArray config; // config.ini; none when empty
    } cases[] = {
        {"first start", QByteArray()},
        {"an index and no adapter chosen", "[main]\nnIPIndex=1\nadapterName=\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script = Script();
        QFile::remove(configFile());
        if (!c.config.isEmpty()) {
            QFile file(configFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.config);
        }
        FakeWire wire;
        auto window = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()), false, true);
        ASSERT_EQ(window->liveOutput().ipIndex(), -1);
        auto* notice = window->statusBar()->findChild<QLabel*>(QStringLiteral("labelNoAdapter"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisibleTo(window.get()));
        EXPECT_TRUE(notice->text().contains(QStringLiteral("设置 > 网络设置")))
            << notice->text().toStdString();
        EXPECT_TRUE(script.information.isEmpty());

        whenDialogOpens([](QDialog& d) {
            d.findChild<QComboBox*>(QStringLiteral("comboBoxIP"))->setCurrentIndex(1);
            d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->button(QDialogButtonBox::Ok)
                ->click();
        });
        window->findChild<QAction*>(QStringLiteral("actionframerateSetting"))->trigger();
        EXPECT_EQ(window->liveOutput().ipIndex(), 1);
        EXPECT_FALSE(notice->isVisibleTo(window.get()));
        EXPECT_TRUE(window->close());
    }
    // A chosen adapter that is there shows no notice.
    script = Script();
    QFile::remove(configFile());
    auto chosen = makeWindow(std::make_unique<ThreeAdapters>());
    auto* notice = chosen->statusBar()->findChild<QLabel*>(QStringLiteral("labelNoAdapter"));
    EXPECT_TRUE(notice == nullptr || !notice->isVisibleTo(chosen.get()));
}

// Choosing an adapter in the network settings stores its name.
TEST_F(MainWindowTest, TheChosenAdapterIsStoredByName)
{
    FakeWire wire;
    auto window = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()), false, true);
    ASSERT_EQ(window->liveOutput().ipIndex(), -1);
    window->liveOutput().applyNetworkSettings(10, 1, 0);
    EXPECT_EQ(window->liveOutput().ipIndex(), 1);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(
        QSettings(configFile(), QSettings::IniFormat).value(QStringLiteral("main/adapterName")).toString(),
        twoAdapters().at(1).name);
}

// A config.ini the program cannot read is moved aside, byte for byte, and the operator is told
// before a new one is written with the defaults.
TEST_F(MainWindowTest, AnUnreadableConfigIsKeptAsideAndTold)
{
    const QByteArray garbage("\x89PNG\r\n\x1a\n\0\0[main\nnIPIndex=2\n\xff\xfe", 24);
    {
        QFile file(configFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    auto window = makeWindow();
    EXPECT_EQ(script.information, QStringList{QStringLiteral("配置文件config.ini无法读取!")});
    EXPECT_EQ(window->liveOutput().ipIndex(), -1);
    const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("config.ini.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(m_dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
    EXPECT_FALSE(QFile::exists(configFile()));

    EXPECT_TRUE(window->close());
    EXPECT_EQ(QSettings(configFile(), QSettings::IniFormat).value(QStringLiteral("main/nIPIndex")).toInt(),
              -1);
    // A readable file is read as it stands, and nothing is set aside.
    script = Script();
    auto again = makeWindow();
    EXPECT_TRUE(script.information.isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("config.ini.unreadable-*")}).size(), 1);
}

// config.ini holding values in Qt's serialised forms (lists that claim 2^31 - 1 elements, a
// value of a registered type) neither stops the program at its start nor at its close: none is
// decoded, the operator is told which were left out, their settings start from their defaults
// and the others from the file, which is kept aside byte for byte. The close writes the
// settings without them, also over such a file put there while the program ran.
TEST_F(MainWindowTest, SerialisedValuesInTheConfigAreLeftOutAndTold)
{
    registerDecodeCounted();
    const QByteArray config = "[main]\nbShowCusorPosition=true\ndefaultPath=/projects\nadapterName=" +
                              claimedHugeList(QMetaType::QVariantList) +
                              "\nbFlashCurrentDot=" + claimedHugeList(QMetaType::QStringList) +
                              "\n[other]\ncounted=" + decodeCountedValue() + "\n";
    const auto putConfig = [&] {
        QFile file(configFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(config), config.size());
    };
    putConfig();
    const int decodedBefore = decodedCount();

    auto window = makeWindow(std::make_unique<ThreeAdapters>(), false, true);
    ASSERT_EQ(script.information,
              QStringList{QStringLiteral("配置文件config.ini中有无法读取的设置,已使用默认值!")});
    for (const char* named : {"config.ini", "main/adapterName", "main/bFlashCurrentDot", "other/counted"})
        EXPECT_TRUE(script.details.first().contains(QLatin1String(named)))
            << script.details.first().toStdString();
    EXPECT_TRUE(window->showCursorPos());
    EXPECT_EQ(window->defaultPath(), QStringLiteral("/projects"));
    EXPECT_FALSE(window->flashCurrentDot()) << "the default";
    EXPECT_EQ(window->liveOutput().ipIndex(), -1) << "no adapter is chosen, the default";
    const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("config.ini.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(m_dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), config);

    putConfig();
    EXPECT_TRUE(window->close());
    PelmarkConfig::Source source = PelmarkConfig::Source::Missing;
    QString error;
    const PelmarkConfig written = PelmarkConfig::read(configFile(), &source, &error);
    EXPECT_EQ(source, PelmarkConfig::Source::File) << error.toStdString();
    EXPECT_TRUE(written.showCursorPos);
    EXPECT_EQ(written.defaultPath, QStringLiteral("/projects"));
    EXPECT_EQ(decodedCount(), decodedBefore) << "a value was decoded";
}

// Only a close that can lose nothing goes: No, or Yes with the layout written. Cancel, a
// cancelled file dialog and a failed save keep the window as it was, live output sending on;
// config.ini is written whatever the answer.
TEST_F(MainWindowTest, ClosingWithLampsAsksToSave)
{
    struct Case
    {
        const char* name;
        QMessageBox::StandardButton answer;
        QString fileName; // chosen in the save dialog; empty means cancelled
        bool writeSucceeds;
        bool closes;
        QString expectedWrite; // empty: nothing written
    };
    const QString folder = m_dir.path();
    const Case cases[] = {
        {"yes, name with two dots", QMessageBox::Yes, folder + "/a.b.dotj", true, true, folder + "/a.dotj"},
        {"yes, dialog cancelled", QMessageBox::Yes, QString(), true, false, QString()},
        {"no", QMessageBox::No, QString(), true, true, QString()},
        {"cancel", QMessageBox::Cancel, QString(), true, false, QString()},
        {"yes, but the file cannot be written", QMessageBox::Yes, folder + "/c.dotj", false, false,
         folder + "/c.dotj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(configFile());
        script = Script();
        script.answers.push_back(c.answer);
        if (!c.fileName.isEmpty())
            script.fileNames.push_back(c.fileName);
        auto window = makeWindow();
        QStringList written;
        window->setProjectWriter([&](const QString& path, QString& error) {
            written.append(path);
            error = QStringLiteral("No space left on device");
            return c.writeSucceeds;
        });
        window->scene()->model()->addLamp(0, QPointF(0, 0));
        ASSERT_TRUE(window->liveOutput().sendTimerActive());

        EXPECT_EQ(window->close(), c.closes);
        ASSERT_FALSE(script.asked.isEmpty());
        EXPECT_EQ(script.asked.first(), QStringLiteral("保存|是否保存当前工程?"));
        if (c.answer == QMessageBox::Yes) {
            EXPECT_EQ(script.asked.value(1), QStringLiteral("保存|dotj(*.dotj)"));
        }
        EXPECT_EQ(written, c.expectedWrite.isEmpty() ? QStringList() : QStringList{c.expectedWrite});
        EXPECT_EQ(window->liveOutput().sendTimerActive(), !c.closes);
        EXPECT_EQ(window->scene()->model()->port(0).lamps.size(), 1);
        EXPECT_TRUE(QFile::exists(configFile()));
        if (!c.fileName.isEmpty()) {
            EXPECT_EQ(QSettings(configFile(), QSettings::IniFormat).value("main/defaultPath").toString(),
                      folder);
        }
        if (!c.writeSucceeds) {
            // The failure is told with its reason.
            ASSERT_EQ(script.information, QStringList{QStringLiteral("工程保存失败!")});
            EXPECT_TRUE(script.details.first().contains(c.expectedWrite));
            EXPECT_TRUE(script.details.first().contains(QStringLiteral("No space left on device")));
        } else {
            EXPECT_TRUE(script.information.isEmpty());
        }
    }
}

// Saving on close goes through the project file; where it cannot be written the failure is
// shown and the layout stays open.
TEST_F(MainWindowTest, ClosingKeepsTheLayoutWhenItsFileCannotBeWritten)
{
    auto window = makeWindow();
    window->scene()->model()->addLamp(0, QPointF(0, 0));
    script.answers = {QMessageBox::Yes, QMessageBox::Yes};
    script.fileNames = {m_dir.filePath(QStringLiteral("missing/plan.dotj")),
                        m_dir.filePath(QStringLiteral("plan.dotj"))};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(script.information, QStringList{QStringLiteral("工程保存失败!")});
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("plan.dotj"))));
    EXPECT_EQ(script.asked.size(), 4);
}

// A close that stays does not stop live output: frames go on at the frame rate after each
// way of staying, and only a close that goes stops the send timer.
TEST_F(MainWindowTest, ACancelledCloseLeavesLiveOutputSending)
{
    FakeWire wire;
    auto window = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()));
    window->setProjectWriter([](const QString&, QString& error) {
        error = QStringLiteral("Read-only file system");
        return false;
    });
    window->scene()->model()->addLamp(0, QPointF(0, 0));
    const auto sent = [&wire] {
        std::lock_guard<std::mutex> lock(wire.mutex);
        return wire.sent.size();
    };
    // The send timer, not the test, ticks: three more frames come.
    const auto keepsSending = [&] {
        const std::size_t before = sent();
        return waitUntil([&] { return sent() >= before + 3; });
    };
    ASSERT_TRUE(keepsSending());

    const struct
    {
        const char* what;
        std::deque<QMessageBox::StandardButton> answers;
        std::deque<QString> fileNames;
    } stays[] = {
        {"cancel", {QMessageBox::Cancel}, {}},
        {"yes, file dialog cancelled", {QMessageBox::Yes}, {}},
        {"yes, the save failed", {QMessageBox::Yes}, {m_dir.filePath(QStringLiteral("plan.dotj"))}},
    };
    for (const auto& c : stays) {
        SCOPED_TRACE(c.what);
        script = Script();
        script.answers = c.answers;
        script.fileNames = c.fileNames;
        EXPECT_FALSE(window->close());
        EXPECT_TRUE(window->liveOutput().sendTimerActive());
        EXPECT_TRUE(keepsSending());
    }

    script = Script();
    script.answers = {QMessageBox::No};
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->liveOutput().sendTimerActive());
    EXPECT_TRUE(window->liveOutput().waitForSendTask(20000));
}

TEST_F(MainWindowTest, TreeRowGivesControlAndPort)
{
    auto window = makeWindow();
    auto* tree = window->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(tree, nullptr);
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({QStringLiteral("控制器/端口"), QStringLiteral("点数")});
    auto* control = new QStandardItem(QStringLiteral("控制器2"));
    control->appendRow({new QStandardItem(QStringLiteral("端口3")), new QStandardItem(QStringLiteral("0"))});
    model.appendRow(control);
    model.appendRow(new QStandardItem(QStringLiteral("其他")));
    tree->setModel(&model);

    struct Case
    {
        QModelIndex row;
        int control;
        int port;
    };
    const Case cases[] = {
        {QModelIndex(), 9, 9},                        // no current row: unchanged
        {model.index(0, 0), 2, 0},                    // a control row
        {model.index(0, 0, model.index(0, 0)), 2, 3}, // a port row takes its parent's control
        {model.index(0, 1, model.index(0, 0)), 2, 3}, // the count column reads column 0
        {model.index(1, 0), 9, 9},                    // any other text: unchanged
    };
    for (const Case& c : cases) {
        tree->setCurrentIndex(c.row);
        int controlNo = 9;
        int portNo = 9;
        window->portFromTreeSelection(controlNo, portNo);
        EXPECT_EQ(controlNo, c.control);
        EXPECT_EQ(portNo, c.port);
    }
    tree->setModel(nullptr);
}

TEST_F(MainWindowTest, MenusNameEveryCommandAndAllAreEnabled)
{
    auto window = makeWindow();
    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        titles.append(a->text());
    EXPECT_EQ(titles, (QStringList{"文件", "视图", "设置", "输出", "帮助"}));

    auto* onlySelected = window->findChild<QAction*>(QStringLiteral("actionshow_only_select"));
    auto* numbers = window->findChild<QAction*>(QStringLiteral("actionshowOrHideNum"));
    auto* about = window->findChild<QAction*>(QStringLiteral("actionactionAbout"));
    auto* open = window->findChild<QAction*>(QStringLiteral("actionactionOpenProject"));
    ASSERT_TRUE(onlySelected && numbers && about && open);
    EXPECT_TRUE(numbers->isCheckable() && numbers->isChecked());
    EXPECT_TRUE(onlySelected->isEnabled());
    EXPECT_EQ(open->text(), QStringLiteral("打开工程"));
    // Every command of every menu is there to use.
    std::function<void(QMenu*)> checkMenu = [&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
            if (a->menu())
                checkMenu(a->menu());
        }
    };
    for (QAction* a : window->menuBar()->actions())
        checkMenu(a->menu());

    EXPECT_FALSE(window->showOnlySelected());
    onlySelected->trigger();
    EXPECT_TRUE(window->showOnlySelected());
    onlySelected->trigger();
    EXPECT_FALSE(window->showOnlySelected());
}

TEST_F(MainWindowTest, ToastClosesItself)
{
    auto window = makeWindow();
    window->showToast(QStringLiteral("已复制!"), QStringLiteral("提示"), 1);
    EXPECT_EQ(script.toasts, QStringList{QStringLiteral("已复制!")});
    // The real notice returns once it accepted itself on its timer.
    DialogPrompter().toast(window.get(), QStringLiteral("已复制!"), QStringLiteral("提示"), 1);
}

TEST(RavendoPluginLoading, MissingLibraryLeavesTheFunctionsNull)
{
    QTemporaryDir empty;
    const RavendoPlugin missing(empty.path());
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.getJsonLights(), nullptr);
    EXPECT_EQ(missing.showSetLightDlg(), nullptr);

    const RavendoPlugin present(QStringLiteral(LED_PROGRAM_DIR));
    ASSERT_TRUE(present.isLoaded());
    EXPECT_NE(present.getJsonLights(), nullptr);
    EXPECT_NE(present.freeJsonLights(), nullptr);
    EXPECT_NE(present.showSetLightDlg(), nullptr);
}

namespace {

QList<CaptureDeviceInfo> twoAdapters()
{
    return {device("eth0", ""), device("eth1", "")};
}

} // namespace

TEST_F(MainWindowTest, SnapshotTakesTheCanvasSelectionAndTheLampType)
{
    auto window = makeWindow();
    myScene* scene = window->scene();
    for (int x : {0, 10, 20, 30})
        scene->model()->addLamp(2, QPointF(x, 0));
    scene->model()->addLamp(5, QPointF(0, 50));
    scene->lampItem(2, 1)->setSelected(true);
    scene->lampItem(2, 3)->setSelected(true);
    scene->lampItem(5, 0)->setSelected(true); // not the current port
    scene->model()->setCurrentPort(2);
    auto* combo = window->findChild<QComboBox*>(QStringLiteral("comboBoxLamp"));
    ASSERT_GE(window->lampTypes().size(), 2u);
    combo->setCurrentIndex(1);

    // The lamps selected on the canvas and the lamp type of the combo box reach the send task.
    LiveSnapshot s = window->liveOutput().takeSnapshot();
    EXPECT_EQ(s.selectedDots, (std::vector<int>{1, 3}));
    EXPECT_TRUE(s.lampTypeFound);
    EXPECT_EQ(s.icNum, window->lampTypes()[1].icNum);

    combo->addItem(QStringLiteral("no such lamp"));
    combo->setCurrentIndex(combo->count() - 1);
    EXPECT_FALSE(window->liveOutput().takeSnapshot().lampTypeFound);

    // The tool bar's toggle reaches the next snapshot as well.
    window->findChild<QAction*>(QStringLiteral("actionshow_only_select"))->trigger();
    EXPECT_TRUE(window->liveOutput().takeSnapshot().showOnlySelected);
}

TEST_F(MainWindowTest, NetworkSettingsApplyRateAdapterAndDeviceType)
{
    FakeWire wire;
    auto window = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()));
    auto* command = window->findChild<QAction*>(QStringLiteral("actionframerateSetting"));
    ASSERT_TRUE(command && command->isEnabled());

    bool checked = false;
    whenDialogOpens([&](QDialog& d) {
        checked = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("网络设置"));
        auto* rate = d.findChild<QComboBox*>(QStringLiteral("comboBoxFrameRate"));
        auto* adapters = d.findChild<QComboBox*>(QStringLiteral("comboBoxIP"));
        auto* type = d.findChild<QComboBox*>(QStringLiteral("comboBoxDeviceType"));
        auto* check = d.findChild<QPushButton*>(QStringLiteral("pushButtonCheckDevices"));
        auto* tips = d.findChild<QLabel*>(QStringLiteral("label_Tips"));
        ASSERT_TRUE(rate && adapters && type && check && tips);
        EXPECT_EQ(rate->count(), 50);
        EXPECT_EQ(rate->currentText(), QStringLiteral("10"));
        EXPECT_EQ(adapters->count(), 2);
        EXPECT_EQ(adapters->currentIndex(), 0);
        EXPECT_EQ(type->currentText(), QStringLiteral("WIFI调试盒"));
        EXPECT_FALSE(check->isEnabled());
        type->setCurrentIndex(1);
        EXPECT_TRUE(check->isEnabled());
        EXPECT_TRUE(tips->text().startsWith(QStringLiteral("使用联机分控调试")));
        rate->setCurrentIndex(24);
        adapters->setCurrentIndex(1);
        d.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    command->trigger();
    ASSERT_TRUE(checked);
    EXPECT_EQ(window->liveOutput().frameRate(), 25);
    EXPECT_EQ(window->liveOutput().sendInterval(), 40);
    EXPECT_TRUE(window->liveOutput().sendTimerActive());
    EXPECT_EQ(window->liveOutput().deviceType(), 1);
    EXPECT_EQ(window->liveOutput().ipIndex(), 1);
    EXPECT_TRUE(window->liveOutput().pcap().isOpen()); // the new adapter is opened at once

    // Cancel changes nothing.
    whenDialogOpens([](QDialog& d) {
        d.findChild<QComboBox*>(QStringLiteral("comboBoxDeviceType"))->setCurrentIndex(0);
        d.findChild<QComboBox*>(QStringLiteral("comboBoxFrameRate"))->setCurrentIndex(0);
        d.reject();
    });
    command->trigger();
    EXPECT_EQ(window->liveOutput().frameRate(), 25);
    EXPECT_EQ(window->liveOutput().deviceType(), 1);
}

TEST_F(MainWindowTest, DeviceCheckProbesTheSubController)
{
    FakeWire wire;
    SimulatedClock clock; // the reply wait counts simulated milliseconds
    Clock::install(&clock);
    wire.clock = &clock;
    Bytes reply(80, 0);
    const Bytes head = {0xaa, 0xbb, 0x0f, 0x0e, 0xe2};
    std::copy(head.begin(), head.end(), reply.begin());
    wire.reads.push_back({FrameCaptureHandle::ReadResult::Packet, reply, 80});

    auto window = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()));
    QStringList statuses;
    whenDialogOpens([&](QDialog& d) {
        auto* type = d.findChild<QComboBox*>(QStringLiteral("comboBoxDeviceType"));
        auto* check = d.findChild<QPushButton*>(QStringLiteral("pushButtonCheckDevices"));
        auto* status = d.findChild<QLabel*>(QStringLiteral("label_device_status"));
        type->setCurrentIndex(1);
        // Each check answers from the event loop; the button waits for it.
        for (int i = 0; i < 2; ++i) { // the scripted reply answers, then nothing answers any more
            status->clear();
            check->click();
            EXPECT_FALSE(check->isEnabled());
            const QDeadlineTimer deadline(20000);
            while (status->text().isEmpty() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            statuses.append(status->text());
            EXPECT_TRUE(check->isEnabled());
        }
        d.reject();
    });
    window->findChild<QAction*>(QStringLiteral("actionframerateSetting"))->trigger();
    Clock::install(nullptr);

    EXPECT_EQ(statuses, (QStringList{QStringLiteral("已连接"), QStringLiteral("未连接")}));
    // Each check: the start command, then the probe (the debug box's frames of the send timer,
    // which runs on meanwhile, aside).
    ASSERT_TRUE(window->liveOutput().waitForSendTask(20000));
    std::vector<Bytes> commands;
    for (const Bytes& frame : wire.sent) {
        const Bytes p = payloadOf(frame);
        if (p.size() > 4 && p[0] == 0xaa && p[1] == 0xbb && p[2] == 0x06 && p[3] == 0x05)
            commands.push_back(p);
    }
    ASSERT_EQ(commands.size(), 4u);
    for (std::size_t i = 0; i < 4; i += 2) {
        EXPECT_EQ(commands[i].size(), 500u);
        EXPECT_EQ(commands[i][4], 0xe5);
        EXPECT_EQ(commands[i + 1].size(), 77u);
        EXPECT_EQ(commands[i + 1][4], 0xd1);
    }
    // Cancelled: the device type stays what it was.
    EXPECT_EQ(window->liveOutput().deviceType(), 0);
}

TEST_F(MainWindowTest, SoftwareSettingsAreKeptInConfig)
{
    auto window = makeWindow();
    auto* command = window->findChild<QAction*>(QStringLiteral("actionsoftware_setting"));
    ASSERT_TRUE(command && command->isEnabled());
    struct Box
    {
        const char* name;
        const char* key;
    };
    const Box boxes[] = {
        {"checkBoxShowCusorPos", "main/bShowCusorPosition"},
        {"checkBoxFlashCurDot", "main/bFlashCurrentDot"},
        {"checkBoxSendOneControlData", "main/bSendOneControlData"},
    };
    whenDialogOpens([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("软件设置"));
        for (const Box& b : boxes) {
            auto* box = d.findChild<QCheckBox*>(QString::fromLatin1(b.name));
            ASSERT_NE(box, nullptr) << b.name;
            EXPECT_FALSE(box->isChecked()) << b.name;
        }
        d.findChild<QCheckBox*>(QStringLiteral("checkBoxFlashCurDot"))->setChecked(true);
        d.findChild<QCheckBox*>(QStringLiteral("checkBoxSendOneControlData"))->setChecked(true);
        d.accept();
    });
    command->trigger();
    EXPECT_FALSE(window->showCursorPos());
    EXPECT_TRUE(window->flashCurrentDot());
    EXPECT_TRUE(window->sendOneControlData());
    EXPECT_TRUE(window->liveOutput().settings().flashCurrentDot);
    EXPECT_TRUE(window->liveOutput().settings().sendOneControlData);
    QSettings written(configFile(), QSettings::IniFormat);
    EXPECT_FALSE(written.value(QStringLiteral("main/bShowCusorPosition")).toBool());
    EXPECT_TRUE(written.value(QStringLiteral("main/bFlashCurrentDot")).toBool());
    EXPECT_TRUE(written.value(QStringLiteral("main/bSendOneControlData")).toBool());

    // The dialog opens with the current values; Cancel keeps them.
    whenDialogOpens([](QDialog& d) {
        auto* box = d.findChild<QCheckBox*>(QStringLiteral("checkBoxFlashCurDot"));
        EXPECT_TRUE(box->isChecked());
        box->setChecked(false);
        d.reject();
    });
    command->trigger();
    EXPECT_TRUE(window->flashCurrentDot());
}

// A window closed while its send task still sends waits a bounded time and goes; the task
// ends later on what it owns.
TEST_F(MainWindowTest, ClosingWhileATaskSendsLeavesTheTaskItsSender)
{
    FakeWire wire;
    Gate gate;
    {
        auto window = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()));
        wire.onSend = [&gate] { gate.pass(); };
        window->liveOutput().tick();
        ASSERT_TRUE(gate.waitUntilHeld());
        EXPECT_TRUE(window->close());
        EXPECT_FALSE(window->liveOutput().sendTimerActive());
    }
    gate.release();
    EXPECT_TRUE(wire.waitForSent(1));
}

namespace {

// Collects every message Qt delivers while it lives: category, then text.
class CapturedLog
{
public:
    CapturedLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&CapturedLog::handle);
    }
    ~CapturedLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    // Debug and information lines, as "category: text".
    QStringList chatter() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_chatter;
    }
    // Warnings, as "category: text".
    QStringList warnings() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_warnings;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (!s_current || (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg))
            return;
        std::lock_guard<std::mutex> lock(s_current->m_mutex);
        QStringList& lines = type == QtWarningMsg ? s_current->m_warnings : s_current->m_chatter;
        lines.append(QString::fromLatin1(context.category) + QStringLiteral(": ") + text);
    }

    static CapturedLog* s_current;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QStringList m_chatter;
    QStringList m_warnings;
};

CapturedLog* CapturedLog::s_current = nullptr;

} // namespace

// Twelve ticks of live output at 10 frames per second pass a change of test colour; none of
// it is written anywhere until a logging rule asks for the program's categories.
TEST_F(MainWindowTest, DiagnosticsAreQuietByDefaultAndSwitchedOnByRules)
{
    FakeWire wire;
    const auto twelveTicks = [&](MainWindow& window) {
        for (int i = 0; i < 12; ++i) {
            window.liveOutput().tick();
            ASSERT_TRUE(window.liveOutput().waitForSendTask(20000));
        }
    };
    {
        CapturedLog log;
        auto window = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()));
        window->scene()->model()->addLamp(0, QPointF(0, 0));
        twelveTicks(*window);
        EXPECT_TRUE(log.chatter().isEmpty()) << log.chatter().join(QLatin1Char('\n')).toStdString();
    }
    QLoggingCategory::setFilterRules(QStringLiteral("pelmark.*.debug=true"));
    CapturedLog log;
    auto window = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()));
    window->scene()->model()->addLamp(0, QPointF(0, 0));
    twelveTicks(*window);
    QLoggingCategory::setFilterRules(QString());
    const QStringList lines = log.chatter();
    EXPECT_TRUE(lines.contains(QStringLiteral("pelmark.live: test colour 1")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("pelmark.output: init adapterinfo finish!")));
}

// The system asks the program to end while it sends and a dialog is open: nothing is asked,
// the dialog goes without its changes, the layout is written beside the projects and the
// settings are kept.
TEST_F(MainWindowTest, ACloseBySignalAsksNothingAndKeepsTheLayout)
{
    const QString projects = m_dir.filePath(QStringLiteral("projects"));
    ASSERT_TRUE(QDir().mkpath(projects));
    QSettings(configFile(), QSettings::IniFormat).setValue(QStringLiteral("main/defaultPath"), projects);
    FakeWire wire;
    auto window = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()));
    QStringList written;
    window->setProjectWriter([&](const QString& path, QString&) {
        written.append(path);
        return true;
    });
    window->scene()->model()->addLamp(0, QPointF(0, 0));
    ASSERT_TRUE(window->liveOutput().sendTimerActive());

    bool dialogWasOpen = false;
    whenDialogOpens([&](QDialog& d) {
        dialogWasOpen = true;
        d.findChild<QCheckBox*>(QStringLiteral("checkBoxFlashCurDot"))->setChecked(true);
        window->closeBySignal();
        EXPECT_FALSE(d.isVisible());
    });
    window->findChild<QAction*>(QStringLiteral("actionsoftware_setting"))->trigger();
    EXPECT_TRUE(dialogWasOpen);
    const QDeadlineTimer deadline(20000);
    while (window->liveOutput().sendTimerActive() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    EXPECT_FALSE(window->liveOutput().sendTimerActive());
    EXPECT_TRUE(script.asked.isEmpty()) << script.asked.join(QLatin1Char(',')).toStdString();
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^%1/unsaved-\\d{8}-\\d{6}\\.dotj$").arg(QRegularExpression::escape(projects)))
            .match(written.first())
            .hasMatch())
        << written.first().toStdString();
    EXPECT_FALSE(window->flashCurrentDot());
    EXPECT_TRUE(QFile::exists(configFile()));
}

// Closed by a signal, the window writes its layout beside the projects only when it holds
// changes that no project file does: not for a project as it was opened or last saved, but
// after an edit since, and for a layout never saved.
TEST_F(MainWindowTest, ACloseBySignalKeepsOnlyALayoutWithUnsavedChanges)
{
    const QString project = m_dir.filePath(QStringLiteral("show.dotj"));
    {
        FakeWire wire;
        auto first = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()));
        first->scene()->model()->addLamp(0, QPointF(0, 0));
        first->scene()->model()->addLamp(0, QPointF(10, 0));
        ASSERT_TRUE(first->saveProjectFile(project, false));
    }
    const struct
    {
        const char* what;
        std::function<void(MainWindow&)> before;
        bool written;
    } cases[] = {
        {"opened", [&](MainWindow& w) { ASSERT_TRUE(w.loadProjectFile(project)); }, false},
        {"opened and a lamp added",
         [&](MainWindow& w) {
             ASSERT_TRUE(w.loadProjectFile(project));
             w.scene()->model()->addLamp(1, QPointF(50, 50));
         },
         true},
        {"a lamp added and saved",
         [&](MainWindow& w) {
             ASSERT_TRUE(w.loadProjectFile(project));
             w.scene()->model()->addLamp(1, QPointF(50, 50));
             ASSERT_TRUE(w.saveProjectFile(m_dir.filePath(QStringLiteral("other.dotj")), false));
         },
         false},
        {"drawn, never saved", [&](MainWindow& w) { w.scene()->model()->addLamp(0, QPointF(0, 0)); }, true},
        {"no lamps", [&](MainWindow&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWire wire;
        auto window = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()));
        c.before(*window);
        QStringList written;
        window->setProjectWriter([&](const QString& path, QString&) {
            written.append(path);
            return true;
        });
        ASSERT_TRUE(window->liveOutput().sendTimerActive());
        window->closeBySignal();
        const QDeadlineTimer deadline(20000);
        while (window->liveOutput().sendTimerActive() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(window->liveOutput().sendTimerActive()) << "not closed";
        EXPECT_EQ(written.size(), c.written ? 1 : 0);
        EXPECT_TRUE(script.asked.isEmpty());
    }
}

// The system asks the program to end while the close asks the operator, in the real boxes
// and file dialog: whatever step is open is dismissed, and the layout is written beside the
// projects as at any close by signal, once. Where the folder of the projects takes no file (a
// save there has just failed), the layout goes into the working folder.
TEST_F(MainWindowTest, ACloseBySignalWhileTheCloseAsksKeepsTheLayout)
{
    const QString refusing = m_dir.filePath(QStringLiteral("refusing"));
    ASSERT_TRUE(QDir().mkpath(refusing));
    const auto clickYes = [](QDialog& d) {
        auto* box = qobject_cast<QMessageBox*>(&d);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
    };
    const auto chooseFile = [refusing](QDialog& d) {
        auto* files = qobject_cast<QFileDialog*>(&d);
        ASSERT_NE(files, nullptr);
        files->selectFile(refusing + QStringLiteral("/plan.dotj"));
        d.accept(); // the file dialog's own accept, which takes the chosen name
    };
    using Step = std::function<void(QDialog&)>;
    const struct
    {
        const char* step;
        std::vector<Step> before; // how the operator got to the step that is open
        QStringList tried;        // tried before the signal's own copy, in order (beginnings)
    } cases[] = {
        {"the question", {}, {}},
        {"the file dialog", {clickYes}, {}},
        {"the failure box",
         {clickYes, chooseFile},
         {refusing + QStringLiteral("/plan.dotj"), refusing + QStringLiteral("/unsaved-")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        QSettings(configFile(), QSettings::IniFormat).setValue(QStringLiteral("main/adapterName"), "eth0");
        FakeWire wire;
        MainWindow window(nullptr, std::make_unique<DialogPrompter>(),
                          std::make_unique<FakeBackend>(wire, twoAdapters()));
        window.findChild<QTimer*>(QStringLiteral("delayTimer"))->stop();
        QStringList written;
        // The project file as the program writes it, but nowhere in the refusing folder.
        window.setProjectWriter([&](const QString& path, QString& error) {
            written.append(path);
            error = QStringLiteral("Permission denied");
            return !path.startsWith(refusing) && window.saveProjectFile(path, false, &error);
        });
        window.scene()->model()->addLamp(0, QPointF(0, 0));

        // Each dialog of the way is answered once it shows; in the one left open, the signal.
        std::function<void(std::size_t)> answer = [&](std::size_t next) {
            whenDialogOpens([&, next](QDialog& d) {
                if (next < c.before.size()) {
                    answer(next + 1);
                    c.before[next](d);
                    return;
                }
                window.closeBySignal();
                EXPECT_FALSE(d.isVisible());
            });
        };
        answer(0);
        EXPECT_TRUE(window.close());
        QCoreApplication::processEvents();

        EXPECT_FALSE(window.liveOutput().sendTimerActive());
        ASSERT_EQ(written.size(), c.tried.size() + 1) << written.join(QLatin1Char(',')).toStdString();
        for (int i = 0; i < c.tried.size(); ++i)
            EXPECT_TRUE(written.at(i).startsWith(c.tried.at(i))) << written.at(i).toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1/unsaved-\\d{8}-\\d{6}\\.dotj$")
                                           .arg(QRegularExpression::escape(m_dir.path())))
                        .match(written.last())
                        .hasMatch())
            << written.last().toStdString();
        QFile kept(written.last());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        const ProjectFile::ReadResult read = ProjectFile::read(kept.readAll());
        ASSERT_TRUE(read.ok);
        EXPECT_EQ(read.loaded.project.ports.at(0).size(), 1u);
        kept.remove();
    }
}

// config.ini cannot be saved (the disk is full): the operator is told, and the file keeps
// what it held instead of being replaced by a part of the new one.
TEST_F(MainWindowTest, ASettingsSaveThatFailsIsToldAndKeepsTheOldFile)
{
    FullFileSystem disk;
    if (!disk.mounted())
        GTEST_SKIP() << disk.reason().toStdString();
    QDir::setCurrent(disk.path());
    const QString config = disk.path() + QStringLiteral("/config.ini");
    const QByteArray old("[main]\nbShowCusorPosition=true\ndefaultPath=/projects\n");
    {
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    auto window = makeWindow();
    EXPECT_EQ(window->defaultPath(), QStringLiteral("/projects"));
    ASSERT_TRUE(disk.fill());
    EXPECT_TRUE(window->close());
    EXPECT_EQ(script.information, QStringList{QStringLiteral("配置文件config.ini保存失败!")});
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    QDir::setCurrent(m_dir.path());
}

namespace {

// config.ini as written now, by key, as the program reads it.
QMap<QString, QVariant> writtenKeys(const QString& file)
{
    QFile config(file);
    return config.open(QIODevice::ReadOnly) ? IniFileValues::read(config.readAll()).values
                                            : QMap<QString, QVariant>();
}

} // namespace

// A config.ini that an older Pelmark wrote keeps the adapter by its place in the list alone:
// there the index chooses it, the first adapter where the list is shorter (as it always did),
// the log says which, it is sent on, and the close keeps it by its name. While no adapter is
// listed the index chooses none and stays for the next start; a stored name, even an empty
// one (none chosen), and a negative index choose by no index.
TEST_F(MainWindowTest, AnOlderConfigsIndexChoosesTheAdapterWhereNoNameIsStored)
{
    const QList<CaptureDeviceInfo> one = {device("eth0", "")};
    const QList<CaptureDeviceInfo> three = {device("eth0", ""), device("eth1", ""), device("wlan0", "")};
    const struct
    {
        const char* name;
        QByteArray config;
        QList<CaptureDeviceInfo> adapters;
        int chosen;
    } cases[] = {
        {"index 0 with one adapter", "[main]\nnIPIndex=0\nbFlashCurrentDot=true\n", one, 0},
        {"index 1 with three", "[main]\nnIPIndex=1\n", three, 1},
        {"index 7 with three", "[main]\nnIPIndex=7\n", three, 0},
        {"a negative index", "[main]\nnIPIndex=-1\n", three, -1},
        {"no adapter chosen", "[main]\nnIPIndex=1\nadapterName=\n", three, -1},
        {"no index", "[main]\nbFlashCurrentDot=true\n", three, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script = Script();
        QFile::remove(configFile());
        {
            QFile file(configFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.config);
        }
        FakeWire wire;
        CapturedLog log;
        auto window = makeWindow(std::make_unique<FakeBackend>(wire, c.adapters), false, true);
        EXPECT_EQ(window->liveOutput().ipIndex(), c.chosen);
        EXPECT_TRUE(script.information.isEmpty());
        const QString chosenName = c.chosen >= 0 ? c.adapters.at(c.chosen).name : QString();
        EXPECT_EQ(window->liveOutput().adapterName(), chosenName);
        if (c.chosen >= 0) {
            EXPECT_TRUE(log.warnings().join('\n').contains(
                QStringLiteral("adapter %1 (index %2) is used").arg(chosenName).arg(c.chosen)))
                << log.warnings().join('\n').toStdString();
        }
        window->scene()->model()->addLamp(window->scene()->model()->currentPort(), QPointF(0, 0));
        window->liveOutput().tick();
        ASSERT_TRUE(window->liveOutput().waitForSendTask(20000));
        EXPECT_EQ(wire.sent.empty(), c.chosen < 0);
        script.answers.push_back(QMessageBox::No);
        EXPECT_TRUE(window->close());
        const QMap<QString, QVariant> written = writtenKeys(configFile());
        EXPECT_EQ(written.value(QStringLiteral("main/adapterName")).toString(), chosenName);
        EXPECT_EQ(written.value(QStringLiteral("main/nIPIndex")).toInt(), c.chosen);
    }

    // No adapter listed: none is chosen, and the file keeps the index and names no adapter, so
    // that a start with the adapter there chooses it.
    QFile::remove(configFile());
    {
        QFile file(configFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[main]\nnIPIndex=0\n");
    }
    FakeWire wire;
    auto none = makeWindow(std::make_unique<FakeBackend>(wire, QList<CaptureDeviceInfo>()), false, true);
    EXPECT_EQ(none->liveOutput().ipIndex(), -1);
    EXPECT_TRUE(none->close());
    QMap<QString, QVariant> written = writtenKeys(configFile());
    EXPECT_EQ(written.value(QStringLiteral("main/nIPIndex")).toInt(), 0);
    EXPECT_FALSE(written.contains(QStringLiteral("main/adapterName")));
    auto listed = makeWindow(std::make_unique<FakeBackend>(wire, one), false, true);
    EXPECT_EQ(listed->liveOutput().ipIndex(), 0);
    EXPECT_TRUE(listed->close());
    EXPECT_EQ(writtenKeys(configFile()).value(QStringLiteral("main/adapterName")).toString(),
              QStringLiteral("eth0"));
}

// A config.ini that begins with a UTF-8 byte-order mark (as editors that save UTF-8 with one
// write it) is read as it stands, nothing told or set aside; the close writes it back with its
// other keys.
TEST_F(MainWindowTest, AConfigWithAByteOrderMarkIsRead)
{
    const QByteArray digest = PelmarkConfig::codeDigest(QStringLiteral("x7"));
    {
        QFile file(configFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xef\xbb\xbf[main]\r\nbShowCusorPosition=true\r\nbFlashCurrentDot=true\r\n"
                   "defaultPath=/home/op/\xe7\x81\xaf\r\nbSendOneControlData=true\r\nnIPIndex=1\r\n"
                   "adapterName=eth1\r\nexportCodeDigest=" +
                   digest + "\r\n[tool]\r\nname=\xe7\x81\xaf\r\n");
    }
    FakeWire wire;
    auto window = makeWindow(std::make_unique<FakeBackend>(wire, twoAdapters()), false, true);
    EXPECT_TRUE(script.information.isEmpty()) << script.details.join('\n').toStdString();
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("config.ini.unreadable-*")}).isEmpty());
    EXPECT_TRUE(window->showCursorPos());
    EXPECT_TRUE(window->flashCurrentDot());
    EXPECT_TRUE(window->sendOneControlData());
    EXPECT_EQ(window->defaultPath(), QStringLiteral("/home/op/\u706f"));
    EXPECT_EQ(window->liveOutput().ipIndex(), 1);

    EXPECT_TRUE(window->close());
    const QMap<QString, QVariant> written = writtenKeys(configFile());
    EXPECT_EQ(written.value(QStringLiteral("main/defaultPath")), QVariant(QStringLiteral("/home/op/\u706f")));
    EXPECT_EQ(written.value(QStringLiteral("main/adapterName")), QVariant(QStringLiteral("eth1")));
    EXPECT_EQ(written.value(QStringLiteral("main/exportCodeDigest")).toByteArray(), digest);
    EXPECT_EQ(written.value(QStringLiteral("tool/name")), QVariant(QStringLiteral("\u706f")));
}

// The close keeps the keys of config.ini that are not the program's (another tool's section)
// when the file was set aside for a value that could not be read, and when one of them would
// take the file past the bound the reader takes: that one is left out, and the log names it.
TEST_F(MainWindowTest, TheCloseKeepsTheOtherKeysAndLogsWhatWasLeftOut)
{
    const QByteArray config = "[main]\ndefaultPath=/projects\nbFlashCurrentDot=@Rect(1 2 3 4)\n"
                              "[tool]\nkeep=me\nlist=a, \xe9\nbig=" +
                              QByteArray(600000, '\xe9') + "\n";
    {
        QFile file(configFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(config), config.size());
    }
    CapturedLog log;
    auto window = makeWindow(std::make_unique<ThreeAdapters>(), false, true);
    ASSERT_EQ(script.information,
              QStringList{QStringLiteral("配置文件config.ini中有无法读取的设置,已使用默认值!")});
    ASSERT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("config.ini.unreadable-*")}).size(), 1);
    EXPECT_FALSE(QFile::exists(configFile()));

    EXPECT_TRUE(window->close());
    const QMap<QString, QVariant> written = writtenKeys(configFile());
    EXPECT_EQ(written.value(QStringLiteral("main/defaultPath")), QVariant(QStringLiteral("/projects")));
    EXPECT_EQ(written.value(QStringLiteral("tool/keep")), QVariant(QStringLiteral("me")));
    EXPECT_EQ(written.value(QStringLiteral("tool/list")),
              QVariant(QStringList{QStringLiteral("a"), QStringLiteral("\u00e9")}));
    EXPECT_FALSE(written.contains(QStringLiteral("tool/big")));
    EXPECT_TRUE(log.warnings().contains(
        QStringLiteral("pelmark.window: config.ini was written without these keys of the file: tool/big (the "
                       "file would take more than 1048576 bytes)")))
        << log.warnings().join('\n').toStdString();
}
