// The main window's lamp types: taken from the lamp-type plug-in, edited through its dialog.

#include "MainWindow.h"

#include "PelmarkLog.h"
#include "Ui_MainWindow.h"

#include <QComboBox>

void MainWindow::bindLampPlugin(const QString& folder)
{
    const RavendoPlugin plugin(folder);
    if (!plugin.error().isEmpty()) {
        qCWarning(lcPelmarkLampTypes).noquote() << "lamp-type plug-in:" << plugin.error();
        // An installation without the plug-in has the built-in types; one whose plug-in is
        // there but unusable is the operator's to hear of.
        if (!plugin.missing())
            m_prompter->information(this, tr("提示"), tr("灯具设置插件不可用"), plugin.error());
    }
    m_pfnShowSetLightDlg = plugin.showSetLightDlg();
    m_pfnGetJsonLights = plugin.getJsonLights();
    m_pfnFreeJsonLights = plugin.freeJsonLights();
}

void MainWindow::readLampTypes()
{
    LampTypeList::readLampTypes(m_lampTypes, m_lampType,
                                LampTypeList::takeJsonLights(m_pfnGetJsonLights, m_pfnFreeJsonLights));
}

void MainWindow::fillLampCombo()
{
    // Keep the operator's choice when the new list still has it.
    const QString current = ui->comboBoxLamp->currentText();
    ui->comboBoxLamp->clear();
    for (const LampTypeRecord& type : m_lampTypes)
        ui->comboBoxLamp->addItem(type.name);
    const int kept = ui->comboBoxLamp->findText(current);
    if (kept >= 0)
        ui->comboBoxLamp->setCurrentIndex(kept);
    // The types themselves may have changed under an unchanged name.
    updateLiveSettings();
}

void MainWindow::on_actionlightSetting_triggered()
{
    qCDebug(lcPelmarkLampTypes) << "lamp type start!";
    if (!m_pfnShowSetLightDlg) {
        // Reading again would only append the built-in types a second time.
        m_prompter->information(this, tr("提示"), tr("灯具设置插件不可用"),
                                tr("libRavendo.so was not found in the program folder."));
        return;
    }
    m_pfnShowSetLightDlg();
    readLampTypes();
    fillLampCombo();
    qCDebug(lcPelmarkLampTypes) << "lamp type end!";
}
