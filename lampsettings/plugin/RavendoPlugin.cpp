#include "RavendoExports.h"

#include "CRavendoApp.h"
#include "CSetLightDlg.h"
#include "LightsJson.h"
#include "QtPrompter.h"
#include "RavendoLog.h"

#include <QApplication>
#include <QFileInfo>

#include <dlfcn.h>

#include <cstring>

#define RAVENDO_EXPORT __attribute__((visibility("default")))

namespace {

// Folder of this library's own file, where Light.dat lives.
QString GetModuleDirectory()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&GetModuleDirectory), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QLatin1Char('/');
}

// The library is ready as soon as the host's load call returns, and lives until unload.
struct RavendoInstance
{
    CRavendoApp app{GetModuleDirectory()};
    RavendoInstance()
    {
        app.InitIcNames();
        app.LoadLights();
    }
};

RavendoInstance theApp;

} // namespace

extern "C" RAVENDO_EXPORT char* getJsonLights(void)
{
    const std::string text = LightsJson::BuildLightsJson(theApp.app.lights());
    if (text.empty())
        return nullptr;
    char* buffer = new char[text.size() + 1];
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

extern "C" RAVENDO_EXPORT void freeJsonLights(char* json)
{
    delete[] json;
}

extern "C" RAVENDO_EXPORT int showSetLightDlg(void)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qCWarning(lcRavendo) << "showSetLightDlg needs a Qt widget application in the host";
        return 0;
    }
    static QtPrompter prompter;
    CSetLightDlg dialog(theApp.app, prompter, QApplication::activeWindow());
    dialog.exec();
    return 1;
}
