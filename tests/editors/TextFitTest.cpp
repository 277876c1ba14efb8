// Every text of the property panels and of the effect designer is shown whole, in each
// language the program ships, with the platform's default font: labels, check boxes, radio
// buttons, push buttons and group box titles are wide enough for their text (or wrap it in
// height enough), lie inside their window, and no panel needs a horizontal scroll bar.
// LED_FIT_SHOTS=<folder> saves a picture of each case there to look at.
#include "PanelFixture.h"

#include "CEffectTest.h"
#include "CProgramDateTimeDlg.h"
#include "CProgramFileDlg.h"
#include "DialogTestSupport.h"
#include "EffectModeList.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTextLayout>

#include <algorithm>

#include <functional>
#include <ostream>
#include <string>

namespace {

// The text as drawn: a mnemonic's "&" takes no room.
QString shownText(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QSize textSize(const QWidget& widget, const QString& text)
{
    return widget.fontMetrics().size(0, shownText(text));
}

// Why `widget`'s text is not shown whole; empty when it is.
QString labelFault(const QLabel& label)
{
    const QRect room =
        label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    const QString text = shownText(label.text());
    if (label.wordWrap()) {
        // Wrapped as the label wraps it, every line must fit the width, and the lines the height.
        QTextLayout layout(text, label.font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal widest = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(room.width());
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        if (widest > room.width())
            return QStringLiteral("a wrapped line needs %1 px, it has %2").arg(widest).arg(room.width());
        const int needed = label.heightForWidth(label.width());
        if (needed > label.height())
            return QStringLiteral("wrapped it needs %1 px of height, it has %2")
                .arg(needed)
                .arg(label.height());
        return {};
    }
    const QSize needed = textSize(label, text);
    if (needed.width() > room.width() || needed.height() > room.height())
        return QStringLiteral("needs %1 x %2, has %3 x %4")
            .arg(needed.width())
            .arg(needed.height())
            .arg(room.width())
            .arg(room.height());
    return {};
}

QString buttonFault(const QAbstractButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = shownText(button.text());
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QSize contents = textSize(button, button.text());
    QStyle::ContentsType type = QStyle::CT_PushButton;
    if (qobject_cast<const QCheckBox*>(&button))
        type = QStyle::CT_CheckBox;
    else if (qobject_cast<const QRadioButton*>(&button))
        type = QStyle::CT_RadioButton;
    int needed = 0;
    if (type == QStyle::CT_PushButton) {
        // A push button's text needs its margins and frame; the style's wish for a wider
        // button than that is not a need.
        const QStyle* style = button.style();
        needed = contents.width() + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button) +
                 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
        if (!button.icon().isNull())
            needed += button.iconSize().width() + 4;
    } else {
        needed = button.style()->sizeFromContents(type, &option, contents, &button).width();
    }
    if (needed > button.width() || contents.height() > button.height())
        return QStringLiteral("needs %1 x %2, has %3 x %4")
            .arg(needed)
            .arg(contents.height())
            .arg(button.width())
            .arg(button.height());
    return {};
}

QString groupFault(const QGroupBox& box)
{
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = shownText(box.title());
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box.alignment();
    option.features = box.isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    const QRect label =
        box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    const int needed = textSize(box, box.title()).width();
    if (label.left() < 0 || label.right() >= box.width() || label.width() < needed)
        return QStringLiteral("its title needs %1 px, the box is %2 wide").arg(needed).arg(box.width());
    return {};
}

// Every visible text of `window`'s controls that is cut, one line each.
QStringList cutTexts(const QWidget& window)
{
    QStringList faults;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window))
            continue;
        QString text;
        QString fault;
        if (auto* label = qobject_cast<const QLabel*>(widget)) {
            text = label->text();
            if (!text.isEmpty())
                fault = labelFault(*label);
        } else if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            if (!qobject_cast<const QCheckBox*>(widget) && !qobject_cast<const QRadioButton*>(widget) &&
                !qobject_cast<const QPushButton*>(widget))
                continue;
            text = button->text();
            if (!text.isEmpty())
                fault = buttonFault(*button);
        } else if (auto* box = qobject_cast<const QGroupBox*>(widget)) {
            text = box->title();
            if (!text.isEmpty())
                fault = groupFault(*box);
        } else {
            continue;
        }
        if (text.isEmpty())
            continue;
        // A control pushed out of its window is cut whatever its own width.
        const QRect placed(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (fault.isEmpty() && !window.rect().contains(placed))
            fault = QStringLiteral("lies at %1,%2 %3 x %4, outside its window of %5 x %6")
                        .arg(placed.x())
                        .arg(placed.y())
                        .arg(placed.width())
                        .arg(placed.height())
                        .arg(window.width())
                        .arg(window.height());
        if (!fault.isEmpty())
            faults << QStringLiteral("%1 \"%2\": %3").arg(widget->objectName(), text, fault);
    }
    return faults;
}

