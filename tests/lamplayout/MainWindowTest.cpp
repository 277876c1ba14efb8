#include "Lamp.h"
#include "MainWindow.h"
#include "PelmarkPrompter.h"
#include "QtTestApp.h"
#include "RavendoPlugin.h"
#include "myScene.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include <deque>

namespace {

struct Script
{
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<QString> fileNames;
    QStringList asked;       // titles of questions and file dialogs, in order
    QStringList information; // fixed texts of information boxes
};

class ScriptedPrompter final : public PelmarkPrompter
{
public:
    explicit ScriptedPrompter(Script& script) : m_script(script) {}
    QMessageBox::StandardButton question(QWidget*, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons) override
    {
        m_script.asked.append(title + QLatin1Char('|') + text);
        if (m_script.answers.empty())
            return QMessageBox::Cancel;
        const QMessageBox::StandardButton answer = m_script.answers.front();
        m_script.answers.pop_front();
        return answer;
    }
    QString saveFileName(QWidget*, const QString& title, const QString&, const QString& filter) override
    {
        m_script.asked.append(title + QLatin1Char('|') + filter);
        if (m_script.fileNames.empty())
            return QString();
        const QString name = m_script.fileNames.front();
        m_script.fileNames.pop_front();
        return name;
    }
    void information(QWidget*, const QString&, const QString& text, const QString&) override
    {
        m_script.information.append(text);
    }

private:
    Script& m_script;
};

class ThreeAdapters final : public CaptureBackend
{
public:
    bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString&) override
    {
        for (const char* name : {"eth0", "eth1", "eth2"})
            devices.append(CaptureDeviceInfo{QString::fromLatin1(name), QString(), false, {}});
        return true;
    }
    std::unique_ptr<CaptureHandle> open(const QString&, const CaptureOpenOptions&, CaptureOpenError& failure,
                                        QString&) override
    {
        failure = CaptureOpenError::Failed;
        return nullptr;
    }
};

// Each test runs in its own working folder, where config.ini lives.
class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qtTestApp();
        m_oldCwd = QDir::currentPath();
        ASSERT_TRUE(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
    }
    void TearDown() override { QDir::setCurrent(m_oldCwd); }

    std::unique_ptr<MainWindow> makeWindow()
    {
        return std::make_unique<MainWindow>(nullptr, std::make_unique<ScriptedPrompter>(script),
                                            std::make_unique<ThreeAdapters>());
    }
    QString configFile() const { return m_dir.filePath(QStringLiteral("config.ini")); }

    Script script;
    QTemporaryDir m_dir;
    QString m_oldCwd;
};

} // namespace

TEST_F(MainWindowTest, FirstStartWithoutConfigUsesDefaultsAndWritesThemOnClose)
{
    auto window = makeWindow();
    EXPECT_EQ(window->ipIndex(), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pelmark V2.37"));
    EXPECT_EQ(window->scene()->portCount(), 12);
    EXPECT_EQ(window->scene()->canvasStartX, -1000);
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
    EXPECT_EQ(written.value(QStringLiteral("main/nIPIndex")).toInt(), 0);
}

TEST_F(MainWindowTest, ConfiguredDeviceIndexOutsideTheListBecomesZero)
{
    struct Case { int configured; int expected; };
    for (const Case c : {Case{7, 0}, Case{-2, 0}, Case{2, 2}, Case{1, 1}}) {
        {
            QSettings settings(configFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("main/nIPIndex"), c.configured);
            settings.setValue(QStringLiteral("main/defaultPath"), QStringLiteral("/projects"));
        }
        auto window = makeWindow();
        EXPECT_EQ(window->ipIndex(), c.expected) << c.configured;
        EXPECT_EQ(window->defaultPath(), QStringLiteral("/projects"));
    }
}

TEST_F(MainWindowTest, ClosingWithLampsAsksToSave)
{
    struct Case
    {
        const char* name;
        QMessageBox::StandardButton answer;
        QString fileName;      // chosen in the save dialog; empty means cancelled
        bool writeSucceeds;
        bool closes;
        QString expectedWrite; // empty: nothing written
    };
    const QString folder = m_dir.path();
    const Case cases[] = {
        {"yes, name with two dots", QMessageBox::Yes, folder + "/a.b.dotj", true, true, folder + "/a.dotj"},
        {"yes, dialog cancelled", QMessageBox::Yes, QString(), true, true, QString()},
        {"no", QMessageBox::No, QString(), true, true, QString()},
        {"cancel", QMessageBox::Cancel, QString(), true, false, QString()},
        {"yes, but the file cannot be written", QMessageBox::Yes, folder + "/c.dotj", false, false, folder + "/c.dotj"},
    };
    for (const Case& c : cases) {
        QFile::remove(configFile());
        script = Script();
        script.answers.push_back(c.answer);
        if (!c.fileName.isEmpty())
            script.fileNames.push_back(c.fileName);
        auto window = makeWindow();
        QStringList written;
        window->setProjectWriter([&](const QString& path) {
            written.append(path);
            return c.writeSucceeds;
        });
        window->scene()->addLamp(0, QPointF(0, 0));

        EXPECT_EQ(window->close(), c.closes) << c.name;
        ASSERT_FALSE(script.asked.isEmpty()) << c.name;
        EXPECT_EQ(script.asked.first(), QStringLiteral("保存|是否保存当前工程?")) << c.name;
        if (c.answer == QMessageBox::Yes) {
            EXPECT_EQ(script.asked.value(1), QStringLiteral("保存|dotj(*.dotj)")) << c.name;
        }
        EXPECT_EQ(written, c.expectedWrite.isEmpty() ? QStringList() : QStringList{c.expectedWrite}) << c.name;
        // Whatever the answer: the send timer stops and config.ini is written.
        EXPECT_FALSE(window->sendTimerActive()) << c.name;
        EXPECT_TRUE(QFile::exists(configFile())) << c.name;
        if (!c.fileName.isEmpty()) {
            EXPECT_EQ(QSettings(configFile(), QSettings::IniFormat).value("main/defaultPath").toString(), folder)
                << c.name;
        }
    }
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

    struct Case { QModelIndex row; int control; int port; };
    const Case cases[] = {
        {QModelIndex(), 9, 9},                       // no current row: unchanged
        {model.index(0, 0), 2, 0},                   // a control row
        {model.index(0, 0, model.index(0, 0)), 2, 3}, // a port row takes its parent's control
        {model.index(0, 1, model.index(0, 0)), 2, 3}, // the count column reads column 0
        {model.index(1, 0), 9, 9},                   // any other text: unchanged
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

TEST_F(MainWindowTest, MenusNameEveryCommandAndOnlyAvailableOnesAreEnabled)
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
    EXPECT_FALSE(open->isEnabled());
    EXPECT_EQ(open->text(), QStringLiteral("打开工程"));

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
    SUCCEED(); // returning at all is the behaviour: the box accepted itself on its timer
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
