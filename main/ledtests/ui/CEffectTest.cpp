/*
 * A dialog for designing a lamp effect and previewing it on the LED output. Its controls edit a
 * member EFFECTPARAM record, and most handlers follow the same order: pull the control texts into
 * members, change the record, send a copy of it as an effect-preview request through the host,
 * then push the members back into the controls. The key colours are shown in the colour strip, or
 * with gradient on the transition colours built from them, and the strip reads the record's own
 * vectors. Colour sets are loaded from and written to the colour library file through the
 * colour-set combo box. Effects are saved as .eff files or handed to the card tool, and Create()
 * must run before the dialog is used.
 */
#include "CEffectTest.h"

#include "CBSColorComboBox.h"
#include "CSetColorsStatic.h"
#include "ChildProcess.h"
#include "EffectFileWriter.h"
#include "EffectModeList.h"
#include "LanguageCatalog.h"
#include "LedTestHost.h"
#include "Localize.h"
#include "MessageIds.h"
#include "ProgramDirectory.h"
#include "Prompter.h"
#include "SaveColorLibraryName.h"
#include "TESTPARAM.h"
#include "TextFit.h"
#include "TransitionColors.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Dialog units of the template to pixels of the 9-point dialog font.
QRect dialogRect(int x, int y, int w, int h)
{
    // For example the template's 176 by 272 size becomes 264 by 442 pixels; integer division
    // truncates, so a width or height of 1 stays 1.
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

// The layout: the dialog keeps its template size, its rows follow their texts.
constexpr int kMargin = 4;
constexpr int kSpacing = 3;
constexpr int kModesMinimumHeight = 40;
constexpr int kStripHeight = 24;
constexpr int kNumberWidth = 48;
constexpr int kSignButtonWidth = 30;

// Leading sign and digits of `text`, 0 when there are none (how the angle edit is read).
int leadingNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    if (end < trimmed.size() && (trimmed[end] == QLatin1Char('-') || trimmed[end] == QLatin1Char('+')))
        ++end;
    const int digitsFrom = end;
    // At most nine digits are read after the sign, so the number always fits an int: "-12ab" gives
    // -12, "1234567890" gives 123456789 and a lone "+" gives 0.
    while (end < trimmed.size() && trimmed[end].isDigit() && end - digitsFrom < 9)
        ++end;
    return end > digitsFrom ? trimmed.left(end).toInt() : 0;
}

void setTextIfChanged(QLineEdit* edit, const QString& text)
{
    // Rewriting an unchanged text would move the cursor of an edit being typed in.
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// Gives the record its starting values before any control exists; OnInitDialog later sets the
// lists to match them: difference mode, value 8 and five key colours.
CEffectTest::CEffectTest(LedTestHost& host, QWidget* parent)
    : LedTestDialog(host, IDD, parent), m_libraryPath(ColorLibraryFile::defaultPath()),
      m_cardToolPath(programDirectory() + QStringLiteral("/sorbeck"))
{
    m_effect.nEffectKind = EFFECTPARAM::kFirstKind;
    m_effect.nStep = 10;
    m_effect.dAngle = 1.57079632675;
    m_effect.fReserved = 1.0f;
    m_effect.bDiffuseOut = 1;
    m_effect.vecKeyColors = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFFFF};
    m_effect.dReserved1 = 1.0;
    m_effect.bClockwise = 1;
    m_effect.nReserved10 = 1;
    m_effect.nTransitionMode = 1;
    m_effect.nTransitionValue = 8;

    setWindowTitle(QStringLiteral("特效测试"));
    setFixedSize(dialogRect(0, 0, 176, 272).size());
    createControls();
    connectHandlers();
}

CEffectTest::~CEffectTest() = default;

// The validator admits at most nine digits, with a leading minus only when `signedNumber`, so
// typed text always parses as an int; the edit owns its validator.
QLineEdit* CEffectTest::addEdit(int controlId, bool signedNumber)
{
    auto* edit = new QLineEdit(this);
    const QRegularExpression digits(signedNumber ? QStringLiteral("-?[0-9]{0,9}")
                                                 : QStringLiteral("[0-9]{0,9}"));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
    setControlId(edit, controlId);
    return edit;
}