void saveShot(QWidget& widget, const std::string& name)
{
    const QString folder = qEnvironmentVariable("LED_FIT_SHOTS");
    if (!folder.isEmpty())
        widget.grab().save(folder + QLatin1Char('/') + QString::fromStdString(name) + QStringLiteral(".png"));
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// One thing to look at: a panel kind of the panel stack, shown as `prepare` leaves it, or a
// dialog made by the fixture. The cases of a language share one stack, so each case puts its
// panel in the state it looks at, the one a new stack starts in included.
struct FitCase
{
    const char* name;
    int kind; // the panel's kind, 0 for a dialog
    std::function<void(QWidget& panel)> prepare;
};

void showFileControls(QWidget& panel, int mode)
{
    static_cast<CProgramFileDlg&>(panel).ShowItemControls(mode);
}

void showClockControls(QWidget& panel, bool digital)
{
    static_cast<CProgramDateTimeDlg&>(panel).ShowClockControls(digital);
}

const FitCase kCases[] = {
    {"Page", 1, {}},
    {"Files", KindFile, [](QWidget& panel) { showFileControls(panel, CProgramFileDlg::NoFile); }},
    {"FilesPicture", KindFile, [](QWidget& panel) { showFileControls(panel, CProgramFileDlg::PictureFile); }},
    {"FilesMedia", KindFile, [](QWidget& panel) { showFileControls(panel, CProgramFileDlg::MediaFile); }},
    {"TextPages", KindText, {}},
    {"SingleText", KindSingleText, {}},
    {"StaticText", KindStaticText, {}},
    {"Table", KindGrid, {}},
    {"Countdown", KindCountdown, {}},
    {"DigitalClock", KindDateTime, [](QWidget& panel) { showClockControls(panel, true); }},
    {"AnalogClock", KindDateTime, [](QWidget& panel) { showClockControls(panel, false); }},
    {"Disc", KindVcd, {}},
    {"ExternalProgram", KindExternal, {}},
    {"VideoInput", KindVideoInput, {}},
    {"Weather", KindWeather, {}},
    {"EffectDesigner", 0, {}},
};

void PrintTo(const FitCase& fit, std::ostream* out)
{
    *out << fit.name;
}

using FitParam = std::tuple<const char*, FitCase>;

// A language loaded and the view with its panels beside it, in the place the main window
// leaves them, as narrow as it gets. Making the panels (every panel, every text looked up)
// is most of what a case costs, so the cases of one language share them.
class FitLanguage
{
public:
    explicit FitLanguage(const char* name) : m_name(name)
    {
        for (const char* file : {"English", "Chinese", "Traditional"})
            installLanguageFile(m_dir.path(), QLatin1String(file));
        m_catalog.selectLanguage(m_dir.path() + QLatin1Char('/'), 0x0409);
        m_loaded = m_catalog.loadLanguage(QLatin1String(name));
        LanguageCatalog::install(&m_catalog);
        Prompter::install(&m_prompter);
        m_view.OnInitialUpdate();
        m_panels = std::make_unique<PropertyPanelStack>(m_view, m_view.previews(), PanelHooks{});
        m_view.setPanels(m_panels.get());
        m_panels->setFixedSize(352, 347);
    }
    ~FitLanguage()
    {
        m_panels.reset();
        m_view.StopPreviews();
        Prompter::install(nullptr);
        LanguageCatalog::install(nullptr);
    }
    FitLanguage(const FitLanguage&) = delete;
    FitLanguage& operator=(const FitLanguage&) = delete;

    const std::string& name() const { return m_name; }
    bool loaded() const { return m_loaded; }
    QString folder() const { return m_dir.path(); }
    PropertyPanelStack& panels() { return *m_panels; }

private:
    std::string m_name;
    QTemporaryDir m_dir;
    LanguageCatalog m_catalog;
    bool m_loaded = false;
    ScriptedPrompter m_prompter;
    FakeOutput m_output;
    FakeFrame m_frame;
    CTaviscoView m_view{m_output, m_frame};
    std::unique_ptr<PropertyPanelStack> m_panels;
};

class TextFit : public ::testing::TestWithParam<FitParam>
{
protected:
    static void TearDownTestSuite() { s_language.reset(); }

    void SetUp() override
    {
        const char* language = std::get<0>(GetParam());
        if (!s_language || s_language->name() != language) {
            s_language.reset();
            s_language = std::make_unique<FitLanguage>(language);
        }
        ASSERT_TRUE(s_language->loaded()) << language;
    }

    void TearDown() override { m_designer.reset(); }

    std::string shotName() const
    {
        return std::string(std::get<0>(GetParam())) + "-" + std::get<1>(GetParam()).name;
    }

    static std::unique_ptr<FitLanguage> s_language;
    RecordingTestHost m_host;
    std::unique_ptr<CEffectTest> m_designer;
};

std::unique_ptr<FitLanguage> TextFit::s_language;

TEST_P(TextFit, EveryTextIsWholeAndNoPanelScrollsSideways)
{
    const FitCase& fit = std::get<1>(GetParam());
    if (fit.kind == 0) {
        m_designer = std::make_unique<CEffectTest>(m_host, nullptr);
        m_designer->setColorLibraryPath(
            QDir(s_language->folder()).filePath(QStringLiteral("TaviscoColorData.dat")));
        m_designer->Create();
        m_designer->show();
        // Each kind shows its own step label; the move kind's last row shows the angle.
        auto* kinds = qobject_cast<QComboBox*>(m_designer->control(CEffectTest::IDC_KIND));
        ASSERT_NE(kinds, nullptr);
        for (int state = 0; state <= EffectModeList::kKindCount; ++state) {
            const int kind = state % EffectModeList::kKindCount;
            kinds->setCurrentIndex(kind);
            m_designer->OnEffectKindChanged();
            if (state == EffectModeList::kKindCount)
                m_designer->OnModeItemClick(8);
            settle();
            saveShot(*m_designer, shotName() + "-" + std::to_string(state));
            const QStringList faults = cutTexts(*m_designer);
            EXPECT_TRUE(faults.isEmpty()) << "kind " << kind << "\n"
                                          << faults.join(QLatin1Char('\n')).toStdString();
        }
        return;
    }

    PropertyPanelStack& panels = s_language->panels();
    panels.showPanel(fit.kind);
    QWidget* panel = panels.panel(fit.kind);
    ASSERT_NE(panel, nullptr);
    if (fit.prepare)
        fit.prepare(*panel);
    panels.show();
    settle();
    saveShot(panels, shotName());

    auto* scroll = qobject_cast<QScrollArea*>(panels.currentWidget());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0)
        << "the panel needs " << panel->minimumSizeHint().width() << " px, its place has "
        << scroll->viewport()->width();
    const QStringList faults = cutTexts(*panel);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit,
                         ::testing::Combine(::testing::Values("English", "Chinese", "Traditional"),
                                            ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<FitParam>& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
