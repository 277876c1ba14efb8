// The effect designer offscreen against a recording frame: its start-up, the mode list, the
// editing handlers, the transition colours, the colour sets in their library, the effect file
// and the storage-card tool.
#include "CBSColorComboBox.h"
#include "CEffectTest.h"
#include "ChildProcess.h"
#include "ColorLibraryFile.h"
#include "DialogTestSupport.h"
#include "EffectFile.h"
#include "EffectModeList.h"
#include "LanguageCatalog.h"
#include "Localize.h"
#include "SaveColorLibraryName.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <optional>

namespace {

using Designer = CEffectTest;

// Angles below are compared exactly, so they must be computed with this same ten-digit pi as the
// designer's own values, not with M_PI.
constexpr double kPi = 3.1415926535;
// COLORREF values are 0x00BBGGRR: red, green, blue, yellow, white.
const std::vector<COLORREF> kDefaultKeys = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};

class EffectDesigner : public DialogFixture
{
protected:
    void SetUp() override
    {
        // Builds the dialog fixture first. The language folder and the English catalog must be in
        // place before any designer is opened.
        DialogFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // Choosing a language writes setting.ini: the catalog reads a copy of the files.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Language")));
        for (const char* language : {"English", "Chinese", "Traditional"}) {
            const QString name = QStringLiteral("Language/%1.ini").arg(QLatin1String(language));
            ASSERT_TRUE(QFile::copy(QStringLiteral(LED_PROGRAM_DIR "/") + name, path(name))) << language;
        }
        // Language texts come from the copies in m_dir, so writing setting.ini never touches the
        // program's folder.
        m_catalog.selectLanguage(languageFolder(), 0x0409);
        ASSERT_TRUE(m_catalog.loadLanguage(QStringLiteral("English")));
        LanguageCatalog::install(&m_catalog);
    }
    void TearDown() override
    {
        // Destroys the designer while the catalog is still installed, then uninstalls the catalog:
        // the reverse of SetUp.
        m_designer.reset();
        LanguageCatalog::install(nullptr);
        DialogFixture::TearDown();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString languageFolder() const { return m_dir.path() + QLatin1Char('/'); }
    QString libraryPath() const { return path(QStringLiteral("TaviscoColorData.dat")); }

    CEffectTest& open()
    {
        // Both paths are set before Create, which reads the colour library. The library and card
        // tool live in the temporary folder.
        m_designer = std::make_unique<CEffectTest>(m_host, m_frame.get());
        m_designer->setColorLibraryPath(libraryPath());
        m_designer->setCardToolPath(path(QStringLiteral("sorbeck")));
        m_designer->Create();
        return *m_designer;
    }
    CEffectTest& designer() { return *m_designer; }
    const EFFECTPARAM& effect() const { return m_designer->effect(); }

    template <typename Widget> Widget* get(int id) { return child<Widget>(*m_designer, id); }
    void press(int id) { click(*m_designer, id); }
    void choose(int comboId, int index)
    {
        // setCurrentIndex does not emit activated, and setText does not emit textEdited. Each
        // helper emits the signal itself so the designer's handler runs as it would for the user.
        auto* combo = get<QComboBox>(comboId);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void type(int editId, const QString& text)
    {
        auto* edit = get<QLineEdit>(editId);
        edit->setText(text);
        emit edit->textEdited(text);
    }
    // Calls the designer's row handler directly rather than clicking the list widget.
    void clickRow(int row) { designer().OnModeItemClick(row); }
    bool shown(int id) { return !get<QWidget>(id)->isHidden(); }
    QString countText() { return get<QLineEdit>(Designer::IDC_COLOUR_COUNT)->text(); }
    int previews() const
    {
        int count = 0;
        // Stop requests are skipped, so this counts only previews that start an effect.
        for (const auto& request : m_host.requests)
            if (request.message == WM_EFFECT_PREVIEW && !request.param.isStop())
                ++count;
        return count;
    }
    // The last request of any kind, stop included. Callers use it right after an action that sends
    // a preview.
    const EFFECTPARAM& lastPreview() const { return m_host.requests.back().param.effect; }
    // Answers the colour-set name dialog (nothing: Cancel) once it runs.
    void answerName(std::optional<QString> name)
    {
        // The zero timer fires once the modal name dialog's event loop is running, so it runs
        // inside the press that opens the dialog. nullopt rejects the dialog, like pressing
        // Cancel.
        QTimer::singleShot(0, m_designer.get(), [this, name] {
            auto* dialog = m_designer->findChild<SaveColorLibraryName*>();
            ASSERT_NE(dialog, nullptr);
            if (!name) {
                dialog->reject();
                return;
            }
            dialog->findChild<QLineEdit*>()->setText(*name);
            dialog->accept();
        });
    }
    void saveSet(const QString& name)
    {
        answerName(name);
        press(Designer::IDC_SAVE_SET);
    }

    QTemporaryDir m_dir;
    LanguageCatalog m_catalog;
    std::unique_ptr<CEffectTest> m_designer;
};

TEST_F(EffectDesigner, FirstOpeningPreviewsTheDefaultEffectWithItsTransitions)
{
    CEffectTest& dialog = open();
    ASSERT_EQ(m_host.requests.size(), 1u) << "the default effect plays at once";
    const RecordingTestHost::Request& preview = m_host.requests.front();
    EXPECT_EQ(preview.message, WM_EFFECT_PREVIEW);
    EXPECT_EQ(preview.param.nKind, TESTPARAM::KindEffectPreview);
    EXPECT_FALSE(preview.param.isStop());
    EXPECT_EQ(preview.param.effect.nEffectKind, 5000);
    EXPECT_EQ(preview.param.effect.dAngle, 1.57079632675);
    EXPECT_EQ(preview.param.effect.nStep, 10);
    EXPECT_EQ(preview.param.effect.vecKeyColors, kDefaultKeys);
    EXPECT_EQ(preview.param.effect.bGradientTransition, 1);
    EXPECT_EQ(preview.param.effect.nTransitionMode, 1);
    EXPECT_EQ(preview.param.effect.nTransitionValue, 8);
    EXPECT_EQ(preview.param.effect.nReserved10, 1);
    EXPECT_EQ(preview.param.effect.dReserved1, 1.0);
    // Five keys give four pairs. Difference 8 gives ceil(255 / 8) = 32 colours a pair, 128 in all.
    ASSERT_EQ(preview.param.effect.vecTransColors.size(), 128u) << "four pairs of 32 by difference 8";
    // The second colour after red 0x0000FF moves 8 towards green: red 255 − 8 = F7 and green 08.
    EXPECT_EQ(preview.param.effect.vecTransColors[1], 0x0008F7u);
    // The last colour, going from yellow to white, stops at blue F8, one step short of white.
    EXPECT_EQ(preview.param.effect.vecTransColors.back(), 0xF8FFFFu);
    // 1000 ms / 10 frames a second.
    EXPECT_EQ(m_host.effectPeriod, 100) << "10 frames per second";

    EXPECT_EQ(countText(), QStringLiteral("128"));
    EXPECT_EQ(dialog.stripColors(), &effect().vecTransColors) << "the strip shows the record's own list";
    EXPECT_EQ(get<QComboBox>(Designer::IDC_KIND)->count(), 7);
    EXPECT_EQ(get<QComboBox>(Designer::IDC_DIFFERENCE)->currentText(), QStringLiteral("8"));
    EXPECT_EQ(get<QComboBox>(Designer::IDC_COUNT)->currentText(), QStringLiteral("32"));
    EXPECT_TRUE(get<QRadioButton>(Designer::IDC_BY_DIFFERENCE)->isChecked());
    EXPECT_FALSE(get<QRadioButton>(Designer::IDC_BY_COUNT)->isChecked());
    auto* modes = get<QListWidget>(Designer::IDC_MODES);
    ASSERT_EQ(modes->count(), 9);
    EXPECT_EQ(modes->currentRow(), 0) << "move up";
    EXPECT_FALSE(modes->item(0)->icon().isNull());
    EXPECT_FALSE(shown(Designer::IDC_ANGLE));
    EXPECT_EQ(get<QLineEdit>(Designer::IDC_FRAMES)->text(), QStringLiteral("300"));
    EXPECT_EQ(get<QLineEdit>(Designer::IDC_SPEED)->text(), QStringLiteral("10"));

    // No library beside the program: the built-in set alone, selected; no file is written.
    EXPECT_EQ(dialog.colorSets().count(), 1);
    EXPECT_EQ(dialog.colorSets().currentIndex(), 0);
    EXPECT_EQ(dialog.colorSets().colorSets().front().vecColors, kDefaultKeys);
    EXPECT_FALSE(QFile::exists(libraryPath()));

    // Opening again runs no second start-up.
    dialog.Create();
    EXPECT_EQ(m_host.requests.size(), 1u);
}

TEST_F(EffectDesigner, EachKindShowsItsRowsAndLabelAlone)
{
    open();
    const struct
    {
        // The flash appears again at the end, so the list is checked to hide once more after
        // another kind has shown it.
        int kind;
        int rows; // -1: the list is hidden
        int label;
        bool colours;
    } kinds[] = {
        {0, 9, Designer::IDC_MOVE_LABEL, true},      {1, -1, Designer::IDC_FLASH_LABEL, true},
        {2, 4, Designer::IDC_STACK_LABEL, true},     {3, 4, Designer::IDC_GRADIENT_LABEL, false},
        {4, 4, Designer::IDC_DIFFUSE_LABEL, true},   {5, 2, Designer::IDC_ROTATE_LABEL, true},
        {6, 4, Designer::IDC_SYMMETRIC_LABEL, true}, {1, -1, Designer::IDC_FLASH_LABEL, true},
    };
    const int labels[] = {Designer::IDC_MOVE_LABEL,     Designer::IDC_FLASH_LABEL,
                          Designer::IDC_STACK_LABEL,    Designer::IDC_GRADIENT_LABEL,
                          Designer::IDC_DIFFUSE_LABEL,  Designer::IDC_ROTATE_LABEL,
                          Designer::IDC_SYMMETRIC_LABEL};
    for (const auto& kind : kinds) {
        const int before = previews();
        choose(Designer::IDC_KIND, kind.kind);
        EXPECT_EQ(effect().nEffectKind, 5000 + kind.kind);
        EXPECT_EQ(previews(), before + 1) << kind.kind;
        EXPECT_EQ(lastPreview().nEffectKind, 5000 + kind.kind);
        auto* modes = get<QListWidget>(Designer::IDC_MODES);
        EXPECT_EQ(!modes->isHidden(), kind.rows >= 0) << kind.kind;
        if (kind.rows >= 0) {
            EXPECT_EQ(modes->count(), kind.rows) << kind.kind;
            // Changing the kind leaves no row selected, because no row yet describes the record.
            EXPECT_TRUE(modes->selectedItems().isEmpty()) << "no row is chosen for the record";
        }
        for (int label : labels)
            EXPECT_EQ(shown(label), label == kind.label) << kind.kind << " label " << label;
        EXPECT_EQ(shown(Designer::IDC_STRIP), kind.colours) << kind.kind;
        EXPECT_EQ(shown(Designer::IDC_BY_COUNT), kind.colours) << kind.kind;
        EXPECT_FALSE(shown(Designer::IDC_ANGLE)) << "up is a listed direction";
    }
    // Every row has its own picture.
    for (int image = 0; image < EffectModeList::kImageCount; ++image)
        EXPECT_FALSE(EffectModeList::picture(image).isNull()) << image;
}

TEST_F(EffectDesigner, ModeRowsWriteTheRecordAndRowsAreFoundFromIt)
{
    open();
    const struct
    {
        int kind;
        int row;
        // NAN marks the angle as not checked for that kind. The other -1 fields are likewise left
        // unchecked.
        double angle; // NAN: not this kind's value
        int scheme;   // -1: unchanged
        int shape;    // -1: unchanged
        int out;
        int clockwise;
        int symmetric;
        const char* angleText;
    } rows[] = {
        {0, 0, 90 * kPi / 180, -1, -1, -1, -1, -1, "90"},
        {0, 1, -90 * kPi / 180, -1, -1, -1, -1, -1, "90"},
        {0, 2, -3.1415926535, -1, -1, -1, -1, -1, "180"},
        {0, 3, 0.0, -1, -1, -1, -1, -1, "0"},
        {0, 4, 135 * kPi / 180, -1, -1, -1, -1, -1, "135"},
        {0, 5, -135 * kPi / 180, -1, -1, -1, -1, -1, "-135"},
        {0, 6, 45 * kPi / 180, -1, -1, -1, -1, -1, "45"},
        {0, 7, -45 * kPi / 180, -1, -1, -1, -1, -1, "-45"},
        {2, 0, 1.57079632675, -1, -1, -1, -1, -1, nullptr},
        {2, 1, 4.71238898025, -1, -1, -1, -1, -1, nullptr},
        {2, 2, 3.1415926535, -1, -1, -1, -1, -1, nullptr},
        {2, 3, 0.0, -1, -1, -1, -1, -1, nullptr},
        {3, 1, NAN, 1, -1, -1, -1, -1, nullptr},
        {3, 2, NAN, 2, -1, -1, -1, -1, nullptr},
        {3, 3, NAN, 4, -1, -1, -1, -1, nullptr},
        {3, 0, NAN, 0, -1, -1, -1, -1, nullptr},
        {4, 0, NAN, -1, 0, 1, -1, -1, nullptr},
        {4, 1, NAN, -1, 0, 0, -1, -1, nullptr},
        {4, 2, NAN, -1, 1, 1, -1, -1, nullptr},
        {4, 3, NAN, -1, 1, 0, -1, -1, nullptr},
        {5, 1, NAN, -1, -1, -1, 0, -1, nullptr},
        {5, 0, NAN, -1, -1, -1, 1, -1, nullptr},
        {6, 0, NAN, -1, -1, -1, -1, 0, nullptr},
        {6, 3, NAN, -1, -1, -1, -1, 3, nullptr},
    };
    for (const auto& row : rows) {
        if (get<QComboBox>(Designer::IDC_KIND)->currentIndex() != row.kind)
            choose(Designer::IDC_KIND, row.kind);
        const int before = previews();
        clickRow(row.row);
        EXPECT_EQ(previews(), before + 1);
        const std::string where = std::to_string(row.kind) + "/" + std::to_string(row.row);
        if (!std::isnan(row.angle)) {
            EXPECT_EQ(effect().dAngle, row.angle) << where;
        }
        if (row.scheme >= 0) {
            EXPECT_EQ(effect().nColorScheme, row.scheme) << where;
        }
        if (row.shape >= 0) {
            EXPECT_EQ(effect().nDiffuseShape, row.shape) << where;
            EXPECT_EQ(effect().bDiffuseOut, row.out) << where;
        }
        if (row.clockwise >= 0) {
            EXPECT_EQ(effect().bClockwise, row.clockwise) << where;
        }
        if (row.symmetric >= 0) {
            EXPECT_EQ(effect().nSymmetricMode, row.symmetric) << where;
        }
        if (row.angleText) {
            EXPECT_EQ(get<QLineEdit>(Designer::IDC_ANGLE)->text(), QLatin1String(row.angleText)) << where;
        }
        // The record leads back to the row that wrote it.
        EXPECT_EQ(EffectModeList::rowFor(effect()).row, row.row) << where;
        // The user's colours show the colour section; the schemes hide it.
        if (row.kind == 3) {
            EXPECT_EQ(shown(Designer::IDC_STRIP), row.scheme == 4) << where;
        }
    }
    EXPECT_EQ(lastPreview().nSymmetricMode, 3);

    // Records the list does not describe.
    EFFECTPARAM record;
    record.nEffectKind = 5000;
    // +pi matches no move row, so it falls to row 8, "other", which shows the angle edit. −pi
    // matches row 2.
    record.dAngle = 3.1415926535; // +180 typed: "other"
    EXPECT_EQ(EffectModeList::rowFor(record).row, 8);
    EXPECT_TRUE(EffectModeList::rowFor(record).showAngle);
    record.dAngle = -3.1415926535;
    EXPECT_EQ(EffectModeList::rowFor(record).row, 2);
    record.nEffectKind = 5002;
    record.dAngle = 4.71238898025;
    EXPECT_EQ(EffectModeList::rowFor(record).row, 1);
    // For a stack, an angle that matches no row exactly falls back to row 0.
    record.dAngle = 1.5707963267948966; // the exact pi/2 falls back to row 0, not by a match
    EXPECT_EQ(EffectModeList::rowFor(record).row, 0);
    record.dAngle = 3.14159265358979;
    EXPECT_EQ(EffectModeList::rowFor(record).row, 0);
    // A flash has no list, and the unknown kind 5007 has none either, so both give −1.
    record.nEffectKind = 5001;
    EXPECT_EQ(EffectModeList::rowFor(record).row, -1);
    record.nEffectKind = 5007;
    EXPECT_EQ(EffectModeList::rowFor(record).row, -1);
}

TEST_F(EffectDesigner, TypedAngleStepAndSpeedAreKeptInRange)
{
    open();
    // "Other" after "up": the angle edit shows 0 while the direction stays 90 degrees.
    clickRow(0);
    clickRow(8);
    EXPECT_TRUE(shown(Designer::IDC_ANGLE));
    EXPECT_TRUE(shown(Designer::IDC_ANGLE_LABEL));
    EXPECT_EQ(get<QLineEdit>(Designer::IDC_ANGLE)->text(), QStringLiteral("0"));
    // Choosing "other" keeps the direction the previous row set, while the edit shows 0.
    EXPECT_EQ(effect().dAngle, 90 * kPi / 180);
    type(Designer::IDC_ANGLE, QStringLiteral("30"));
    EXPECT_EQ(effect().dAngle, 30 * kPi / 180);
    EXPECT_EQ(lastPreview().dAngle, 30 * kPi / 180);
    // A value over 180 is refused: the edit returns to 30 and the angle stays as it was.
    type(Designer::IDC_ANGLE, QStringLiteral("200")); // above 180: the current direction
    EXPECT_EQ(get<QLineEdit>(Designer::IDC_ANGLE)->text(), QStringLiteral("30"));
    EXPECT_EQ(effect().dAngle, 30 * kPi / 180);
    type(Designer::IDC_ANGLE, QStringLiteral("180"));
    // 180 is stored as −180°, the same value row 2 uses.
    EXPECT_EQ(effect().dAngle, -180 * kPi / 180);

    // After "down" typed angles point downwards; the edit keeps what was typed.
    clickRow(1);
    // After a downward row, typed angles are stored negated (30 → −30°), while the edit keeps the
    // typed text.
    EXPECT_EQ(designer().angleSign(), 0);
    clickRow(8);
    type(Designer::IDC_ANGLE, QStringLiteral("30"));
    EXPECT_EQ(effect().dAngle, -30 * kPi / 180);
    EXPECT_EQ(get<QLineEdit>(Designer::IDC_ANGLE)->text(), QStringLiteral("30"));

    const struct
    {
        int edit;
        const char* typed;
        const char* shown;
        int step;   // -1: not the step
        int period; // -1: not the speed
    } numbers[] = {
        {Designer::IDC_STEP, "0", "1", 1, -1},       {Designer::IDC_STEP, "300", "255", 255, -1},
        {Designer::IDC_STEP, "254", "254", 254, -1}, {Designer::IDC_SPEED, "150", "100", -1, 10},
        {Designer::IDC_SPEED, "0", "1", -1, 1000},   {Designer::IDC_SPEED, "3", "3", -1, 333},
    };
    for (const auto& number : numbers) {
        const int before = previews();
        type(number.edit, QLatin1String(number.typed));
        EXPECT_EQ(get<QLineEdit>(number.edit)->text(), QLatin1String(number.shown)) << number.typed;
        EXPECT_EQ(previews(), before + 1);
        if (number.step >= 0) {
            EXPECT_EQ(effect().nStep, number.step) << number.typed;
        }
        if (number.period >= 0) {
            EXPECT_EQ(m_host.effectPeriod, number.period) << number.typed;
        }
    }
}

TEST_F(EffectDesigner, KeyColoursAddRemoveAndTheGradientSwitch)
{
    open();
    // Off: the key colours alone; on again: 128 transition colours.
    press(Designer::IDC_GRADIENT);
    EXPECT_EQ(effect().bGradientTransition, 0);
    EXPECT_TRUE(effect().vecTransColors.empty());
    EXPECT_EQ(countText(), QStringLiteral("5"));
    EXPECT_EQ(designer().stripColors(), &effect().vecKeyColors);
    EXPECT_FALSE(designer().stripGradient());
    EXPECT_EQ(lastPreview().bGradientTransition, 0);
    press(Designer::IDC_GRADIENT);
    EXPECT_EQ(effect().vecTransColors.size(), 128u);
    EXPECT_EQ(countText(), QStringLiteral("128"));
    EXPECT_TRUE(designer().stripGradient());

    // A colour equal to the last one is not added; another one is, with its transitions.
    int before = previews();
    m_prompter.answerColor(QColor(255, 255, 255));
    // White equals the last key, so nothing is added and no preview is sent.
    press(Designer::IDC_ADD_COLOUR);
    EXPECT_EQ(effect().vecKeyColors.size(), 5u);
    EXPECT_EQ(previews(), before);
    m_prompter.answerColor(QColor(0, 0, 0));
    press(Designer::IDC_ADD_COLOUR);
    EXPECT_EQ(effect().vecKeyColors.back(), 0x000000u);
    // Six keys give five pairs × 32 = 160.
    EXPECT_EQ(countText(), QStringLiteral("160"));
    EXPECT_EQ(previews(), before + 1);
    // A cancelled colour dialog adds nothing.
    m_prompter.answerColor(std::nullopt);
    press(Designer::IDC_ADD_COLOUR);
    EXPECT_EQ(effect().vecKeyColors.size(), 6u);

    // Down to one colour the strip shows the key list; then empty and white.
    for (int left = 5; left >= 1; --left) {
        press(Designer::IDC_REMOVE_COLOUR);
        EXPECT_EQ(effect().vecKeyColors.size(), std::size_t(left));
    }
    EXPECT_EQ(designer().stripColors(), &effect().vecKeyColors);
    EXPECT_EQ(countText(), QStringLiteral("1"));
    press(Designer::IDC_GRADIENT);
    // Turning the gradient off and on again with one key gives a transition list of that key
    // alone.
    press(Designer::IDC_GRADIENT); // on with one colour: that colour alone
    EXPECT_EQ(effect().vecTransColors, std::vector<COLORREF>{0x0000FF});
    EXPECT_EQ(countText(), QStringLiteral("1"));
    press(Designer::IDC_REMOVE_COLOUR);
    EXPECT_TRUE(effect().vecKeyColors.empty());
    EXPECT_EQ(countText(), QStringLiteral("0"));
    // Removing from an empty list keeps the count at 0.
    press(Designer::IDC_REMOVE_COLOUR);
    EXPECT_EQ(countText(), QStringLiteral("0"));

    // The first colour into an empty list is shown at once and sends no preview.
    before = previews();
    m_prompter.answerColor(QColor(0, 0, 255));
    press(Designer::IDC_ADD_COLOUR);
    // QColor(0, 0, 255) is blue, stored as COLORREF 0xFF0000.
    EXPECT_EQ(effect().vecKeyColors, std::vector<COLORREF>{0xFF0000});
    EXPECT_EQ(countText(), QStringLiteral("1"));
    EXPECT_EQ(previews(), before);
}

TEST_F(EffectDesigner, TransitionRadiosAndListsRebuildTheSequence)
{
    open();
    int before = previews();
    // Index 9 is 32: ceil(255 / 32) = 8 colours a pair, × 4 pairs = 32.
    choose(Designer::IDC_DIFFERENCE, 9); // 32
    EXPECT_EQ(countText(), QStringLiteral("32"));
    EXPECT_EQ(effect().nTransitionValue, 32);
    EXPECT_EQ(previews(), before + 1);

    before = previews();
    press(Designer::IDC_BY_COUNT);
    EXPECT_TRUE(get<QRadioButton>(Designer::IDC_BY_COUNT)->isChecked());
    EXPECT_FALSE(get<QRadioButton>(Designer::IDC_BY_DIFFERENCE)->isChecked());
    EXPECT_EQ(effect().nTransitionMode, 0);
    EXPECT_EQ(effect().nTransitionValue, 32);
    // In count mode the stored value of 32 becomes 32 colours a pair, × 4 pairs = 128.
    EXPECT_EQ(countText(), QStringLiteral("128")) << "four pairs of 32 colours";
    EXPECT_EQ(previews(), before) << "the radios send no preview";
    choose(Designer::IDC_COUNT, 0); // 16
    ASSERT_EQ(effect().vecTransColors.size(), 64u);
    // Positions 15 and 16 are the end of the first pair and the start of the second, and both hold
    // the shared key, green.
    EXPECT_EQ(effect().vecTransColors[15], 0x00FF00u);
    EXPECT_EQ(effect().vecTransColors[16], 0x00FF00u);

    // The list of the radio that is not checked stores its number; the colours follow the radio.
    choose(Designer::IDC_DIFFERENCE, 0); // 1
    EXPECT_EQ(effect().nTransitionValue, 1);
    EXPECT_EQ(effect().nTransitionMode, 0);
    // The difference list stores its value, but the colours follow the checked radio, so they stay
    // at 64.
    EXPECT_EQ(effect().vecTransColors.size(), 64u);

    // Clicking the checked radio keeps it checked.
    press(Designer::IDC_BY_COUNT);
    EXPECT_TRUE(get<QRadioButton>(Designer::IDC_BY_COUNT)->isChecked());
    press(Designer::IDC_BY_DIFFERENCE);
    EXPECT_EQ(effect().nTransitionMode, 1);
    EXPECT_EQ(effect().nTransitionValue, 1);
    // Difference 1 gives ceil(255 / 1) = 255 colours a pair.
    EXPECT_EQ(effect().vecTransColors.size(), 4u * 255u);
}

TEST_F(EffectDesigner, ColourSetsAreSavedReloadedAndChosen)
{
    open();
    // Count mode with 64 colours, two key colours, as a plain set.
    press(Designer::IDC_BY_COUNT);
    choose(Designer::IDC_COUNT, 2); // 64
    for (int i = 0; i < 3; ++i)
        press(Designer::IDC_REMOVE_COLOUR);
    saveSet(QStringLiteral("Two"));
    press(Designer::IDC_GRADIENT); // off
    press(Designer::IDC_REMOVE_COLOUR);
    saveSet(QStringLiteral("Red"));
    // A cancelled name saves nothing.
    answerName(std::nullopt);
    press(Designer::IDC_SAVE_SET);
    press(Designer::IDC_REMOVE_COLOUR);
    // With no colours left, the save shows IS_SAVEDCOLORNOTEXIST, answered here, and stores no
    // set.
    m_prompter.answerMessage(MessageAnswer::Ok);
    saveSet(QStringLiteral("Nothing"));
    ASSERT_EQ(m_prompter.shown().size(), 1u);
    EXPECT_EQ(m_prompter.shown().back().text, GetLanguageString(QStringLiteral("IS_SAVEDCOLORNOTEXIST")));

    const std::vector<COLORSET> expected = {
        defaultColorSet(GetLanguageString(QStringLiteral("IS_COLOR1"))),
        {1, 0, 64, {0x0000FF, 0x00FF00}, QStringLiteral("Two")},
        {0, 0, 64, {0x0000FF}, QStringLiteral("Red")},
    };
    EXPECT_EQ(designer().colorSets().colorSets(), expected);
    EXPECT_EQ(designer().colorSets().count(), 3);
    EXPECT_EQ(designer().colorSets().itemText(2), QStringLiteral("Red"));
    // Each save writes the library at once, so the file already matches before any restart.
    ColorLibraryFile::ReadResult stored = ColorLibraryFile::read(libraryPath());
    ASSERT_EQ(stored.status, ColorLibraryFile::Status::Loaded);
    EXPECT_EQ(stored.sets, expected) << "the library keeps the sets for the next start";

    // A new start reads them back; choosing a set loads it into the record.
    m_designer.reset();
    m_host.requests.clear();
    open();
    EXPECT_EQ(designer().colorSets().colorSets(), expected);
    EXPECT_EQ(designer().colorSets().count(), 3);
    EXPECT_EQ(designer().colorSets().currentIndex(), 0);

    // Choosing a set replaces the key colours and the gradient and transition settings, then sends
    // a preview.
    choose(Designer::IDC_COLOUR_SETS, 2);
    EXPECT_EQ(effect().vecKeyColors, std::vector<COLORREF>{0x0000FF});
    EXPECT_EQ(effect().bGradientTransition, 0);
    EXPECT_TRUE(effect().vecTransColors.empty());
    EXPECT_EQ(designer().stripColors(), &effect().vecKeyColors);
    EXPECT_FALSE(get<QAbstractButton>(Designer::IDC_GRADIENT)->isChecked());
    EXPECT_EQ(countText(), QStringLiteral("1"));
    EXPECT_EQ(lastPreview().vecKeyColors, std::vector<COLORREF>{0x0000FF});

    choose(Designer::IDC_COLOUR_SETS, 1);
    EXPECT_EQ(effect().nTransitionMode, 0);
    EXPECT_EQ(effect().nTransitionValue, 64);
    EXPECT_EQ(effect().vecTransColors.size(), 64u);
    EXPECT_TRUE(designer().stripGradient());
    EXPECT_EQ(designer().stripColors(), &effect().vecTransColors);
    EXPECT_TRUE(get<QAbstractButton>(Designer::IDC_GRADIENT)->isChecked());
    EXPECT_TRUE(get<QRadioButton>(Designer::IDC_BY_COUNT)->isChecked());
    EXPECT_FALSE(get<QRadioButton>(Designer::IDC_BY_DIFFERENCE)->isChecked());
    EXPECT_EQ(get<QComboBox>(Designer::IDC_COUNT)->currentText(), QStringLiteral("64"));
    EXPECT_EQ(countText(), QStringLiteral("64"));

    // The first set cannot be deleted; deleting set 2 of 3 keeps 1 and 3, none selected.
    choose(Designer::IDC_COLOUR_SETS, 0);
    // Deleting the first set is refused, so the count stays 3.
    press(Designer::IDC_DELETE_SET);
    EXPECT_EQ(designer().colorSets().count(), 3);
    choose(Designer::IDC_COLOUR_SETS, 1);
    const EFFECTPARAM record = effect();
    press(Designer::IDC_DELETE_SET);
    EXPECT_EQ(designer().colorSets().count(), 2);
    // After a deletion no set is selected and the record keeps its colours. The library is
    // rewritten to the remaining sets.
    EXPECT_EQ(designer().colorSets().currentIndex(), -1);
    EXPECT_EQ(designer().colorSets().colorSets(), (std::vector<COLORSET>{expected[0], expected[2]}));
    EXPECT_EQ(designer().colorSets().itemText(1), QStringLiteral("Red"));
    EXPECT_EQ(effect().vecKeyColors, record.vecKeyColors) << "the record is not changed";
    EXPECT_EQ(ColorLibraryFile::read(libraryPath()).sets, designer().colorSets().colorSets());
}

TEST_F(EffectDesigner, ASetWithAValueNotListedBuildsWithItAndADamagedLibraryIsKept)
{
    // Value 6 is not in the difference list: the list keeps its choice, the colours use 6.
    ASSERT_TRUE(
        ColorLibraryFile::write(libraryPath(), {{1, 1, 6, {0x000000, 0x0000FF}, QStringLiteral("Six")}}));
    open();
    choose(Designer::IDC_COLOUR_SETS, 0);
    // One pair at difference 6: ceil(255 / 6) = 43.
    EXPECT_EQ(effect().vecTransColors.size(), 43u) << "255 / 6 rounded up";
    EXPECT_EQ(get<QComboBox>(Designer::IDC_DIFFERENCE)->currentText(), QStringLiteral("8"));

    // A damaged library: the built-in set stands in and the file is never overwritten.
    m_designer.reset();
    QFile damaged(libraryPath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Four bytes the reader cannot load as a library. The message it causes at start-up is
    // answered just below.
    damaged.write("\x05\x00\x00\x00", 4);
    damaged.close();
    m_prompter.answerMessage(MessageAnswer::Ok);
    open();
    EXPECT_EQ(designer().colorSets().count(), 1);
    // The new set is added in memory, but the damaged file must keep its exact bytes.
    saveSet(QStringLiteral("Kept apart"));
    EXPECT_EQ(designer().colorSets().count(), 2);
    QFile reread(libraryPath());
    ASSERT_TRUE(reread.open(QIODevice::ReadOnly));
    EXPECT_EQ(reread.readAll(), QByteArray("\x05\x00\x00\x00", 4));
}

TEST_F(EffectDesigner, SavedEffectIsReadByThePlayer)
{
    open();
    choose(Designer::IDC_KIND, 4);
    // Row 2 of the diffuse kind is the outward circle.
    clickRow(2); // circle outwards
    type(Designer::IDC_STEP, QStringLiteral("7"));
    type(Designer::IDC_SPEED, QStringLiteral("25"));
    get<QLineEdit>(Designer::IDC_FRAMES)->setText(QStringLiteral("120"));

    // The file name has no extension, so the designer appends .eff. The save dialog is offered
    // "*.eff" as its name and filter.
    m_prompter.answerSaveFile(path(QStringLiteral("rings"))); // no extension typed
    press(Designer::IDC_SAVE_EFFECT);
    const FileDialogRequest& asked = m_prompter.shown().back().request;
    EXPECT_EQ(asked.fileName, QStringLiteral("*.eff"));
    EXPECT_TRUE(asked.filter.contains(QStringLiteral("*.eff")));
    QString reason;
    const std::optional<EffectFileValues> read = EffectFile::read(path(QStringLiteral("rings.eff")), reason);
    ASSERT_TRUE(read) << reason.toStdString();
    EXPECT_EQ(read->nFrameCount, 120);
    EXPECT_EQ(read->nFrameRate, 25);
    EXPECT_EQ(read->effect.nEffectKind, 5004);
    EXPECT_EQ(read->effect.nStep, 7);
    EXPECT_EQ(read->effect.vecKeyColors, kDefaultKeys);
    EXPECT_EQ(read->effect.vecTransColors, effect().vecTransColors);
    // The same 742 bytes as the default record: five keys, 128 transitions and empty strings.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("rings.eff"))).size(), 742);

    // Cancel writes nothing; a folder that does not exist is reported, nothing is left.
    m_prompter.answerSaveFile(std::nullopt);
    press(Designer::IDC_SAVE_EFFECT);
    m_prompter.answerSaveFile(path(QStringLiteral("missing/x.eff")));
    m_prompter.answerMessage(MessageAnswer::Ok);
    press(Designer::IDC_SAVE_EFFECT);
    // A save into a missing folder ends with a message, and no file is created.
    EXPECT_EQ(m_prompter.shown().back().kind, ScriptedPrompter::Kind::Message);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing/x.eff"))));
}

TEST_F(EffectDesigner, WriteCardStartsTheToolByPathOrSaysItIsMissing)
{
    open();
    m_prompter.answerMessage(MessageAnswer::Ok);
    press(Designer::IDC_WRITE_CARD);
    ASSERT_EQ(m_prompter.shown().size(), 1u);
    // The message names the full tool path, and no process is kept.
    EXPECT_TRUE(m_prompter.shown().back().text.contains(path(QStringLiteral("sorbeck"))));
    EXPECT_EQ(designer().cardTool(), nullptr);

    // A stand-in tool that records how it was started.
    const QString marker = path(QStringLiteral("started"));
    QFile tool(path(QStringLiteral("sorbeck")));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    // The script writes its argument count and working folder to the marker file.
    tool.write(QStringLiteral("#!/bin/sh\necho \"$# $PWD\" > '%1'\n").arg(marker).toUtf8());
    tool.close();
    tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    press(Designer::IDC_WRITE_CARD);
    ASSERT_NE(designer().cardTool(), nullptr);
    // The ended tool is reaped while the designer still holds it: no zombie is left.
    const QString entry = QStringLiteral("/proc/%1").arg(designer().cardTool()->processId());
    QDeadlineTimer deadline(30000);
    while (QFile::exists(entry) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(QFile::exists(entry)) << "the card tool stays a zombie";
    ASSERT_TRUE(designer().cardTool()->waitForExit(std::chrono::seconds(30)));
    EXPECT_EQ(designer().cardTool()->exitCode(), 0);
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // "0" means no arguments were passed. The folder is the tool's own folder, m_dir.
    EXPECT_EQ(started.readAll().trimmed(), QStringLiteral("0 %1").arg(m_dir.path()).toUtf8())
        << "no arguments, started in the program folder";
}

TEST_F(EffectDesigner, CloseBoxStopsThePreviewEscAndEnterOnlyHide)
{
    open();
    designer().show();
    m_host.requests.clear();
    // Esc hides the designer without sending a stop.
    designer().reject(); // Esc
    EXPECT_TRUE(m_host.requests.empty());
    EXPECT_FALSE(designer().isVisible());

    designer().show();
    get<QComboBox>(Designer::IDC_KIND)->setFocus();
    // Enter also hides without a stop, even with focus on a combo box.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier); // Enter, as Esc
    QApplication::sendEvent(&designer(), &enter);
    EXPECT_TRUE(m_host.requests.empty());
    EXPECT_FALSE(designer().isVisible());

    designer().show();
    // Only the close box sends a request: one stop preview. The record is kept for the next
    // opening.
    designer().close();
    ASSERT_EQ(m_host.requests.size(), 1u);
    EXPECT_EQ(m_host.requests.front().message, WM_EFFECT_PREVIEW);
    EXPECT_TRUE(m_host.requests.front().param.isStop());
    EXPECT_FALSE(designer().isVisible());
    EXPECT_EQ(effect().vecKeyColors, kDefaultKeys) << "the state stays for the next opening";
}

TEST_F(EffectDesigner, WheelOverAClosedListChangesNothing)
{
    open();
    auto* kind = get<QComboBox>(Designer::IDC_KIND);
    kind->setCurrentIndex(3);
    // One notch downward over the closed kind list.
    QWheelEvent wheel(QPointF(5, 5), kind->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(kind, &wheel);
    EXPECT_EQ(kind->currentIndex(), 3);
    // dropDownOpen follows the list's popup: it is true only while the popup is shown.
    EXPECT_FALSE(designer().dropDownOpen(3));
    kind->showPopup();
    EXPECT_TRUE(designer().dropDownOpen(3));
    kind->hidePopup();
    EXPECT_FALSE(designer().dropDownOpen(3));
}

// Every caption, label and button of the designer, every row, kind and message it shows has a
// text in each shipped language.
TEST_F(EffectDesigner, EveryTextHasAKeyInEachLanguage)
{
    open();
    // The message keys the designer uses, plus each kind's key and each row's key from
    // EffectModeList.
    std::vector<QString> keys = {QStringLiteral("ISCOLOR"),
                                 QStringLiteral("IS_SAVEDCOLORNOTEXIST"),
                                 QStringLiteral("IS_COLORLIBRARYNOTSAVED"),
                                 QStringLiteral("IS_EFFECTNOTSAVED"),
                                 QStringLiteral("IS_CARDTOOLMISSING"),
                                 QStringLiteral("IS_CARDTOOLNOTSTARTED"),
                                 QStringLiteral("IDC_EFFECT")};
    for (int kind = 0; kind < EffectModeList::kKindCount; ++kind) {
        keys.push_back(QLatin1String(EffectModeList::kindKey(kind)));
        for (const EffectModeList::Row& row : EffectModeList::rows(kind))
            keys.push_back(QLatin1String(row.key));
    }
    for (const char* language : {"English", "Chinese", "Traditional"}) {
        LanguageCatalog catalog;
        catalog.selectLanguage(languageFolder(), 0x0409);
        ASSERT_TRUE(catalog.loadLanguage(QLatin1String(language))) << language;
        for (const QString& key : keys)
            EXPECT_NE(catalog.text(key), QStringLiteral("Not found")) << language << " " << key.toStdString();
        EXPECT_FALSE(catalog.dialogText(QStringLiteral("IDD118_Title")).isEmpty()) << language;
        for (QWidget* control : designer().findChildren<QWidget*>()) {
            bool hasId = false;
            // Only labels and buttons that carry a control id need an IDD118_<id> dialog text.
            const int id = control->property(kControlIdProperty).toInt(&hasId);
            const bool texted = qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control);
            if (hasId && texted) {
                EXPECT_FALSE(catalog.dialogText(QStringLiteral("IDD118_%1").arg(id)).isEmpty())
                    << language << " IDD118_" << id;
            }
        }
    }
    // The rows show their language texts.
    EXPECT_EQ(get<QListWidget>(Designer::IDC_MODES)->item(0)->text(),
              m_catalog.text(QStringLiteral("ISMOVINGUP(1)")));
}

// The language takes effect when the program starts in it: a designer opened then shows its texts.
TEST_F(EffectDesigner, OpenedInALanguageShowsItsTexts)
{
    // The language is loaded before open, so the designer is built with its texts.
    ASSERT_TRUE(m_catalog.loadLanguage(QStringLiteral("Chinese")));
    open();
    EXPECT_EQ(get<QListWidget>(Designer::IDC_MODES)->item(0)->text(), QStringLiteral("向上移动"));
    EXPECT_EQ(get<QComboBox>(Designer::IDC_KIND)->itemText(6), QStringLiteral("对称"));
    EXPECT_EQ(get<QLabel>(Designer::IDC_SPEED_LABEL)->text(), QStringLiteral("速度:"));
    EXPECT_EQ(designer().windowTitle(), QStringLiteral("特效测试"));
}

} // namespace