// Creates every control under its control id, which control() and the id-based handlers look up,
// then lays them out. The only list items added here are the transition numbers.
void CEffectTest::createControls()
{
    // The group box first, so that the colour controls lie above it. It only frames them:
    // they stay the dialog's own children, and the speed row inside it shows for every kind.
    m_colourGroup = new QGroupBox(this);
    setControlId(m_colourGroup, IDC_COLOUR_GROUP);

    QLabel* kindLabel = addLabel(IDC_KIND_LABEL, QStringLiteral("模式"));
    m_kind = new QComboBox(this);
    setControlId(m_kind, IDC_KIND);
    TextFit::narrowList(m_kind);

    m_modes = new QListWidget(this);
    setControlId(m_modes, IDC_MODES);
    m_modes->setViewMode(QListView::ListMode);
    m_modes->setFlow(QListView::TopToBottom);
    m_modes->setWrapping(true);
    m_modes->setSelectionMode(QAbstractItemView::SingleSelection);
    m_modes->setIconSize(QSize(16, 16));
    // The list takes the height the other rows leave; it scrolls its rows sideways.
    m_modes->setMinimumHeight(kModesMinimumHeight);

    QLabel* angleLabel = addLabel(IDC_ANGLE_LABEL, QStringLiteral("角度:"));
    m_angleEdit = addEdit(IDC_ANGLE, true);
    m_stepEdit = addEdit(IDC_STEP, false);
    // One step-name label per kind; FillModeList shows only the current kind's label.
    const struct
    {
        int id;
        const char* text;
    } labels[] = {
        {IDC_ROTATE_LABEL, "旋转角度:"},    {IDC_MOVE_LABEL, "移动宽度:"},    {IDC_FLASH_LABEL, "闪烁帧频:"},
        {IDC_GRADIENT_LABEL, "渐变帧频:"},  {IDC_DIFFUSE_LABEL, "扩散步长:"}, {IDC_STACK_LABEL, "堆积步长:"},
        {IDC_SYMMETRIC_LABEL, "对称步长:"},
    };
    std::vector<QLabel*> stepLabels;
    for (const auto& label : labels)
        stepLabels.push_back(addLabel(label.id, QString::fromUtf8(label.text)));

    // The two transition radios sit in separate groups: the handlers check one and clear the other.
    m_byDifference = new QRadioButton(QStringLiteral("过渡色差："), this);
    m_byCount = new QRadioButton(QStringLiteral("过渡颜色数:"), this);
    for (QRadioButton* radio : {m_byDifference, m_byCount})
        radio->setAutoExclusive(false);
    setControlId(m_byDifference, IDC_BY_DIFFERENCE);
    setControlId(m_byCount, IDC_BY_COUNT);
    m_difference = new QComboBox(this);
    setControlId(m_difference, IDC_DIFFERENCE);
    // Both lists must keep the order of kDifferenceValues and kCountValues: indexOfValue's
    // positions are used as combo indices, and OnInitDialog picks its items by index.
    for (int value : TransitionColors::kDifferenceValues)
        m_difference->addItem(QString::number(value));
    m_count = new QComboBox(this);
    setControlId(m_count, IDC_COUNT);
    for (int value : TransitionColors::kCountValues)
        m_count->addItem(QString::number(value));

    QLabel* colourCountLabel = addLabel(IDC_COLOUR_COUNT_LABEL, QStringLiteral("颜色总数"));
    m_colourCountEdit = new QLineEdit(this);
    // Read-only: the count is written only by setColorCount, from the list the strip shows.
    m_colourCountEdit->setReadOnly(true);
    setControlId(m_colourCountEdit, IDC_COLOUR_COUNT);
    QLabel* speedLabel = addLabel(IDC_SPEED_LABEL, QStringLiteral("速度:"));
    m_speedEdit = addEdit(IDC_SPEED, false);
    QLabel* speedUnit = addLabel(IDC_SPEED_UNIT, QStringLiteral("帧/秒"));

    m_colorStrip = new CSetColorsStatic(this);
    setControlId(m_colorStrip, IDC_STRIP);
    m_colorStrip->setFixedHeight(kStripHeight);

    auto* gradient = addCheck(IDC_GRADIENT, QStringLiteral("渐变过渡"));
    m_gradientCheck = gradient;
    QPushButton* add = addButton(IDC_ADD_COLOUR, QStringLiteral("+"));
    QPushButton* remove = addButton(IDC_REMOVE_COLOUR, QStringLiteral("-"));
    m_colorSets = new CBSColorComboBox(this);
    setControlId(m_colorSets, IDC_COLOUR_SETS);
    TextFit::narrowList(m_colorSets);
    QPushButton* saveSet = addButton(IDC_SAVE_SET, QStringLiteral("保存"));
    QPushButton* deleteSet = addButton(IDC_DELETE_SET, QStringLiteral("删除"));

    QPushButton* saveEffect = addButton(IDC_SAVE_EFFECT, QStringLiteral("效果保存"));
    QLabel* framesLabel = addLabel(IDC_FRAMES_LABEL, QStringLiteral("节目帧数:"));
    m_framesEdit = addEdit(IDC_FRAMES, false);
    QPushButton* writeCard = addButton(IDC_WRITE_CARD, QStringLiteral("写卡"));

    // Number edits as wide as their numbers; labels wrap between words when a language's
    // text is longer than the row leaves them.
    for (QLineEdit* edit : {m_angleEdit, m_stepEdit, m_colourCountEdit, m_speedEdit, m_framesEdit})
        edit->setMaximumWidth(kNumberWidth);
    for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        TextFit::wrapWords(label);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    page->setSpacing(kSpacing);
    // Lays out widgets left to right; a null entry becomes a stretch, so row({nullptr, a, b})
    // pushes a and b to the right edge.
    const auto row = [](std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        line->setSpacing(kSpacing);
        for (QWidget* widget : widgets) {
            if (widget)
                line->addWidget(widget);
            else
                line->addStretch(1);
        }
        return line;
    };
    auto* kindRow = row({kindLabel});
    kindRow->addWidget(m_kind, 1);
    page->addLayout(kindRow);
    page->addWidget(m_modes, 1);
    auto* stepRow = new QHBoxLayout;
    stepRow->setSpacing(kSpacing);
    for (QLabel* label : stepLabels)
        stepRow->addWidget(label, 1); // one shows at a time
    stepRow->addWidget(m_stepEdit);
    stepRow->addWidget(angleLabel, 1);
    stepRow->addWidget(m_angleEdit);
    page->addLayout(stepRow);

    auto* inside = new QVBoxLayout;
    inside->setSpacing(kSpacing);
    // Room for the box's title above, its frame around.
    inside->setContentsMargins(kMargin + 2, fontMetrics().height() + kSpacing, kMargin + 2, kMargin + 2);
    auto* byDifference = row({m_byDifference, nullptr, m_difference});
    auto* byCount = row({m_byCount, nullptr, m_count});
    inside->addLayout(byDifference);
    inside->addLayout(byCount);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(kSpacing);
    counts->addWidget(colourCountLabel, 1);
    counts->addWidget(m_colourCountEdit);
    counts->addWidget(speedLabel, 1);
    counts->addWidget(m_speedEdit);
    counts->addWidget(speedUnit, 1);
    inside->addLayout(counts);
    inside->addWidget(m_colorStrip);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(kSpacing);
    keys->addWidget(gradient, 1);
    keys->addWidget(add);
    keys->addWidget(remove);
    inside->addLayout(keys);
    auto* sets = new QHBoxLayout;
    sets->setSpacing(kSpacing);
    sets->addWidget(m_colorSets, 1);
    sets->addWidget(saveSet);
    sets->addWidget(deleteSet);
    inside->addLayout(sets);
    for (QPushButton* sign : {add, remove})
        sign->setFixedWidth(kSignButtonWidth);
    // The box and its controls share one place; the box is drawn behind them.
    auto* colour = new QGridLayout;
    colour->addWidget(m_colourGroup, 0, 0);
    colour->addLayout(inside, 0, 0);
    page->addLayout(colour);

    auto* frames = new QHBoxLayout;
    frames->setSpacing(kSpacing);
    frames->addWidget(framesLabel);
    frames->addWidget(m_framesEdit);
    frames->addStretch(1);
    page->addLayout(frames);
    page->addLayout(row({nullptr, saveEffect, writeCard}));
}

