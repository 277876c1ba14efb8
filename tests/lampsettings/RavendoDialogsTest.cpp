/*
 * Drives the lamp-type dialogs through their widgets, found by object name, on a CRavendoApp
 * rooted in a temporary folder. The fixture builds the app, loads the IC names and then the lamp
 * list, and gives each dialog a ScriptedPrompter so tests can read back the message texts.
 * CSetLightModelDlg adds or edits one type and saves the library to Light.dat. CSetLightDlg lists
 * the types, deletes them and runs the editor through a runner the tests replace. Checks look at
 * the dialog's widgets, the app's list and the file on disk.
 */
#include "CRavendoApp.h"
#include "CSetLightDlg.h"
#include "CSetLightModelDlg.h"
#include "RavendoTestSupport.h"
#include "ScriptedPrompter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text shown when the pin-count field holds anything other than a whole number from 0 to 64.
const QString kBadPinCount = QString::fromUtf8("请输入一个介于 0 和 64 之间的整数。");

template <typename T> T* child(QObject& parent, const char* name)
{
    // A missing widget adds a failure naming it, so a renamed widget is reported by name.
    T* widget = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QComboBox* pinCombo(QObject& dlg, int k)
{
    // Pin combos are named pin1, pin2 and so on, counting from 1.
    return dlg.findChild<QComboBox*>(QStringLiteral("pin%1").arg(k));
}

// Entries selected in pin combos 1..count.
std::vector<int> shownPins(QObject& dlg, int count)
{
    // currentIndex -1 means no entry is selected; entry 0 is the blank one.
    std::vector<int> shown;
    for (int k = 1; k <= count; ++k)
        shown.push_back(pinCombo(dlg, k)->currentIndex());
    return shown;
}

void chooseFromIcMenu(QObject& dlg, const QString& label)
{
    for (QAction* action : child<QMenu>(dlg, "icMenu")->findChildren<QAction*>()) {
        if (action->text() == label) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << label.toStdString();
}

class RavendoDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<CRavendoApp>(m_dir.path());
        m_app->InitIcNames();
        // With no Light.dat in the new folder, the app starts from the two default types, and
        // nothing is written until a save.
        m_app->LoadLights();
    }

    // bEdit 0 opens the editor for a new type; 1 opens the type with the given name.
    std::unique_ptr<CSetLightModelDlg> editor(int bEdit = 0, const QString& name = QString())
    {
        auto dlg = std::make_unique<CSetLightModelDlg>(*m_app, m_prompter, bEdit, name);
        return dlg;
    }
    // Texts of the message boxes shown since the last clearMessages().
    QStringList messages() const
    {
        QStringList texts;
        const auto shown = m_prompter.shown();
        for (size_t i = m_firstMessage; i < shown.size(); ++i) {
            // Only OK message boxes are expected; a question box here would need an answer that
            // none is scripted for.
            EXPECT_EQ(shown[i].kind, ScriptedPrompter::Kind::Message);
            EXPECT_EQ(shown[i].buttons, MessageButtons::Ok);
            texts << shown[i].text;
        }
        return texts;
    }
    void clearMessages() { m_firstMessage = m_prompter.shown().size(); }
    // Names a new type and presses its save button; true when the dialog closed.
    static bool save(CSetLightModelDlg& dlg, const QString& name = QString())
    {
        if (!name.isNull())
            child<QLineEdit>(dlg, "lightName")->setText(name);
        child<QAbstractButton>(dlg, "save")->click();
        // A refused save leaves the dialog open, so its result is not Accepted.
        return dlg.result() == QDialog::Accepted;
    }
    QString lightDat() const { return m_dir.filePath("Light.dat"); }

    QTemporaryDir m_dir;
    std::unique_ptr<CRavendoApp> m_app;
    // Boxes with an OK button only: the answer does not matter, so none is scripted.
    ScriptedPrompter m_prompter{[](const QString&) {}};
    size_t m_firstMessage = 0;
};

} // namespace

