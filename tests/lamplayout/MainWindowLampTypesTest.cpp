/*
 * Checks how the window's lamp-type list and lamp combo follow the lamp-settings plug-in. A
 * recording prompter keeps every information text and answers every other prompt with Cancel or no
 * name. An adapter that is listed but never opens keeps output from reaching a real network. Each
 * test moves the working folder to a temporary one, so config.ini is written there, and stops the
 * start-up timer. runLampSettings answers the plug-in's modal dialog from a timer, because
 * triggering the command does not return until that dialog closes.
 */
#include "LightDatCodec.h"
#include "MainWindow.h"
#include "PelmarkPrompter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class RecordingPrompter final : public PelmarkPrompter
{
public:
    explicit RecordingPrompter(QStringList& information) : m_information(information) {}
    QMessageBox::StandardButton question(QWidget*, const QString&, const QString&,
                                         QMessageBox::StandardButtons) override
    {
        // Cancel to every question, so no test continues into a save.
        return QMessageBox::Cancel;
    }
    // Empty names act as cancelled file dialogs.
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    void information(QWidget*, const QString&, const QString& text, const QString&) override
    {
        m_information.append(text);
    }
    void toast(QWidget*, const QString&, const QString&, int) override {}

private:
    QStringList& m_information;
};

class OneAdapter final : public CaptureBackend
{
public:
    bool findAllDevices(QList<CaptureDeviceInfo>& devices, QString&) override
    {
        devices.append(CaptureDeviceInfo{QStringLiteral("eth0"), QString(), false, {}});
        return true;
    }
    std::unique_ptr<CaptureHandle> open(const QString&, const CaptureOpenOptions&, CaptureOpenError& failure,
                                        QString&) override
    {
        // Every open fails and returns no handle. The window then reports the failure, a notice
        // the second test removes.
        failure = CaptureOpenError::Failed;
        return nullptr;
    }
};

QStringList comboNames(MainWindow& window)
{
    auto* combo = window.findChild<QComboBox*>(QStringLiteral("comboBoxLamp"));
    QStringList names;
    // If the combo is not found, the result is an empty list.
    for (int i = 0; combo && i < combo->count(); ++i)
        names << combo->itemText(i);
    return names;
}

QStringList typeNames(const MainWindow& window)
{
    QStringList names;
    for (const LampTypeRecord& type : window.lampTypes())
        names << type.name;
    return names;
}

// The window runs its lamp-settings command; `inDialog` acts in the plug-in's lamp list
// dialog as soon as it is up, and the dialog is then closed with OK.
void runLampSettings(MainWindow& window, const std::function<void(QDialog&)>& inDialog)
{
    // The callback runs inside the dialog's event loop. It polls every cycle until a modal dialog
    // is active, then stops itself so it acts only once.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            closer.stop();
            inDialog(*dialog);
            dialog->accept();
        }
    });
    closer.start(0);
    window.findChild<QAction*>(QStringLiteral("actionlightSetting"))->trigger();
}

class MainWindowLampTypes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        // Restored in TearDown, so later tests see the old working folder.
        QDir::setCurrent(m_dir.path()); // config.ini goes here
    }
    void TearDown() override { QDir::setCurrent(m_oldCwd); }

    std::unique_ptr<MainWindow> makeWindow()
    {
        auto window = std::make_unique<MainWindow>(
            nullptr, std::make_unique<RecordingPrompter>(m_information), std::make_unique<OneAdapter>());
        // No start-up project dialog: these tests run no project.
        window->findChild<QTimer*>(QStringLiteral("delayTimer"))->stop();
        return window;
    }

    QTemporaryDir m_dir;
    QString m_oldCwd;
    QStringList m_information;
};

} // namespace

TEST_F(MainWindowLampTypes, WithoutThePluginTheBuiltInTypesAndTheCommandSaysSo)
{
    // The test program's folder holds no libRavendo.so.
    ASSERT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + "/libRavendo.so"));
    auto window = makeWindow();
    // Without the plug-in, the combo and the type list both hold the two built-in types.
    EXPECT_EQ(comboNames(*window), QStringList({"TM1812", "DMX512"}));
    EXPECT_EQ(typeNames(*window), QStringList({"TM1812", "DMX512"}));

    auto* command = window->findChild<QAction*>(QStringLiteral("actionlightSetting"));
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_EQ(m_information, QStringList{QString::fromUtf8("灯具设置插件不可用")});
    // Running the command without the plug-in leaves the list as it was.
    EXPECT_EQ(typeNames(*window), QStringList({"TM1812", "DMX512"})); // not appended twice
}

TEST_F(MainWindowLampTypes, LampSettingsEditsThePluginsTypesAndReadsThemAgain)
{
    QTemporaryDir pluginDir;
    ASSERT_TRUE(pluginDir.isValid());
    // LED_PROGRAM_DIR is supplied by the build; the copy puts the plug-in next to a Light.dat the
    // test controls.
    ASSERT_TRUE(QFile::copy(LED_PROGRAM_DIR "/libRavendo.so", pluginDir.filePath("libRavendo.so")));
    LightInfo alpha;
    alpha.name = "Alpha";
    alpha.pins = {1, 2, 3};
    LightInfo chinese;
    chinese.name = QString::fromUtf8("灯具");
    chinese.icNum = 20;
    QFile file(pluginDir.filePath("Light.dat"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The two records differ: the first sets name and pins, the second name and icNum.
    file.write(LightDatCodec::encode({alpha, chinese}));
    file.close();

    auto window = makeWindow();
    window->bindLampPlugin(pluginDir.path());
    // The dialog is closed with nothing changed, and the window then shows the plug-in's types in
    // place of the built-in ones.
    runLampSettings(*window, [](QDialog&) {});
    EXPECT_EQ(typeNames(*window), QStringList({"Alpha", QString::fromUtf8("灯具")}));
    EXPECT_EQ(comboNames(*window), typeNames(*window));
    ASSERT_EQ(window->lampTypes().size(), 2u);
    // The pin numbers 1, 2, 3 come back as one byte each.
    EXPECT_EQ(window->lampTypes()[0].pins, QByteArray("\x01\x02\x03"));
    EXPECT_EQ(window->lampTypes()[1].icNum, 20);

    // A lamp type deleted in the plug-in's dialog is gone from the window's list too.
    runLampSettings(*window, [](QDialog& dialog) {
        // The click leaves only the second type, so it removed the first entry.
        dialog.findChild<QAbstractButton*>(QStringLiteral("delete"))->click();
    });
    EXPECT_EQ(typeNames(*window), QStringList{QString::fromUtf8("灯具")});
    EXPECT_EQ(comboNames(*window), QStringList{QString::fromUtf8("灯具")});
    // The live send timer runs from the start; on a slow run it has tried the test's
    // adapter, which never opens, while the dialog was up. That notice is not the dialog's.
    m_information.removeAll(QStringLiteral("打开网卡出错!"));
    EXPECT_TRUE(m_information.isEmpty());
}