// Meant to run after localize(): the buttons narrow to their new texts and the labels wrap again
// for the current language.
void CEffectTest::fitTexts()
{
    TextFit::narrowButtonsToText(this);
    for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        TextFit::wrapWords(label);
}

void CEffectTest::connectHandlers()
{
    // Each id passed here must name a button made in createControls, or the cast gives null and
    // the click stays unconnected.
    const auto onClick = [this](int id, void (CEffectTest::*handler)()) {
        connect(qobject_cast<QAbstractButton*>(control(id)), &QAbstractButton::clicked, this, handler);
    };
    onClick(IDC_ADD_COLOUR, &CEffectTest::OnAddColor);
    onClick(IDC_REMOVE_COLOUR, &CEffectTest::OnRemoveColor);
    onClick(IDC_GRADIENT, &CEffectTest::OnGradientTransition);
    onClick(IDC_DELETE_SET, &CEffectTest::OnDeleteColorSet);
    onClick(IDC_SAVE_SET, &CEffectTest::OnSaveColorSet);
    onClick(IDC_BY_DIFFERENCE, &CEffectTest::OnTransitionByDifference);
    onClick(IDC_BY_COUNT, &CEffectTest::OnTransitionByCount);
    onClick(IDC_SAVE_EFFECT, &CEffectTest::OnSaveEffect);
    onClick(IDC_WRITE_CARD, &CEffectTest::OnWriteCard);
    // Only the user's typing and choosing run the handlers, never the dialog's own updates.
    connect(m_angleEdit, &QLineEdit::textEdited, this, &CEffectTest::OnAngleChanged);
    connect(m_stepEdit, &QLineEdit::textEdited, this, &CEffectTest::OnStepChanged);
    connect(m_speedEdit, &QLineEdit::textEdited, this, &CEffectTest::OnSpeedChanged);
    connect(m_kind, QOverload<int>::of(&QComboBox::activated), this, &CEffectTest::OnEffectKindChanged);
    connect(m_difference, QOverload<int>::of(&QComboBox::activated), this, &CEffectTest::OnDifferenceChanged);
    connect(m_count, QOverload<int>::of(&QComboBox::activated), this, &CEffectTest::OnCountChanged);
    connect(m_colorSets, QOverload<int>::of(&QComboBox::activated), this, &CEffectTest::OnColorSetChanged);

    // Clicks on mode rows are caught on the list's viewport in eventFilter, on mouse release,
    // rather than through the list's own signals.
    m_modesViewport = m_modes->viewport();
    m_modesViewport->installEventFilter(this);
    // The drop-down flags follow each list's popup; the wheel guard reads them.
    QComboBox* const combos[4] = {m_colorSets, m_difference, m_count, m_kind};
    // Entry i of m_dropDowns, m_dropDownOwners and m_bDropDownOpen belongs to combo i. The popup
    // window is watched for showing and hiding, and the combo itself for wheel turns.
    for (int i = 0; i < 4; ++i) {
        QWidget* dropDown = combos[i]->view()->window();
        dropDown->installEventFilter(this);
        combos[i]->installEventFilter(this);
        m_dropDowns[i] = dropDown;
        m_dropDownOwners[i] = combos[i];
    }
}

// Initialises on the first call only; later calls return true without touching the controls, so
// the dialog keeps its state between showings.
bool CEffectTest::Create()
{
    if (!m_created) {
        m_created = true;
        OnInitDialog();
    }
    return true;
}