TEST_F(RavendoDialogs, NewTypeStartsWithLpd1109AndNinePinsInRgbOrder)
{
    auto dlg = editor();
    EXPECT_EQ(child<QComboBox>(*dlg, "icName")->currentText(), "LPD1109");
    EXPECT_EQ(child<QLineEdit>(*dlg, "pinCount")->text(), "9");
    EXPECT_EQ(shownPins(*dlg, 9), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Item 0 is blank, so item 9 of the combo is B3, the ninth RGB label.
    EXPECT_EQ(pinCombo(*dlg, 1)->itemText(9), "B3");
    EXPECT_FALSE(pinCombo(*dlg, 10)->isEnabled());
    EXPECT_EQ(child<QLabel>(*dlg, "balanceRedText")->text(), "100%");

    ASSERT_TRUE(save(*dlg, "Strip"));
    // The new type is appended after the two defaults.
    ASSERT_EQ(m_app->lights().size(), 3u);
    const LightInfo& added = m_app->lights().back();
    EXPECT_EQ(added.name, "Strip");
    EXPECT_EQ(added.icNum, 0);
    EXPECT_EQ(added.pins, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(messages().isEmpty());

    const auto onDisk = lightsOnDisk(lightDat());
    ASSERT_EQ(onDisk.size(), 3u);
    EXPECT_EQ(onDisk[0], defaultLights()[0]);
    EXPECT_EQ(onDisk[2], added);
}

TEST_F(RavendoDialogs, ColourOrderAndRgbwDecideThePins)
{
    auto grb = editor();
    child<QLineEdit>(*grb, "pinCount")->setText("4");
    child<QAbstractButton>(*grb, "orderGRB")->click();
    // The fourth combo stays unselected (-1) after the GRB choice.
    EXPECT_EQ(shownPins(*grb, 4), (std::vector<int>{2, 1, 3, -1}));
    ASSERT_TRUE(save(*grb, "GRB"));
    // An unselected combo is stored as 65535, the 16-bit pattern of -1.
    EXPECT_EQ(m_app->lights().back().pins, (std::vector<uint16_t>{2, 1, 3, 65535}));

    auto rgbw = editor();
    child<QAbstractButton>(*rgbw, "rgbw")->click();
    child<QLineEdit>(*rgbw, "pinCount")->setText("8");
    // In RGBW mode each combo lists the blank entry and two groups of four labels for 8 pins.
    const QStringList labels = {" ", "R1", "G1", "B1", "W1", "R2", "G2", "B2", "W2"};
    for (int k = 1; k <= 8; ++k) {
        QStringList items;
        for (int i = 0; i < pinCombo(*rgbw, k)->count(); ++i)
            items << pinCombo(*rgbw, k)->itemText(i);
        EXPECT_EQ(items, labels) << "pin " << k;
    }
    // Turning RGBW on leaves every pin on the blank entry, which is stored as 0.
    EXPECT_EQ(shownPins(*rgbw, 8), std::vector<int>(8, 0));
    EXPECT_TRUE(child<QSlider>(*rgbw, "balanceWhite")->isEnabled());
    // addBright is only enabled once brightenMode is clicked.
    EXPECT_FALSE(child<QSlider>(*rgbw, "addBright")->isEnabled());
    child<QAbstractButton>(*rgbw, "brightenMode")->click();
    EXPECT_TRUE(child<QSlider>(*rgbw, "addBright")->isEnabled());
    child<QSlider>(*rgbw, "balanceBlue")->setValue(30); // vertical: 70 %
    ASSERT_TRUE(save(*rgbw, "RGBW"));
    const LightInfo& stored = m_app->lights().back();
    EXPECT_EQ(stored.useWhite, 1);
    EXPECT_EQ(stored.rgbwModeFlag, 1);
    // The stored value is 100 minus the slider position: 30 stores 70.
    EXPECT_EQ(stored.adjustBlue, 70);
    EXPECT_EQ(stored.pins, std::vector<uint16_t>(8, 0));
}

TEST_F(RavendoDialogs, DriverChipMenuChangesOnlyTheIc)
{
    struct Case
    {
        const char* item;
        const char* shown;
        int icNum;
    };
    // A menu item sets only the IC, and the pin count stays at 9. Its label can differ from the
    // combo's name, as WS2801 shows WS_2801.
    const Case cases[] = {
        {"MY9291_12", "MY9291_12", 32},
        {"UCS3903", "LPD1109", 0}, // not in the IC list
        {"MY9231_14", "MY9231_14", 29},
        {"WS2801", "WS_2801", 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        auto dlg = editor();
        chooseFromIcMenu(*dlg, c.item);
        EXPECT_EQ(child<QComboBox>(*dlg, "icName")->currentText(), c.shown);
        EXPECT_EQ(child<QLineEdit>(*dlg, "pinCount")->text(), "9");
        ASSERT_TRUE(save(*dlg, c.item));
        EXPECT_EQ(m_app->lights().back().icNum, c.icNum);
        EXPECT_EQ(m_app->lights().back().pins.size(), 9u);
    }
}

TEST_F(RavendoDialogs, BadInputKeepsTheDialogOpenAndWritesNothing)
{
    struct Case
    {
        const char* name;
        const char* pinCount;
        QStringList messages;
    };
    // An unparsable or out-of-range text shows the pin-count box first and then the save's own
    // box; a valid 0 shows only the save's box.
    const Case cases[] = {
        {"A", "0", {QString::fromUtf8("灯具信息出错")}},
        {"A", "65", {kBadPinCount, QString::fromUtf8("灯具信息出错")}},
        {"A", "abc", {kBadPinCount, QString::fromUtf8("灯具信息出错")}},
        {"", "3", {QString::fromUtf8("未设置灯具名称")}},
        {"A", "", {kBadPinCount, QString::fromUtf8("未设置IC脚位数目")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pinCount);
        clearMessages();
        auto dlg = editor();
        child<QLineEdit>(*dlg, "pinCount")->setText(c.pinCount);
        EXPECT_FALSE(save(*dlg, c.name));
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(child<QLineEdit>(*dlg, "pinCount")->text(), c.pinCount); // input kept
        EXPECT_EQ(m_app->lights(), defaultLights());
        // A refused save writes no file.
        EXPECT_FALSE(QFile::exists(lightDat()));
    }
}

TEST_F(RavendoDialogs, GreyBitsAndGammaAreStored)
{
    auto dlg = editor();
    // The 12bit entry stores 12, and the gamma text is stored as the float 2.2f.
    child<QComboBox>(*dlg, "grayBit")->setCurrentText("12bit");
    child<QLineEdit>(*dlg, "gamma")->setText("2.2");
    ASSERT_TRUE(save(*dlg, "G"));
    EXPECT_EQ(m_app->lights().back().grayBit, 12);
    EXPECT_EQ(m_app->lights().back().gammaValue, 2.2f);
}

TEST_F(RavendoDialogs, EditModeShowsAndChangesTheTypeInPlace)
{
    // These changes are made before the dialog opens, so it must load them from the list and keep
    // the ones it does not change.
    LightInfo& tm = m_app->lights()[0];
    tm.whiteRate = 50; // kept although useWhite is 0
    tm.isOeReverse = 1;
    tm.sup2 = 7;
    tm.pins[0] = 3;

    auto dlg = editor(1, "TM1812");
    // The name cannot be changed in edit mode; the type is found by it.
    EXPECT_FALSE(child<QLineEdit>(*dlg, "lightName")->isEnabled());
    EXPECT_TRUE(child<QAbstractButton>(*dlg, "orderRGB")->isChecked());
    EXPECT_EQ(child<QComboBox>(*dlg, "icName")->currentText(), "TM1812");
    EXPECT_EQ(child<QLineEdit>(*dlg, "pinCount")->text(), "12");
    EXPECT_EQ(shownPins(*dlg, 12), (std::vector<int>{3, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(child<QSlider>(*dlg, "brightness")->value(), 100);

    // Slider 40 stores 60, and entry 0 stores pin 0.
    child<QSlider>(*dlg, "balanceRed")->setValue(40);
    pinCombo(*dlg, 2)->setCurrentIndex(0);
    ASSERT_TRUE(save(*dlg));

    ASSERT_EQ(m_app->lights().size(), 2u);
    const LightInfo& edited = m_app->lights()[0];
    EXPECT_EQ(edited.name, "TM1812");
    EXPECT_EQ(edited.adjustRed, 60);
    EXPECT_EQ(edited.whiteRate, 50);
    EXPECT_EQ(edited.isOeReverse, 1);
    EXPECT_EQ(edited.sup2, 7);
    EXPECT_EQ(edited.pins, (std::vector<uint16_t>{3, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(lightsOnDisk(lightDat()).at(0), edited);
}

TEST_F(RavendoDialogs, EditingAnUnknownNameChangesNothingButSaves)
{
    auto dlg = editor(1, "Nope");
    // An unknown name loads nothing, so the pin count starts at 0.
    EXPECT_EQ(child<QLineEdit>(*dlg, "pinCount")->text(), "0");
    child<QLineEdit>(*dlg, "pinCount")->setText("3");
    ASSERT_TRUE(save(*dlg));
    EXPECT_EQ(m_app->lights(), defaultLights());
    // The save still writes the unchanged defaults: 186 bytes.
    EXPECT_EQ(fileBytes(lightDat()).size(), 186);
}

TEST_F(RavendoDialogs, CancelStoresNothing)
{
    auto dlg = editor();
    child<QLineEdit>(*dlg, "lightName")->setText("X");
    child<QAbstractButton>(*dlg, "cancel")->click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_EQ(m_app->lights(), defaultLights());
    EXPECT_FALSE(QFile::exists(lightDat()));
}

TEST_F(RavendoDialogs, FailedSaveIsReported)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("Light.dat"));
    auto dlg = editor();
    // The dialog still closes and keeps the new type in memory; only the opening of the error text
    // is checked.
    EXPECT_TRUE(save(*dlg, "X"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QString::fromUtf8("灯具文件保存失败")));
    EXPECT_EQ(m_app->lights().size(), 3u);
}

namespace {

class LampList : public RavendoDialogs
{
protected:
    void SetUp() override
    {
        RavendoDialogs::SetUp();
        // The list dialog is built after the app has loaded its lamps, so it starts with the
        // defaults.
        m_list = std::make_unique<CSetLightDlg>(*m_app, m_prompter);
    }
    QComboBox* combo() { return child<QComboBox>(*m_list, "lights"); }
    QStringList listed()
    {
        QStringList names;
        for (int i = 0; i < combo()->count(); ++i)
            names << combo()->itemText(i);
        return names;
    }
    void press(const char* button) { child<QAbstractButton>(*m_list, button)->click(); }

    std::unique_ptr<CSetLightDlg> m_list;
};

} // namespace

TEST_F(LampList, DeleteSavesAtOnceButNeverEmptiesTheLibrary)
{
    EXPECT_EQ(listed(), QStringList({"TM1812", "DMX512"}));
    EXPECT_EQ(combo()->currentIndex(), 0);
    press("delete");
    EXPECT_EQ(listed(), QStringList{"DMX512"});
    // 86 bytes: 4 count bytes plus DMX512's 82.
    EXPECT_EQ(fileBytes(lightDat()).size(), 86);
    ASSERT_EQ(lightsOnDisk(lightDat()).size(), 1u);
    EXPECT_EQ(lightsOnDisk(lightDat())[0].name, "DMX512");

    // Deleting the last type empties the combo, but the app keeps the type and the file is not
    // rewritten; a reopened list shows it again.
    press("delete");
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(m_app->lights().size(), 1u);
    EXPECT_EQ(fileBytes(lightDat()).size(), 86);
    CSetLightDlg reopened(*m_app, m_prompter);
    EXPECT_EQ(reopened.findChild<QComboBox*>("lights")->currentText(), "DMX512");
}

TEST_F(LampList, TypedTextIsNeverDeleted)
{
    // Text that names no type exactly deletes nothing and writes no file.
    combo()->setEditText("TM18");
    press("delete");
    EXPECT_EQ(listed().size(), 2);
    EXPECT_FALSE(QFile::exists(lightDat()));
}

TEST_F(LampList, AddAppendsAndSelectsTheFirstType)
{
    int runs = 0;
    // The runner is called with the editor instead of showing it, and returns the dialog result.
    m_list->setEditorRunner([&](CSetLightModelDlg& dlg) {
        ++runs;
        save(dlg, "TM1812"); // a duplicate name is allowed
        return dlg.result();
    });
    combo()->setCurrentIndex(1);
    press("add");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(listed(), QStringList({"TM1812", "DMX512", "TM1812"}));
    // After an add, the selection goes back to the first type, not the new one.
    EXPECT_EQ(combo()->currentIndex(), 0);
    EXPECT_EQ(lightsOnDisk(lightDat()).size(), 3u);

    // Modify opens the first type of a duplicated name.
    m_list->setEditorRunner([&](CSetLightModelDlg& dlg) {
        child<QLineEdit>(dlg, "pinCount")->setText("2");
        save(dlg);
        return dlg.result();
    });
    press("modify");
    // Modify edits index 0, the first type named TM1812, and leaves the added one at 9 pins.
    EXPECT_EQ(m_app->lights()[0].pins.size(), 2u);
    EXPECT_EQ(m_app->lights()[2].pins.size(), 9u);
    EXPECT_EQ(lightsOnDisk(lightDat())[0].pins.size(), 2u);
}

TEST_F(LampList, ModifyNeedsAName)
{
    bool ran = false;
    m_list->setEditorRunner([&](CSetLightModelDlg&) {
        ran = true;
        return int(QDialog::Rejected);
    });
    combo()->setEditText("");
    press("modify");
    // With no name selected the editor is never run; only the message box is shown.
    EXPECT_FALSE(ran);
    EXPECT_EQ(messages(), QStringList{QString::fromUtf8("未选择灯具")});
}

TEST_F(RavendoDialogs, UnknownIcMustBeChosenBeforeSaving)
{
    m_app->lights()[1].icNum = 150; // written by another program
    auto dlg = editor(1, "DMX512");
    // An icNum past the IC list leaves the IC combo with no entries, so saving is refused until
    // one is chosen.
    EXPECT_EQ(child<QComboBox>(*dlg, "icName")->count(), 0);
    EXPECT_FALSE(save(*dlg));
    EXPECT_EQ(messages(), QStringList{QString::fromUtf8("未设置IC名称")});
    // The refused save leaves the stored icNum alone.
    EXPECT_EQ(m_app->lights()[1].icNum, 150);

    chooseFromIcMenu(*dlg, "DMX512");
    // Choosing DMX512 from the menu sets icNum 5 and lets the save close the dialog.
    EXPECT_TRUE(save(*dlg));
    EXPECT_EQ(m_app->lights()[1].icNum, 5);
}
