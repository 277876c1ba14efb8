#pragma once

#include "CButtonST.h"
#include "LanguageCatalog.h"
#include "PropertyPanel.h"
#include "PropertyPanelStack.h"
#include "ScriptedPrompter.h"
#include "TaviscoView.h"
#include "TextCodec.h"
#include "ViewFakes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

// The source language file `name` as the program folder holds it (UTF-16 with a mark), in
// `folder`/Language, with setting.ini choosing it.
inline void installLanguageFile(const QString& folder, const QString& name)
{
    QDir(folder).mkpath(QStringLiteral("Language"));
    QFile source(QStringLiteral(LED_SOURCE_DIR "/resources/Language/") + name + QStringLiteral(".ini"));
    source.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(source.readAll());
    QFile target(folder + QStringLiteral("/Language/") + name + QStringLiteral(".ini"));
    target.open(QIODevice::WriteOnly);
    target.write("\xFF\xFE", 2);
    target.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// One view with its panels beside it, on an output window without a screen; every preview
// played and every hook called is recorded.
class PanelFixture : public ::testing::Test
{
protected:
    struct Played
    {
        int kind;
        WINDOWATTRIBUTE record;
    };

    void SetUp() override
    {
        installLanguageFile(m_dir.path(), QStringLiteral("English"));
        m_catalog.selectLanguage(m_dir.path() + QLatin1Char('/'), 0x0409);
        m_catalog.loadLanguage(QStringLiteral("English"));
        LanguageCatalog::install(&m_catalog);
        Prompter::install(&prompter);
        view.OnInitialUpdate();
        view.previews().setPlayObserver([this](int kind, const WINDOWATTRIBUTE& record) {
            played.push_back({kind, record});
        });
        PanelHooks hooks;
        hooks.setLineType = [this](int type) { lineTypes.push_back(type); };
        hooks.enableTracking = [this](bool on) { tracking = on; };
        hooks.loadBackImage = [this](const QString& path) {
            backImages << path;
            return true;
        };
        hooks.setPictureMode = [this](bool flag, int mode) {
            pictureFlag = flag;
            pictureMode = mode;
        };
        hooks.screenSize = [] { return QSize(400, 300); };
        hooks.saveAreaConfig = [this] { calls.push_back("saveAreaConfig"); };
        hooks.updateAreaRect = [this] { calls.push_back("updateAreaRect"); };
        hooks.programChanged = [this] { calls.push_back("programChanged"); };
        panels = std::make_unique<PropertyPanelStack>(view, view.previews(), hooks);
        view.setPanels(panels.get());
    }

    void TearDown() override
    {
        panels.reset();
        view.StopPreviews();
        Prompter::install(nullptr);
        LanguageCatalog::install(nullptr);
        EXPECT_EQ(prompter.unansweredCount(), 0u);
    }

    // A page with one new window of `kind`, selected (its panel loaded and previewed).
    PropertyPanel& addWindow(int kind)
    {
        if (view.program().GetPageCount() == 0)
            view.AddPage(0);
        view.SelectTreeItem(0, -1);
        view.AddWindow(kind);
        return *panels->windowPanel(kind);
    }

    PLAYITEMINFO item(int window = 0, int index = 0) const
    {
        PlayItemRef ref;
        view.program().GetItem(ref, 0, window, index);
        return ref ? ref->value() : PLAYITEMINFO{};
    }

    PLAYWINDOWINFO windowRecord(int window = 0) const
    {
        PLAYWINDOWINFO info;
        view.program().GetWindow(info, 0, window);
        return info;
    }

    void editItem(int window, int index, const std::function<void(PLAYITEMINFO&)>& change)
    {
        PlayItemRef ref;
        view.program().GetItem(ref, 0, window, index);
        ref->edit(change);
    }

    // What the user does: typing into an edit, choosing a list entry, clicking.
    static void type(QLineEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        emit edit->textEdited(text);
    }
    static void choose(QComboBox* list, int index)
    {
        ASSERT_NE(list, nullptr);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    // A file of `bytes` in the test's folder; its path.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }

    const Played& lastPreview() const { return played.back(); }
    static QString text(const WINDOWATTRIBUTE& record)
    {
        return TextCodec::fromFixed(record.effectBlock.szText);
    }

    QTemporaryDir m_dir;
    LanguageCatalog m_catalog;
    ScriptedPrompter prompter;
    FakeOutput output;
    FakeFrame frame;
    CTaviscoView view{output, frame};
    std::unique_ptr<PropertyPanelStack> panels;
    std::vector<Played> played;
    std::vector<int> lineTypes;
    bool tracking = true;
    QStringList backImages;
    bool pictureFlag = false;
    int pictureMode = -1;
    std::vector<std::string> calls;
};