void CEffectTest::OnInitDialog()
{
    // The first push fills the edits with the member values before any handler can pull them; the
    // last push shows what the steps below changed.
    pushControls();
    for (int kind = 0; kind < EffectModeList::kKindCount; ++kind)
        m_kind->addItem(GetLanguageString(QLatin1String(EffectModeList::kindKey(kind))));
    m_kind->setCurrentIndex(0);
    FillModeList(0);
    // Five matches the five key colours the constructor put in the record.
    m_strColorCount = QStringLiteral("5");
    m_difference->setCurrentIndex(5); // "8"
    m_count->setCurrentIndex(1);      // "32"
    m_byDifference->setChecked(true);
    // The record takes the check box's flag before the sequence is built from it.
    m_effect.bGradientTransition = m_bGradient;
    // A non-negative angle sets the sign flag; OnAngleChanged makes the angle negative while the
    // flag is clear.
    m_bAngleSign = m_nAngle >= 0 ? 1 : 0;
    applySequenceDisplay();
    loadColorLibrary();
    // Texts are translated before fitTexts measures them.
    localize();
    fitTexts();
    // The preview period is 1000 / speed milliseconds, so m_nSpeed must already be at least 1
    // here; 25 frames per second gives 40 ms.
    host().setEffectPeriod(1000 / int(m_nSpeed));
    SendEffectPreview(m_effect);
    SelectModeRow();
    pushControls();
}

// Fills the set list from the library file. A missing or damaged file gives the built-in set
// alone, and m_libraryStatus remembers which case held, so saveColorLibrary can refuse to
// overwrite a damaged file.
void CEffectTest::loadColorLibrary()
{
    if (!QFileInfo::exists(m_libraryPath)) {
        m_libraryStatus = ColorLibraryFile::Status::Missing;
        m_colorSets->AddDefaultColorSet();
        return;
    }
    m_libraryStatus = m_colorSets->LoadColorLibrary(m_libraryPath);
    if (m_libraryStatus == ColorLibraryFile::Status::Damaged) {
        // The user was told; the built-in set stands in and the file is never overwritten.
        m_colorSets->AddDefaultColorSet();
        return;
    }
    // Each loaded set gets a list item, and the first item ends up current.
    for (const COLORSET& set : m_colorSets->colorSets()) {
        m_colorSets->AddColorSet(set);
        m_colorSets->setCurrentIndex(0);
    }
}

// Writes every set the combo holds. A failed write is only reported: the sets stay in memory and
// the old file stays as it was.
void CEffectTest::saveColorLibrary()
{
    if (m_libraryStatus == ColorLibraryFile::Status::Damaged)
        return;
    QString error;
    if (!ColorLibraryFile::write(m_libraryPath, m_colorSets->colorSets(), &error))
        Prompter::instance().message(GetLanguageString(QStringLiteral("IS_COLORLIBRARYNOTSAVED")) +
                                         QLatin1Char('\n') + error,
                                     QString(), MessageButtons::Ok, MessageIcon::Warning);
}

// ---- data exchange ----

void CEffectTest::pullControls()
{
    // The check box state and the colour-count text are copied as they stand. The angle parses as
    // a signed int, so "-45" gives -45.
    m_bGradient = m_gradientCheck->isChecked() ? 1 : 0;
    m_strColorCount = m_colourCountEdit->text();
    bool ok = false;
    const int angle = m_angleEdit->text().toInt(&ok);
    if (ok)
        m_nAngle = angle;
    // Text that is not a number keeps the member's value.
    const std::pair<QLineEdit*, unsigned*> numbers[] = {
        {m_stepEdit, &m_nStep}, {m_speedEdit, &m_nSpeed}, {m_framesEdit, &m_nFrameCount}};
    for (const auto& number : numbers) {
        const unsigned value = number.first->text().toUInt(&ok);
        if (ok)
            *number.second = value;
    }
}

void CEffectTest::pushControls()
{
    // The reverse of pullControls: numbers are written in decimal, and only edits whose text
    // differs are rewritten.
    m_gradientCheck->setChecked(m_bGradient != 0);
    setTextIfChanged(m_colourCountEdit, m_strColorCount);
    setTextIfChanged(m_angleEdit, QString::number(m_nAngle));
    setTextIfChanged(m_stepEdit, QString::number(m_nStep));
    setTextIfChanged(m_speedEdit, QString::number(m_nSpeed));
    setTextIfChanged(m_framesEdit, QString::number(m_nFrameCount));
}

// ---- the colour strip and the sequence ----

void CEffectTest::showColours(const std::vector<COLORREF>& colours)
{
    // The dialog keeps a pointer to `colours` in m_stripColors and passes one to the strip.
    // Callers therefore pass the record's own key or transition vector, which lives as long as the
    // dialog; a temporary would leave m_stripColors dangling.
    m_stripColors = &colours;
    m_colorStrip->SetColors(&colours);
    setColorCount(colours.size());
}

void CEffectTest::setStripGradient(bool gradient)
{
    m_stripGradient = gradient;
    m_colorStrip->SetGradient(gradient);
}

void CEffectTest::refreshStrip()
{
    m_colorStrip->Refresh();
}

void CEffectTest::setColorCount(std::size_t count)
{
    m_strColorCount = QString::number(count);
    setTextIfChanged(m_colourCountEdit, m_strColorCount);
}

// A single key colour becomes the whole transition list, because build() makes nothing from fewer
// than two colours. Otherwise the list is rebuilt from the radio and list currently chosen.
void CEffectTest::buildSequence()
{
    if (m_effect.vecKeyColors.size() == 1)
        m_effect.vecTransColors = m_effect.vecKeyColors;
    else
        BuildTransitionColors();
}

