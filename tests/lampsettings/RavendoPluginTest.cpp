#include "GoldenBytes.h"
#include "RavendoExports.h"
#include "RavendoTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// A copy of the built plug-in in a folder of its own, loaded from there, so that it
// reads and writes the Light.dat of that folder.
class LoadedPlugin
{
public:
    explicit LoadedPlugin(const QString& folder)
    {
        const QString path = QDir(folder).filePath("libRavendo.so");
        if (!QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/libRavendo.so"), path))
            return;
        m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            return;
        getJson = reinterpret_cast<GetJsonLightsFn>(dlsym(m_handle, "getJsonLights"));
        freeJson = reinterpret_cast<FreeJsonLightsFn>(dlsym(m_handle, "freeJsonLights"));
        showDialog = reinterpret_cast<ShowSetLightDlgFn>(dlsym(m_handle, "showSetLightDlg"));
    }
    ~LoadedPlugin()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    bool ok() const { return getJson && freeJson && showDialog; }

    // The JSON text, or "(null)" for a null pointer.
    std::string json()
    {
        char* text = getJson();
        const std::string copy = text ? std::string(text) : std::string("(null)");
        freeJson(text);
        return copy;
    }

    GetJsonLightsFn getJson = nullptr;
    FreeJsonLightsFn freeJson = nullptr;
    ShowSetLightDlgFn showDialog = nullptr;

private:
    void* m_handle = nullptr;
};

class RavendoPlugin : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString lightDat() const { return m_dir.filePath("Light.dat"); }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(RavendoPlugin, DefaultTypesWithoutLightDat)
{
    LoadedPlugin plugin(m_dir.path());
    ASSERT_TRUE(plugin.ok()) << dlerror();

    char* first = plugin.getJson();
    char* second = plugin.getJson();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_STREQ(first, second);
    const std::string text = first;
    plugin.freeJson(first);
    plugin.freeJson(second);
    plugin.freeJson(nullptr);

    EXPECT_NE(text.find("\"count\" : 2"), std::string::npos);
    EXPECT_NE(text.find("\"light-name\" : \"TM1812\""), std::string::npos);
    EXPECT_NE(text.find("\"light-name\" : \"DMX512\""), std::string::npos);
    EXPECT_FALSE(QFile::exists(lightDat()));
}

TEST_F(RavendoPlugin, ReadsItsOwnFolder)
{
    LightInfo lamp;
    lamp.name = QString::fromUtf8("灯具");
    lamp.pins = {1, 2, 3};
    writeFileBytes(lightDat(), LightDatCodec::encode({lamp}));
    LoadedPlugin plugin(m_dir.path());
    ASSERT_TRUE(plugin.ok());
    const std::string text = plugin.json();
    EXPECT_NE(text.find(R"("light-name" : "\u706f\u5177")"), std::string::npos) << text;
    EXPECT_NE(text.find("\"count\" : 1"), std::string::npos);
}

// Loading does no file work: the first call reads the Light.dat that is there by then.
TEST_F(RavendoPlugin, ReadsLightDatOnTheFirstCallNotAtLoad)
{
    LoadedPlugin plugin(m_dir.path());
    ASSERT_TRUE(plugin.ok());
    LightInfo lamp;
    lamp.name = QStringLiteral("Late");
    writeFileBytes(lightDat(), LightDatCodec::encode({lamp}));
    const std::string text = plugin.json();
    EXPECT_NE(text.find("\"light-name\" : \"Late\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"count\" : 1"), std::string::npos);
}

TEST_F(RavendoPlugin, EmptyLibraryGivesANullPointer)
{
    writeFileBytes(lightDat(), GoldenBytes().i32(0).bytes());
    LoadedPlugin plugin(m_dir.path());
    ASSERT_TRUE(plugin.ok());
    EXPECT_EQ(plugin.json(), "(null)");
}

TEST_F(RavendoPlugin, LampListDialogRunsModallyOverTheHost)
{
    LoadedPlugin plugin(m_dir.path());
    ASSERT_TRUE(plugin.ok());
    EXPECT_EQ(plugin.showDialog(), 0); // no widget application yet: nothing is shown

    int argc = 1;
    char name[] = "ravendo_plugin_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // Close the dialog as soon as it is up.
    QString title;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->accept();
        }
    });
    closer.start(0);
    EXPECT_EQ(plugin.showDialog(), 1);
    EXPECT_EQ(title, QString::fromUtf8("设置灯具"));
}

// A Light.dat that cannot be read whole is told to the operator once, in words and with the
// file's name, by the call that read it, not again by later calls.
TEST_F(RavendoPlugin, ALightDatThatCannotBeReadIsToldOnce)
{
    LightInfo lamp;
    lamp.name = QStringLiteral("Whole");
    QByteArray bytes = LightDatCodec::encode({lamp, lamp});
    bytes.chop(3); // the second record cut short
    writeFileBytes(lightDat(), bytes);
    LoadedPlugin plugin(m_dir.path());
    ASSERT_TRUE(plugin.ok());

    int argc = 1;
    char name[] = "ravendo_plugin_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QStringList told;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told << box->text();
            box->accept();
        }
    });
    closer.start(0);
    const std::string first = plugin.json();
    const std::string second = plugin.json();
    EXPECT_EQ(first, second);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(lightDat())) << told.front().toStdString();
}
