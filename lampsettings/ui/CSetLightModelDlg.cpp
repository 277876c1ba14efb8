/*
 * Runs the lamp-type editor. The constructor builds every control and fills the driver-chip menu,
 * then loads either add-mode defaults or the named type from the app's library. m_info,
 * m_nColorOrder, m_nRgbwMode and m_fGamma hold the working values: the slider handlers write
 * positions into m_info, and readControls copies the color order, RGBW mode and gamma from the
 * controls. The pin combos are rebuilt whenever the pin count, the IC or the RGBW box changes, and
 * are then preset from the color order. Save goes through accept, OnOK and StoreLightInfo into
 * m_app.lights(), then SaveLights runs, and only after that does the dialog close.
 */
#include "CSetLightModelDlg.h"

#include "CRavendoApp.h"
#include "IcComboBox.h"
#include "IcMenu.h"
#include "LampModelRules.h"
#include "RavendoMessages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

constexpr int kUnselectedPin = 65535;

// Formats a percentage, so 70 becomes "70%".
QString percentText(int value)
{
    return QString::number(value) + QLatin1Char('%');
}

} // namespace

// The order matters: OnInitDialog writes to every control and may call OnIcSelChange, so the
// widgets and the menu must exist first. A nonzero bEdit selects edit mode for the type named
// strName.
CSetLightModelDlg::CSetLightModelDlg(CRavendoApp& app, Prompter& prompter, int bEdit, const QString& strName,
                                     QWidget* parent)
    : QDialog(parent), m_app(app), m_prompter(prompter), m_bEdit(bEdit), m_strName(strName)
{
    setWindowTitle(QString::fromUtf8("灯具类型"));
    buildWidgets();
    buildIcMenu();
    OnInitDialog();
}

QSlider* CSetLightModelDlg::addSlider(Qt::Orientation orientation, const QString& name, QLabel*& valueText)
{
    auto* slider = new QSlider(orientation, this);
    slider->setObjectName(name);
    slider->setRange(0, 100);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksBelow);
    // A page step of 1 makes a click on the groove move the slider by a single percent.
    if (orientation == Qt::Horizontal)
        slider->setPageStep(1);
    else
        slider->setInvertedAppearance(true); // position 0, which is 100%, at the top
    valueText = new QLabel(percentText(100), this);
    valueText->setObjectName(name + QStringLiteral("Text"));
    // showValueText looks up the label through this map, so every slider must be made by this
    // method.
    m_valueTexts[slider] = valueText;
    if (orientation == Qt::Horizontal)
        connect(slider, &QSlider::valueChanged, this, [this, slider] { OnHScroll(slider); });
    else
        connect(slider, &QSlider::valueChanged, this, [this, slider] { OnVScroll(slider); });
    return slider;
}