// Brings the record's gradient flag in line with m_bGradient and shows the matching list. With
// gradient off the transition list is emptied, except that a single key colour keeps its copy
// there; with gradient on the list is rebuilt and shown blended.
void CEffectTest::applySequenceDisplay()
{
    m_effect.bGradientTransition = m_bGradient;
    if (!m_bGradient) {
        if (m_effect.vecKeyColors.size() != 1)
            m_effect.vecTransColors.clear();
        setStripGradient(false);
        showColours(m_effect.vecKeyColors);
    } else {
        buildSequence();
        setStripGradient(true);
        showColours(m_effect.vecTransColors);
    }
    refreshStrip();
}

// Like applySequenceDisplay, but the record's flag is read rather than set; with gradient off, the
// transition list and the strip's blending are left as they are.
void CEffectTest::refreshSequence()
{
    if (m_bGradient) {
        buildSequence();
        setStripGradient(m_effect.bGradientTransition != 0);
        showColours(m_effect.vecTransColors);
    } else {
        showColours(m_effect.vecKeyColors);
    }
    refreshStrip();
}

// ---- editing handlers ----

void CEffectTest::OnAddColor()
{
    // When nothing is chosen, the controls are only rewritten and nothing else changes.
    const std::optional<COLORREF> chosen = pickColour(0);
    if (!chosen) {
        pushControls();
        return;
    }
    SelectModeRow();
    std::vector<COLORREF>& keys = m_effect.vecKeyColors;
    // The first key colour is shown at once and the handler returns there, without building
    // transitions or sending a preview.
    if (keys.empty()) {
        keys.push_back(*chosen);
        showColours(keys);
        refreshStrip();
        return;
    }
    // Consecutive key colours always differ.
    if (*chosen == keys.back())
        return;
    keys.push_back(*chosen);
    // With gradient on, every pair is rebuilt. For example, by difference 8 a pair from 0x0000FF
    // to 0x00FF00 has a largest channel difference of 255 and adds ceil(255 / 8) = 32 colours.
    if (m_bGradient) {
        BuildTransitionColors();
        setStripGradient(true);
        showColours(m_effect.vecTransColors);
    } else {
        setStripGradient(false);
        showColours(keys);
    }
    refreshStrip();
    SendEffectPreview(m_effect);
    pushControls();
}

// Removes the last key colour. With gradient on and an empty transition list, the keys are
// shortened without a rebuild. Otherwise the list is rebuilt; when one key colour is left the
// rebuild gives nothing and the strip shows the keys, so {red, green} becomes {red}.
void CEffectTest::OnRemoveColor()
{
    SelectModeRow();
    std::vector<COLORREF>& keys = m_effect.vecKeyColors;
    if (m_bGradient) {
        // Removing from an empty key list does nothing but redraw and resend.
        if (keys.empty()) {
            showColours(keys);
        } else if (m_effect.vecTransColors.empty()) {
            keys.pop_back();
            showColours(keys);
        } else {
            keys.pop_back();
            BuildTransitionColors();
            showColours(m_effect.vecTransColors.empty() ? keys : m_effect.vecTransColors);
        }
    } else {
        if (!keys.empty())
            keys.pop_back();
        showColours(keys);
    }
    refreshStrip();
    SendEffectPreview(m_effect);
    pushControls();
}

void CEffectTest::OnGradientTransition()
{
    // pullControls takes the check box's new state into m_bGradient before the sequence is rebuilt
    // for it.
    pullControls();
    applySequenceDisplay();
    SendEffectPreview(m_effect);
    pushControls();
}

void CEffectTest::OnDeleteColorSet()
{
    const int set = m_colorSets->currentIndex();
    // The first set of the library cannot be deleted.
    if (set < 1)
        return;
    std::vector<COLORSET>& sets = m_colorSets->colorSets();
    // The item is removed before the vector entry; both share one index, so item i stays paired
    // with set i for OnColorSetChanged.
    m_colorSets->removeItem(set);
    if (std::size_t(set) < sets.size())
        sets.erase(sets.begin() + set);
    // No set is current after a deletion, and the library file is rewritten with the remaining
    // sets.
    m_colorSets->setCurrentIndex(-1);
    saveColorLibrary();
    update();
}

void CEffectTest::setAngleControlsVisible(bool visible)
{
    control(IDC_ANGLE_LABEL)->setVisible(visible);
    m_angleEdit->setVisible(visible);
}

