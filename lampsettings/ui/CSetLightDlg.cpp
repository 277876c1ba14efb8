#include "CSetLightDlg.h"

#include "CRavendoApp.h"
#include "CSetLightModelDlg.h"
#include "RavendoMessages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

CSetLightDlg::CSetLightDlg(CRavendoApp& app, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_app(app), m_prompter(prompter)
{
    setWindowTitle(QString::fromUtf8("设置灯具"));
    auto* layout = new QGridLayout(this);
    auto* frame = new QGroupBox(this);
    auto* frameLayout = new QGridLayout(frame);
    m_lightCombo = new QComboBox(frame);
    m_lightCombo->setObjectName("lights");
    m_lightCombo->setEditable(true);
    m_lightCombo->setInsertPolicy(QComboBox::NoInsert);
    frameLayout->addWidget(new QLabel(QString::fromUtf8("灯具"), frame), 0, 0);
    frameLayout->addWidget(m_lightCombo, 0, 1, 1, 2);

    const struct
    {
        const char* name;
        const char* text;
        void (CSetLightDlg::*handler)();
    } buttons[] = {
        {"add", "添加新灯具", &CSetLightDlg::OnAddLight},
        {"modify", "修改", &CSetLightDlg::OnModifyLight},
        {"delete", "删除指定项", &CSetLightDlg::OnDeleteLight},
    };
    int column = 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), frame);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        frameLayout->addWidget(button, 1, column++);
    }
    layout->addWidget(frame, 0, 0, 1, 2);

    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    ok->setObjectName("ok");
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    cancel->setObjectName("cancel");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(ok, 1, 0);
    layout->addWidget(cancel, 1, 1);

    FillLightCombo();
}

void CSetLightDlg::FillLightCombo()
{
    m_lightCombo->clear();
    for (const LightInfo& light : m_app.lights())
        m_lightCombo->addItem(light.name);
    m_lightCombo->setCurrentIndex(m_lightCombo->count() > 0 ? 0 : -1);
}

int CSetLightDlg::runEditor(CSetLightModelDlg& editor)
{
    return m_runEditor ? m_runEditor(editor) : editor.exec();
}

void CSetLightDlg::OnAddLight()
{
    CSetLightModelDlg editor(m_app, m_prompter, 0, QString(), this);
    if (runEditor(editor) == QDialog::Accepted)
        FillLightCombo();
}

void CSetLightDlg::OnModifyLight()
{
    const QString name = m_lightCombo->currentText();
    if (name.isEmpty()) {
        showRavendoMessage(m_prompter, QString::fromUtf8("未选择灯具"));
        return;
    }
    // Edit mode cannot rename, so the list stays as it is.
    CSetLightModelDlg editor(m_app, m_prompter, 1, name, this);
    runEditor(editor);
}

void CSetLightDlg::OnDeleteLight()
{
    const int index = m_lightCombo->currentIndex();
    // Text typed by hand selects nothing: only a chosen entry is deleted.
    if (index < 0 || m_lightCombo->currentText() != m_lightCombo->itemText(index))
        return;
    m_lightCombo->removeItem(index);
    // The last type is only hidden: the library is never emptied from here.
    if (m_lightCombo->count() == 0)
        return;
    std::vector<LightInfo>& lights = m_app.lights();
    if (index >= int(lights.size()))
        return;
    lights.erase(lights.begin() + index);
    const QString error = m_app.SaveLights();
    if (!error.isEmpty())
        showRavendoMessage(m_prompter, QString::fromUtf8("灯具文件保存失败：") + error);
}