void CSetLightModelDlg::buildWidgets()
{
    auto* layout = new QVBoxLayout(this);

    auto* top = new QGridLayout;
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName("lightName");
    m_icCombo = new IcComboBox(this);
    m_icCombo->setObjectName("icName");
    m_pinCountEdit = new QLineEdit(this);
    m_pinCountEdit->setObjectName("pinCount");
    top->addWidget(new QLabel(QString::fromUtf8("灯具名称"), this), 0, 0);
    top->addWidget(m_nameEdit, 0, 1);
    top->addWidget(new QLabel(QString::fromUtf8("IC名称"), this), 0, 2);
    top->addWidget(m_icCombo, 0, 3);
    top->addWidget(new QLabel(QString::fromUtf8("管脚數"), this), 0, 4);
    top->addWidget(m_pinCountEdit, 0, 5);
    layout->addLayout(top);

    auto* pinGroup = new QGroupBox(QString::fromUtf8("管脚设置"), this);
    auto* pinGrid = new QGridLayout(pinGroup);
    // Lays the pins out eight to a row, each a number label followed by its combo. For example, k
    // = 10 gives row 1, column 2, so the label goes in grid column 4 and the combo in column 5.
    for (int k = 0; k < LampModelRules::kMaxPins; ++k) {
        auto* combo = new QComboBox(pinGroup);
        combo->setObjectName(QStringLiteral("pin%1").arg(k + 1));
        const int row = k / 8;
        const int column = k % 8;
        pinGrid->addWidget(new QLabel(QString::number(k + 1), pinGroup), row, 2 * column);
        pinGrid->addWidget(combo, row, 2 * column + 1);
        m_pinCombos[size_t(k)] = combo;
    }
    layout->addWidget(pinGroup);

    auto* orderRow = new QHBoxLayout;
    m_colorOrder = new QButtonGroup(this);
    // The index of a name is its button id, and readControls stores the checked id as
    // m_nColorOrder.
    const char* const orderNames[LampModelRules::kColorOrders] = {"RGB", "RBG", "GRB", "GBR", "BRG", "BGR"};
    for (int i = 0; i < LampModelRules::kColorOrders; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(orderNames[i]), this);
        radio->setObjectName(QStringLiteral("order%1").arg(QLatin1String(orderNames[i])));
        m_colorOrder->addButton(radio, i);
        orderRow->addWidget(radio);
    }
    // idClicked fires only on a user click, so setChecked in OnInitDialog and ShowLightInfo does
    // not re-preset the pins.
    connect(m_colorOrder, &QButtonGroup::idClicked, this, [this] { OnColorOrder(); });
    m_grayBit = new QComboBox(this);
    m_grayBit->setObjectName("grayBit");
    m_gammaEdit = new QLineEdit(this);
    m_gammaEdit->setObjectName("gamma");
    orderRow->addWidget(new QLabel(QString::fromUtf8("灰度位:"), this));
    orderRow->addWidget(m_grayBit);
    orderRow->addWidget(new QLabel(QString::fromUtf8("Gamma值:"), this));
    orderRow->addWidget(m_gammaEdit);
    layout->addLayout(orderRow);

    auto* lower = new QHBoxLayout;
    auto* left = new QGridLayout;
    QLabel* text = nullptr;
    m_brightness = addSlider(Qt::Horizontal, "brightness", text);
    left->addWidget(new QLabel(QString::fromUtf8("亮度"), this), 0, 0);
    left->addWidget(m_brightness, 0, 1);
    left->addWidget(text, 0, 2);

    auto* rgbwGroup = new QGroupBox(QString::fromUtf8("RGBW模式"), this);
    auto* rgbwLayout = new QGridLayout(rgbwGroup);
    m_rgbw = new QCheckBox(QStringLiteral("RGBW"), rgbwGroup);
    m_rgbw->setObjectName("rgbw");
    m_energySave = new QRadioButton(QString::fromUtf8("节能模式"), rgbwGroup);
    m_energySave->setObjectName("energySaveMode");
    m_brighten = new QRadioButton(QString::fromUtf8("增亮模式"), rgbwGroup);
    m_brighten->setObjectName("brightenMode");
    m_addBright = addSlider(Qt::Horizontal, "addBright", text);
    rgbwLayout->addWidget(m_rgbw, 0, 0);
    rgbwLayout->addWidget(m_energySave, 0, 1);
    rgbwLayout->addWidget(m_brighten, 0, 2);
    rgbwLayout->addWidget(new QLabel(QString::fromUtf8("增亮系数"), rgbwGroup), 1, 0);
    rgbwLayout->addWidget(m_addBright, 1, 1);
    rgbwLayout->addWidget(text, 1, 2);
    left->addWidget(rgbwGroup, 1, 0, 1, 3);
    connect(m_rgbw, &QCheckBox::clicked, this, [this] { OnRgbwClicked(); });
    connect(m_energySave, &QRadioButton::clicked, this, [this] { OnEnergySaveMode(); });
    connect(m_brighten, &QRadioButton::clicked, this, [this] { OnBrightenMode(); });
    lower->addLayout(left);

    auto* balance = new QGroupBox(QString::fromUtf8("白平衡"), this);
    auto* balanceLayout = new QGridLayout(balance);
    const struct
    {
        QSlider** slider;
        const char* name;
        const char* label;
    } verticals[] = {
        {&m_red, "balanceRed", "红"},
        {&m_green, "balanceGreen", "绿"},
        {&m_blue, "balanceBlue", "蓝"},
        {&m_white, "balanceWhite", "白"},
    };
    int column = 0;
    for (const auto& v : verticals) {
        *v.slider = addSlider(Qt::Vertical, QString::fromLatin1(v.name), text);
        balanceLayout->addWidget(new QLabel(QString::fromUtf8(v.label), balance), 0, column);
        balanceLayout->addWidget(*v.slider, 1, column);
        balanceLayout->addWidget(text, 2, column);
        ++column;
    }
    lower->addWidget(balance);
    layout->addLayout(lower);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QString::fromUtf8("保存"), QDialogButtonBox::AcceptRole);
    save->setObjectName("save");
    QPushButton* cancel = buttons->addButton(QString::fromUtf8("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("cancel");
    // accepted reaches the overridden accept, which is OnOK. Save therefore closes the dialog only
    // after the checks and the store succeed.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetLightModelDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSetLightModelDlg::reject);
    layout->addWidget(buttons);

    // The pin count text is not checked here; RebuildPinCombos parses it and blanks every combo
    // when the count is out of range.
    connect(m_pinCountEdit, &QLineEdit::textChanged, this, [this] { RebuildPinCombos(); });
    // activated is emitted only for a user choice, so the programmatic refills in OnIcMenu and
    // ShowLightInfo do not reset the pin count.
    connect(m_icCombo, QOverload<int>::of(&QComboBox::activated), this, [this] { OnIcSelChange(); });
    connect(m_icCombo, &IcComboBox::dropDownRequested, this, [this] { OnIcDropDown(); });
}

void CSetLightModelDlg::buildIcMenu()
{
    m_icMenu = new QMenu(QStringLiteral("Pop_IC"), this);
    m_icMenu->setObjectName("icMenu");
    // Each maker becomes a submenu. The IC name is captured by value, so every action calls
    // OnIcMenu with its own name.
    for (const IcMenu::Maker& maker : IcMenu::makers()) {
        QMenu* sub = m_icMenu->addMenu(maker.title);
        for (const IcMenu::Item& item : maker.items) {
            QAction* action = sub->addAction(QString::fromLatin1(item.label));
            action->setData(item.commandId);
            const QString icName = QString::fromLatin1(item.icName);
            connect(action, &QAction::triggered, this, [this, icName] { OnIcMenu(icName); });
        }
    }
}

void CSetLightModelDlg::OnInitDialog()
{
    // The controls show the members: empty name, pin count 0, gamma 1.
    m_nameEdit->setText(m_bEdit ? m_strName : QString());
    // Setting the text emits textChanged, so the pin combos are already rebuilt at this point.
    m_pinCountEdit->setText(QStringLiteral("0"));
    m_gammaEdit->setText(QString::number(double(m_fGamma)));
    m_colorOrder->button(m_nColorOrder)->setChecked(true);
    m_energySave->setChecked(true);

    m_addBright->setEnabled(false);
    m_white->setEnabled(false);
    // setSliderValue blocks signals, so these defaults update the percentage labels without
    // writing to m_info.
    setSliderValue(m_addBright, 100);
    setSliderValue(m_brightness, 100);
    for (QSlider* s : {m_red, m_green, m_blue, m_white})
        setSliderValue(s, 0);
    m_energySave->setEnabled(false);
    m_brighten->setEnabled(false);

    m_icCombo->clear();
    // value(0) gives an empty string when the app lists no IC, and OnIcSelChange then returns
    // without touching the pins.
    m_icCombo->addItem(m_app.icNames().value(0));
    m_icCombo->setCurrentIndex(0);

    // Entry i stands for kLowestGrayBit + i bits. StoreLightInfo adds kLowestGrayBit back and
    // ShowLightInfo subtracts it.
    for (int bits = LampModelRules::kLowestGrayBit;
         bits < LampModelRules::kLowestGrayBit + LampModelRules::kGrayBitChoices; ++bits)
        m_grayBit->addItem(QStringLiteral("%1bit").arg(bits));
    m_grayBit->setCurrentIndex(0);

    if (m_bEdit) {
        m_nameEdit->setEnabled(false);
        ShowLightInfo();
    } else {
        OnIcSelChange();
    }
}

void CSetLightModelDlg::ShowLightInfo()
{
    // With an empty library, the add-mode defaults set by OnInitDialog stay on screen.
    if (m_app.lights().empty())
        return;
    std::vector<uint16_t> pins;
    // Only the first type with a matching name is loaded. Its pins are kept apart because m_info
    // holds the type without its pins.
    for (const LightInfo& light : m_app.lights()) {
        if (light.name == m_strName) {
            m_info.CopyLightHeader(light);
            pins = light.pins;
            break;
        }
    }

    // A stored bit count outside the listed choices shows the first entry instead.
    const int grayEntry = m_info.grayBit - LampModelRules::kLowestGrayBit;
    m_grayBit->setCurrentIndex(grayEntry >= 0 && grayEntry < LampModelRules::kGrayBitChoices ? grayEntry : 0);
    m_fGamma = m_info.gammaValue;
    m_icCombo->clear();
    // An IC outside the list shows no name; the type cannot be saved until one is chosen.
    if (m_info.icNum >= 0 && m_info.icNum < m_app.icNames().size()) {
        m_icCombo->addItem(m_app.icNames().at(m_info.icNum));
        m_icCombo->setCurrentIndex(0);
    }

    if (m_info.useWhite) {
        m_rgbw->setChecked(true);
        m_brightness->setEnabled(true);
        m_white->setEnabled(true);
        setSliderValue(m_brightness, m_info.whiteRate);
        m_energySave->setEnabled(true);
        m_brighten->setEnabled(true);
        // Any flag other than 1 is shown as energy-save mode.
        m_nRgbwMode = m_info.rgbwModeFlag == 1 ? 1 : 0;
        (m_nRgbwMode ? m_brighten : m_energySave)->setChecked(true);
        m_addBright->setEnabled(m_nRgbwMode == 1);
    }

    setSliderValue(m_addBright, m_info.adjustAddBright);
    // Vertical sliders take 100 minus the stored adjustment. For example, adjustRed 80 puts the
    // red slider at position 20, and showValueText reads it back as "80%".
    setSliderValue(m_blue, 100 - m_info.adjustBlue);
    setSliderValue(m_green, 100 - m_info.adjustGreen);
    setSliderValue(m_red, 100 - m_info.adjustRed);
    setSliderValue(m_white, 100 - m_info.adjustWhite);

    m_gammaEdit->setText(QString::number(double(m_fGamma)));
    {
        // The text change is blocked, and RebuildPinCombos runs once below. m_info.useWhite is
        // already loaded by then, so the labels include the white pins when needed.
        const QSignalBlocker block(m_pinCountEdit);
        m_pinCountEdit->setText(QString::number(pins.size()));
    }
    RebuildPinCombos();
    // This must come after RebuildPinCombos, whose ApplyPinOrder overwrites every selection. A
    // stored index at or above the combo's count, kUnselectedPin among them, shows no entry.
    for (size_t k = 0; k < pins.size() && k < m_pinCombos.size(); ++k) {
        QComboBox* combo = m_pinCombos[k];
        combo->setCurrentIndex(pins[k] < combo->count() ? pins[k] : -1);
    }
}

void CSetLightModelDlg::RebuildPinCombos()
{
    // Every combo is first reset to a single blank entry at index 0, disabled. Signals are
    // blocked, so the clearing reaches no handler.
    for (QComboBox* combo : m_pinCombos) {
        const QSignalBlocker block(combo);
        combo->setEnabled(false);
        combo->clear();
        combo->addItem(QStringLiteral(" "));
    }
    const int pinCount = LampModelRules::leadingInteger(m_pinCountEdit->text());
    if (pinCount < 1 || pinCount > LampModelRules::kMaxPins)
        return;
    // The labels follow the blank entry, so label j sits at combo index j + 1. Stored pins and
    // colorOrderEntry results are combo indexes.
    const QStringList labels = LampModelRules::pinLabels(pinCount, m_info.useWhite != 0);
    for (int k = 0; k < pinCount; ++k) {
        QComboBox* combo = m_pinCombos[size_t(k)];
        const QSignalBlocker block(combo);
        combo->setEnabled(true);
        combo->addItems(labels);
    }
    ApplyPinOrder();
}

void CSetLightModelDlg::ApplyPinOrder()
{
    // Reads the color order and RGBW mode silently; no message box is shown while the user is
    // still editing.
    readControls(false);
    const int pinCount = LampModelRules::leadingInteger(m_pinCountEdit->text());
    if (pinCount < 1 || pinCount > LampModelRules::kMaxPins)
        return;
    for (int i = 0; i < pinCount; ++i) {
        QComboBox* combo = m_pinCombos[size_t(i)];
        // With RGBW on, every pin starts on the blank entry.
        if (m_rgbw->isChecked()) {
            combo->setCurrentIndex(0);
            continue;
        }
        const int entry = LampModelRules::colorOrderEntry(i, m_nColorOrder);
        combo->setCurrentIndex(entry < combo->count() ? entry : -1);
    }
}

void CSetLightModelDlg::OnIcSelChange()
{
    readControls(false);
    const QString icName = m_icCombo->currentText();
    if (icName.isEmpty())
        return;
    // A negative default leaves the pin count the user typed in place; the combos are rebuilt
    // either way.
    const int pins = LampModelRules::defaultPinCount(m_app.FindIcIndex(icName));
    if (pins >= 0) {
        const QSignalBlocker block(m_pinCountEdit);
        m_pinCountEdit->setText(QString::number(pins));
    }
    RebuildPinCombos();
}

void CSetLightModelDlg::OnIcDropDown()
{
    // exec blocks until an item is triggered or the menu is dismissed.
    m_icMenu->exec(QCursor::pos());
}

void CSetLightModelDlg::OnIcMenu(const QString& icName)
{
    int i = m_app.FindIcIndex(icName);
    // An unknown name, or an index outside the list, falls back to the first IC.
    if (i < 0 || i >= m_app.icNames().size())
        i = 0;
    m_icCombo->clear();
    m_icCombo->addItem(m_app.icNames().value(i));
    m_icCombo->setCurrentIndex(0);
    m_icCombo->hidePopup();
}

void CSetLightModelDlg::OnRgbwClicked()
{
    const bool white = m_rgbw->isChecked();
    // m_info.useWhite is set before the rebuild because pinLabels chooses the labels from it. The
    // rebuild also drops the user's pin choices.
    m_info.useWhite = white ? 1 : 0;
    m_white->setEnabled(white);
    // The boost slider is usable only in RGBW mode with the brighten option on.
    m_addBright->setEnabled(white && m_nRgbwMode == 1);
    m_energySave->setEnabled(white);
    m_brighten->setEnabled(white);
    RebuildPinCombos();
}

void CSetLightModelDlg::OnColorOrder()
{
    ApplyPinOrder();
}

void CSetLightModelDlg::OnEnergySaveMode()
{
    // readControls later re-reads this from the radio buttons, and both agree.
    m_nRgbwMode = 0;
    m_addBright->setEnabled(false);
}

void CSetLightModelDlg::OnBrightenMode()
{
    m_nRgbwMode = 1;
    m_addBright->setEnabled(true);
}

// Runs only for signals that are not blocked, that is, for moves made by the user.
void CSetLightModelDlg::OnHScroll(QSlider* slider)
{
    const int position = slider->value();
    if (slider == m_brightness)
        m_info.whiteRate = position;
    else if (slider == m_addBright)
        m_info.adjustAddBright = position;
    showValueText(slider);
}

void CSetLightModelDlg::OnVScroll(QSlider* slider)
{
    // A vertical slider has 100 % at the top, where its position is 0.
    const int position = slider->value();
    if (slider == m_blue)
        m_info.adjustBlue = 100 - position;
    else if (slider == m_green)
        m_info.adjustGreen = 100 - position;
    else if (slider == m_red)
        m_info.adjustRed = 100 - position;
    else if (slider == m_white)
        m_info.adjustWhite = 100 - position;
    showValueText(slider);
}

void CSetLightModelDlg::setSliderValue(QSlider* slider, int position)
{
    const QSignalBlocker block(slider);
    slider->setValue(position);
    showValueText(slider);
}

void CSetLightModelDlg::showValueText(QSlider* slider)
{
    // at() finds every slider made by addSlider.
    QLabel* text = m_valueTexts.at(slider);
    const bool vertical = slider->orientation() == Qt::Vertical;
    text->setText(percentText(vertical ? 100 - slider->value() : slider->value()));
}

void CSetLightModelDlg::readControls(bool report)
{
    // checkedId is -1 when no button is checked, and that case is stored as order 0.
    m_nColorOrder = std::max(0, m_colorOrder->checkedId());
    m_nRgbwMode = m_brighten->isChecked() ? 1 : 0;
    // A bad pin count is only reported here; OnOK checks the count again itself.
    if (report && !LampModelRules::isValidPinCountText(m_pinCountEdit->text()))
        tell(QString::fromUtf8("请输入一个介于 0 和 64 之间的整数。"));
    bool isNumber = false;
    // Surrounding spaces are ignored, so " 2.2 " reads as 2.2. Text that is not a number keeps the
    // previous gamma.
    const float gamma = m_gammaEdit->text().trimmed().toFloat(&isNumber);
    if (isNumber)
        m_fGamma = gamma;
    else if (report)
        tell(QString::fromUtf8("请输入一个数字。"));
}

void CSetLightModelDlg::OnOK()
{
    // Messages from readControls do not stop the save. Only the checks below and those in
    // StoreLightInfo can stop it.
    readControls(true);
    if (m_nameEdit->text().isEmpty()) {
        tell(QString::fromUtf8("未设置灯具名称"));
        return;
    }
    if (m_pinCountEdit->text().isEmpty()) {
        tell(QString::fromUtf8("未设置IC脚位数目"));
        return;
    }
    const int pinCount = LampModelRules::leadingInteger(m_pinCountEdit->text());
    if (pinCount < 1 || pinCount > LampModelRules::kMaxPins) {
        tell(QString::fromUtf8("灯具信息出错"));
        return;
    }
    // On failure, StoreLightInfo has already told the user and left the library unchanged.
    if (!StoreLightInfo())
        return;
    // The library holds the change now; a file that cannot be written is reported, and
    // the next successful save writes it.
    const QString error = m_app.SaveLights();
    if (!error.isEmpty())
        tell(QString::fromUtf8("灯具文件保存失败：") + error);
    QDialog::accept();
}

bool CSetLightModelDlg::StoreLightInfo()
{
    m_info.name = m_nameEdit->text();
    if (m_info.name.isEmpty()) {
        tell(QString::fromUtf8("未设置灯具名称"));
        return false;
    }
    if (m_pinCountEdit->text().isEmpty()) {
        tell(QString::fromUtf8("未设置IC脚位数目"));
        return false;
    }
    // An IC outside the app's list was loaded as an empty combo, so it stops here.
    if (m_icCombo->currentText().isEmpty()) {
        tell(QString::fromUtf8("未设置IC名称"));
        return false;
    }

    m_info.icNum = m_app.FindIcIndex(m_icCombo->currentText());
    m_info.rgbwModeFlag = m_nRgbwMode;
    m_info.grayBit = m_grayBit->currentIndex() + LampModelRules::kLowestGrayBit;
    m_info.gammaValue = m_fGamma;
    // The record gets the pins, while m_info keeps none.
    LightInfo record = m_info;
    const int pinCount = LampModelRules::leadingInteger(m_pinCountEdit->text());
    // Unselected combos store kUnselectedPin. For example, three pins on indexes 1, 2 and -1 store
    // {1, 2, 65535}.
    for (int k = 0; k < pinCount && k < LampModelRules::kMaxPins; ++k) {
        const int entry = m_pinCombos[size_t(k)]->currentIndex();
        record.pins.push_back(static_cast<uint16_t>(entry < 0 ? kUnselectedPin : entry));
    }

    std::vector<LightInfo>& lights = m_app.lights();
    if (!m_bEdit) {
        lights.push_back(record);
        return true;
    }
    // Only the first type named strName is changed. Its header and pins are copied over, and the
    // vector's order is kept.
    for (LightInfo& light : lights) {
        if (light.name == m_strName) {
            light.CopyLightHeader(record);
            light.pins = record.pins;
            break;
        }
    }
    return true;
}

void CSetLightModelDlg::tell(const QString& text)
{
    // Messages go through the prompter given to the constructor.
    showRavendoMessage(m_prompter, text);
}