// Applies the clicked mode row to the record according to the current kind, then previews; `item`
// is -1 for a click beside the rows. An index outside a kind's rows changes nothing but still
// sends a preview.
void CEffectTest::OnModeItemClick(int item)
{
    const int kind = m_kind->currentIndex();
    switch (kind) {
    case EffectModeList::Move: {
        // Degrees of the rows, the angle edit's value, and whether the angle controls hide.
        static const int kMove[8][2] = {{90, 90},   {-90, 90},    {-180, 180}, {0, 0},
                                        {135, 135}, {-135, -135}, {45, 45},    {-45, -45}};
        // Row 0 sets the sign flag and leaves the angle controls as they were, and row 1 clears
        // the flag; rows 1 to 7 hide the angle controls. Row 8 shows them with m_nAngle reset to 0
        // and leaves the record's angle for the edit to set.
        if (item >= 0 && item < 8) {
            m_effect.dAngle = EffectModeList::radians(kMove[item][0]);
            m_nAngle = kMove[item][1];
            if (item == 0)
                m_bAngleSign = 1;
            else
                setAngleControlsVisible(false);
            if (item == 1)
                m_bAngleSign = 0;
        } else if (item == 8) {
            m_nAngle = 0;
            setAngleControlsVisible(true);
        }
        break;
    }
    case EffectModeList::Stack: {
        // The four rows stand the stack on a side using the four angles EffectModeList defines;
        // the preview turns the stack only for these exact values.
        static const double kSides[4] = {EffectModeList::kStackRight, EffectModeList::kStackLeft,
                                         EffectModeList::kStackUp, EffectModeList::kStackDown};
        if (item >= 0 && item < 4)
            m_effect.dAngle = kSides[item];
        break;
    }
    case EffectModeList::Gradient:
        // Rows 0 to 2 select the scheme of their own number and hide the key-colour controls. Row
        // 3 stores scheme 4, brings the colour controls back and rebuilds the transition list.
        if (item >= 0 && item < 3) {
            m_effect.nColorScheme = item;
            HideColorControls();
        } else if (item == 3) {
            m_effect.nColorScheme = 4;
            ShowColorControls();
            BuildTransitionColors();
        }
        break;
    case EffectModeList::Diffuse:
        // Rows pair up by shape, outward first: row 2 gives shape 1 outward and row 3 gives shape
        // 1 inward.
        if (item >= 0 && item < 4) {
            m_effect.nDiffuseShape = item / 2;
            m_effect.bDiffuseOut = item % 2 == 0 ? 1 : 0;
        }
        break;
    case EffectModeList::Rotate:
        // Both rows set the rotate kind as well as the direction: row 0 clockwise, row 1
        // counter-clockwise.
        if (item == 0 || item == 1) {
            m_effect.nEffectKind = EFFECTPARAM::kFirstKind + EffectModeList::Rotate;
            m_effect.bClockwise = item == 0 ? 1 : 0;
        }
        break;
    case EffectModeList::Symmetric:
        if (item >= 0 && item < 4)
            m_effect.nSymmetricMode = item;
        break;
    default:
        break;
    }
    SendEffectPreview(m_effect);
    pushControls();
}

void CEffectTest::OnAngleChanged()
{
    pullControls();
    // The edit's leading number becomes the angle. Above 180 the typed value is dropped and the
    // record's current angle, in degrees without sign, is shown instead. With the sign flag clear,
    // typing 90 sends -90 degrees, and 180 always gives -180.
    int angle = leadingNumber(m_angleEdit->text());
    m_nAngle = angle;
    if (angle > 180) {
        angle = std::abs(EffectModeList::degrees(m_effect.dAngle));
        m_nAngle = angle;
    }
    if (m_bAngleSign == 0 || angle == 180)
        angle = -std::abs(angle);
    m_effect.dAngle = EffectModeList::radians(angle);
    SendEffectPreview(m_effect);
    pushControls();
}

void CEffectTest::OnStepChanged()
{
    pullControls();
    // The step is kept to 1..255: 0 becomes 1 and 300 becomes 255. The renderer draws nothing for
    // a step below 1, so the record never gets one from here.
    if (m_nStep == 0)
        m_nStep = 1;
    else if (m_nStep > 254)
        m_nStep = 255;
    m_effect.nStep = static_cast<std::int32_t>(m_nStep);
    // The count shown follows the list the strip displays.
    setColorCount(m_bGradient ? m_effect.vecTransColors.size() : m_effect.vecKeyColors.size());
    SendEffectPreview(m_effect);
    pushControls();
}

void CEffectTest::OnSpeedChanged()
{
    pullControls();
    // Speed is kept to 1..100 frames per second, so the period 1000 / speed runs from 1000 ms down
    // to 10 ms and never divides by zero.
    if (m_nSpeed > 100)
        m_nSpeed = 100;
    else if (m_nSpeed == 0)
        m_nSpeed = 1;
    host().setEffectPeriod(1000 / int(m_nSpeed));
    SendEffectPreview(m_effect);
    pushControls();
}

// ---- the mode list ----

std::vector<QWidget*> CEffectTest::colorControls() const
{
    // Every widget of the colour group, the box included. Each id must exist, because the hide and
    // show loops use the pointers without a check.
    std::vector<QWidget*> controls;
    for (int id : {IDC_COLOUR_COUNT_LABEL, IDC_COLOUR_COUNT, IDC_GRADIENT, IDC_ADD_COLOUR, IDC_SAVE_SET,
                   IDC_COLOUR_SETS, IDC_DELETE_SET, IDC_REMOVE_COLOUR, IDC_STRIP, IDC_COLOUR_GROUP,
                   IDC_BY_DIFFERENCE, IDC_DIFFERENCE, IDC_BY_COUNT, IDC_COUNT})
        controls.push_back(control(id));
    return controls;
}

void CEffectTest::HideColorControls()
{
    for (QWidget* widget : colorControls())
        widget->hide();
}

void CEffectTest::ShowColorControls()
{
    for (QWidget* widget : colorControls())
        widget->show();
}

// Returns the step row to a neutral state: every kind's step label hidden, the angle controls
// hidden, the colour controls and step edit shown. FillModeList then shows what its kind needs.
void CEffectTest::ResetParameterControls()
{
    for (int kind = 0; kind < EffectModeList::kKindCount; ++kind)
        control(EffectModeList::stepLabel(kind))->hide();
    setAngleControlsVisible(false);
    ShowColorControls();
    m_stepEdit->show();
}

