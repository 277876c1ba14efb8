/*
 * Builds a form with one editor per control the device reports, keyed by control id, and writes
 * each user change to the device at once. The control's kind picks a check box, a combo box, a
 * push button, or a slider paired with a spin box. When the device refuses a value, the editor is
 * reset from a fresh read of the device's controls with its signals blocked, so the reset is not
 * written back.
 */
#include "DevicePropertyDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

DevicePropertyDialog::DevicePropertyDialog(CaptureDeviceNode& device, QWidget* parent)
    : QDialog(parent), m_device(device)
{
    setWindowTitle(device.name());
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    for (const DeviceControl& control : device.controls()) {
        QWidget* editor = makeEditor(control);
        editor->setObjectName(QStringLiteral("control-%1").arg(control.id));
        // Read-only controls are shown but disabled.
        editor->setEnabled(!control.readOnly);
        m_editors[control.id] = editor;
        // Boolean and button rows get no label, since their widgets carry the name.
        form->addRow(control.kind == DeviceControl::Kind::Boolean ||
                             control.kind == DeviceControl::Kind::Button
                         ? QString()
                         : control.name,
                     editor);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QWidget* DevicePropertyDialog::editorOf(std::uint32_t id) const
{
    // Null for an id the device did not list when the dialog was built.
    const auto found = m_editors.find(id);
    return found == m_editors.end() ? nullptr : found->second;
}

QWidget* DevicePropertyDialog::makeEditor(const DeviceControl& control)
{
    const std::uint32_t id = control.id;
    switch (control.kind) {
    case DeviceControl::Kind::Boolean: {
        auto* box = new QCheckBox(control.name, this);
        box->setChecked(control.value != 0);
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { apply(id, on ? 1 : 0); });
        return box;
    }
    case DeviceControl::Kind::Menu: {
        auto* list = new QComboBox(this);
        // Entries the device leaves without a name are no choice.
        for (int i = 0; i < control.menu.size(); ++i)
            if (!control.menu.at(i).isEmpty())
                list->addItem(control.menu.at(i), control.minimum + i);
        // Each item carries minimum + its index, so skipped entries keep the later values right:
        // minimum 0 with entries A, empty, C gives A=0 and C=2. A value with no item leaves no
        // selection (index -1).
        list->setCurrentIndex(list->findData(control.value));
        connect(list, QOverload<int>::of(&QComboBox::activated), this,
                [this, id, list](int index) { apply(id, list->itemData(index).toInt()); });
        return list;
    }
    case DeviceControl::Kind::Button: {
        auto* button = new QPushButton(control.name, this);
        // Calls the device directly rather than apply: a refused press has no value to show again.
        connect(button, &QPushButton::clicked, this, [this, id] { m_device.setControl(id, 1); });
        return button;
    }
    case DeviceControl::Kind::Integer:
        break;
    }
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, row);
    auto* number = new QSpinBox(row);
    slider->setRange(control.minimum, control.maximum);
    slider->setSingleStep(control.step);
    slider->setValue(control.value);
    number->setRange(control.minimum, control.maximum);
    number->setSingleStep(control.step);
    number->setValue(control.value);
    line->addWidget(slider, 1);
    line->addWidget(number);
    // Slider and spin box mirror each other; the echo stops because Qt signals valueChanged only
    // on a real change.
    connect(slider, &QSlider::valueChanged, number, &QSpinBox::setValue);
    connect(number, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    // Only the spin box writes to the device, so a slider move reaches it once, through the spin
    // box.
    connect(number, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this, id](int value) { apply(id, value); });
    return row;
}

void DevicePropertyDialog::apply(std::uint32_t id, std::int32_t value)
{
    // A refusal puts the device's current value back into the editor.
    if (!m_device.setControl(id, value))
        showDeviceValue(id);
}

void DevicePropertyDialog::showDeviceValue(std::uint32_t id)
{
    QWidget* editor = editorOf(id);
    // Rereads every control and acts only on the one with this id; an id without an editor changes
    // nothing.
    for (const DeviceControl& control : m_device.controls()) {
        if (control.id != id || !editor)
            continue;
        if (auto* box = qobject_cast<QCheckBox*>(editor)) {
            const QSignalBlocker quiet(box);
            box->setChecked(control.value != 0);
        } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(list->findData(control.value));
        } else if (auto* number = editor->findChild<QSpinBox*>()) {
            const QSignalBlocker quietNumber(number);
            number->setValue(control.value);
            if (auto* slider = editor->findChild<QSlider*>()) {
                const QSignalBlocker quietSlider(slider);
                slider->setValue(control.value);
            }
        }
    }
}