// The flash kind has no mode rows and hides the list; every other kind gets its rows rebuilt with
// their pictures and translated names. A kind outside the range keeps the reset state and the old
// rows.
void CEffectTest::FillModeList(int kind)
{
    m_colourGroup->setTitle(GetLanguageString(QStringLiteral("ISCOLOR")));
    ResetParameterControls();
    if (kind < 0 || kind >= EffectModeList::kKindCount)
        return;
    if (kind == EffectModeList::Flash) {
        m_modes->hide();
    } else {
        m_modes->show();
        m_modes->clear();
        for (const EffectModeList::Row& row : EffectModeList::rows(kind))
            m_modes->addItem(new QListWidgetItem(EffectModeList::picture(row.image),
                                                 GetLanguageString(QLatin1String(row.key))));
    }
    control(EffectModeList::stepLabel(kind))->show();
    if (kind == EffectModeList::Gradient)
        HideColorControls();
}

void CEffectTest::OnEffectKindChanged()
{
    pullControls();
    const int kind = m_kind->currentIndex();
    FillModeList(kind);
    // The kind's index maps to kFirstKind plus that index, so the kind list must keep
    // EffectModeList's order.
    m_effect.nEffectKind = EFFECTPARAM::kFirstKind + kind;
    // For the move kind, the angle controls show only when the record's angle is not one of the
    // listed rows.
    setAngleControlsVisible(kind == EffectModeList::Move &&
                            !EffectModeList::isListedMoveAngle(EffectModeList::degrees(m_effect.dAngle)));
    SendEffectPreview(m_effect);
    pushControls();
}

void CEffectTest::SelectModeRow()
{
    // Highlights the row that matches the record and restores its controls. The angle controls are
    // hidden first and shown again only when the selection asks for them; the colour controls may
    // be shown here but are never hidden.
    setAngleControlsVisible(false);
    const EffectModeList::Selection selection = EffectModeList::rowFor(m_effect);
    if (selection.row < 0)
        return;
    if (selection.showAngle)
        setAngleControlsVisible(true);
    if (selection.userColours)
        ShowColorControls();
    // A row index past the list's end selects nothing.
    if (selection.row >= m_modes->count())
        return;
    QListWidgetItem* item = m_modes->item(selection.row);
    m_modes->setCurrentItem(item);
    item->setSelected(true);
    m_modes->setFocus();
    m_modes->scrollToItem(item);
}

// The record is taken by value, so moving it into the request leaves m_effect untouched. Only the
// kind and the effect are set; the request's other fields keep their defaults.
void CEffectTest::SendEffectPreview(EFFECTPARAM record)
{
    TESTPARAM param;
    param.nKind = TESTPARAM::KindEffectPreview;
    param.effect = std::move(record);
    sendTest(WM_EFFECT_PREVIEW, param);
}

// ---- transition colours and colour sets ----

int CEffectTest::comboNumber(const QComboBox* combo) const
{
    return TransitionColors::valueFromText(combo->currentText()); // 0 when it holds no number
}

void CEffectTest::BuildTransitionColors()
{
    // Mode and value come from the radios and lists, not from the record's transition numbers;
    // with neither radio checked the transition list is emptied.
    if (m_byDifference->isChecked())
        BuildTransitionColorsFrom(1, comboNumber(m_difference));
    else if (m_byCount->isChecked())
        BuildTransitionColorsFrom(0, comboNumber(m_count));
    else
        m_effect.vecTransColors.clear();
}

void CEffectTest::BuildTransitionColorsFrom(int mode, int value)
{
    m_effect.vecTransColors = TransitionColors::build(m_effect.vecKeyColors, mode, value);
}

void CEffectTest::SelectTransitionControls(int mode, int value)
{
    // Any non-zero mode counts as by difference. A value the list does not offer leaves that
    // list's current item as it was.
    const bool byDifference = mode != 0;
    m_byDifference->setChecked(byDifference);
    m_byCount->setChecked(!byDifference);
    QComboBox* combo = byDifference ? m_difference : m_count;
    const int item = TransitionColors::indexOfValue(mode, value);
    if (item >= 0)
        combo->setCurrentIndex(item);
}

void CEffectTest::chooseTransition(int mode)
{
    const bool byDifference = mode != TransitionColors::kByCount;
    m_byDifference->setChecked(byDifference);
    m_byCount->setChecked(!byDifference);
    m_effect.nTransitionMode = mode;
    // The value is read from the chosen mode's list, so switching to count while "32" shows stores
    // mode 0 with value 32.
    m_effect.nTransitionValue = comboNumber(byDifference ? m_difference : m_count);
    SelectModeRow();
    refreshSequence(); // no preview
}

void CEffectTest::OnTransitionByDifference()
{
    chooseTransition(TransitionColors::kByDifference);
}

void CEffectTest::OnTransitionByCount()
{
    chooseTransition(TransitionColors::kByCount);
}

void CEffectTest::transitionValueChosen(const QComboBox* combo)
{
    // The mode stays with the checked radio, whichever list was used.
    SelectModeRow();
    // The number is stored from the list the user used, while refreshSequence builds from the list
    // of the checked radio.
    m_effect.nTransitionValue = comboNumber(combo);
    refreshSequence();
    SendEffectPreview(m_effect);
    pushControls();
}

void CEffectTest::OnDifferenceChanged()
{
    transitionValueChosen(m_difference);
}

void CEffectTest::OnCountChanged()
{
    transitionValueChosen(m_count);
}

void CEffectTest::OnSaveColorSet()
{
    // The name is asked for first; an empty key list is refused only after that, with a message.
    SaveColorLibraryName dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (m_effect.vecKeyColors.empty()) {
        Prompter::instance().message(GetLanguageString(QStringLiteral("IS_SAVEDCOLORNOTEXIST")), QString(),
                                     MessageButtons::Ok, MessageIcon::Information);
        return;
    }
    const COLORSET set = TransitionColors::toColorSet(m_effect, dialog.name());
    // The set is appended both to the combo items and to the set vector, which keeps their indices
    // paired; the whole library is then rewritten.
    m_colorSets->AddColorSet(set);
    m_colorSets->colorSets().push_back(set);
    saveColorLibrary();
}

void CEffectTest::OnColorSetChanged()
{
    pullControls();
    const int index = m_colorSets->currentIndex();
    const std::vector<COLORSET>& sets = m_colorSets->colorSets();
    // An item without its set is never indexed.
    if (index < 0 || std::size_t(index) >= sets.size())
        return;
    const COLORSET set = sets[std::size_t(index)];
    // The transition colours come from the set's own numbers, not from the lists.
    TransitionColors::applyColorSet(set, m_effect);
    // The check box follows the set. With gradient on, the radios and list show the set's numbers
    // when the lists offer them.
    m_bGradient = set.bGradientTransition != 0 ? 1 : 0;
    m_gradientCheck->setChecked(m_bGradient != 0);
    if (!m_bGradient) {
        setStripGradient(false);
        showColours(m_effect.vecKeyColors);
    } else {
        setStripGradient(true);
        showColours(m_effect.vecTransColors);
        SelectTransitionControls(set.nTransitionMode, set.nTransitionValue);
    }
    refreshStrip();
    SendEffectPreview(m_effect);
    pushControls();
}

// ---- saving, the card tool, closing ----

void CEffectTest::OnSaveEffect()
{
    FileDialogRequest request;
    request.fileName = QStringLiteral("*.eff");
    request.filter = Prompter::filterFromPairs(QStringLiteral("Program file(*.eff)|*.eff||"));
    const std::optional<QString> chosen = Prompter::instance().saveFile(request);
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // A chosen name without a suffix gets ".eff". The controls are read just before writing, so
    // the typed frame count and speed go into the file.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".eff");
    pullControls();
    WriteEffectFile(path);
}

bool CEffectTest::WriteEffectFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    QString error;
    // Frame count and speed go in as 32-bit ints. On failure the user sees the path and the
    // writer's reason, and false is returned.
    if (EffectFileWriter::write(path, m_effect, static_cast<std::int32_t>(m_nFrameCount),
                                static_cast<std::int32_t>(m_nSpeed), error))
        return true;
    Prompter::instance().message(GetLanguageString(QStringLiteral("IS_EFFECTNOTSAVED")).arg(path) +
                                     QLatin1Char('\n') + error,
                                 QString(), MessageButtons::Ok, MessageIcon::Warning);
    return false;
}

void CEffectTest::OnWriteCard()
{
    // The tool must be an executable file in the program directory. A missing tool or a failed
    // start is reported, and nothing else happens.
    const QFileInfo tool(m_cardToolPath);
    if (!tool.isFile() || !tool.isExecutable()) {
        Prompter::instance().message(
            GetLanguageString(QStringLiteral("IS_CARDTOOLMISSING")).arg(m_cardToolPath), QString(),
            MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    // By path, without arguments and without a shell; the tool runs on by itself.
    ChildProcess::Options options;
    options.hidden = true;
    options.workingDirectory = tool.absolutePath();
    QString error;
    std::unique_ptr<ChildProcess> started = ChildProcess::start(tool.absoluteFilePath(), {}, options, &error);
    if (!started) {
        Prompter::instance().message(GetLanguageString(QStringLiteral("IS_CARDTOOLNOTSTARTED")).arg(error),
                                     QString(), MessageButtons::Ok, MessageIcon::Warning);
        return;
    }
    // The started process is kept in m_cardTool, replacing any earlier one.
    m_cardTool = std::move(started);
}

void CEffectTest::closeEvent(QCloseEvent* event)
{
    // The close box stops the preview; Esc only hides the dialog and leaves it running.
    sendStop(WM_EFFECT_PREVIEW);
    LedTestDialog::closeEvent(event);
}

void CEffectTest::keyPressEvent(QKeyEvent* event)
{
    // Enter ends the dialog as Esc does, hiding it with the preview left running; on a
    // focused button it presses that button instead.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && !qobject_cast<QPushButton*>(focusWidget())) {
        hide();
        return;
    }
    LedTestDialog::keyPressEvent(event);
}

bool CEffectTest::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_modesViewport && event->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index = m_modes->indexAt(static_cast<QMouseEvent*>(event)->pos());
        // A release over empty space passes -1. Returning false lets the list handle the release
        // too, so its own selection still changes.
        OnModeItemClick(index.isValid() ? index.row() : -1);
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (watched == m_dropDowns[i]) {
            // The popup's show and hide events keep m_bDropDownOpen in step with whether that list
            // is open.
            if (event->type() == QEvent::Show)
                m_bDropDownOpen[i] = 1;
            else if (event->type() == QEvent::Hide)
                m_bDropDownOpen[i] = 0;
        }
        // A wheel turn over a closed list never changes its selection.
        if (watched == m_dropDownOwners[i] && event->type() == QEvent::Wheel && !m_bDropDownOpen[i])
            return true;
    }
    return LedTestDialog::eventFilter(watched, event);
}
