#pragma once

#include "DialogMessages.h"

#include <QDialog>

#include <functional>

class CRavendoApp;
class CSetLightModelDlg;
class QComboBox;

// Lists the lamp types and adds, edits or deletes them. Works on the library itself:
// a delete is saved at once, an add or an edit by the model editor. GUI thread only;
// `app` is not owned and outlives the dialog.
class CSetLightDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSetLightDlg(CRavendoApp& app, QWidget* parent = nullptr);

    // Runs a model editor modally and returns its result; tests replace the modal run.
    using EditorRunner = std::function<int(CSetLightModelDlg& editor)>;
    void setEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }
    void setMessageHandler(MessageHandler handler) { m_message = std::move(handler); }

    void OnAddLight();
    void OnModifyLight();
    void OnDeleteLight();

private:
    void FillLightCombo();
    int runEditor(CSetLightModelDlg& editor);

    CRavendoApp& m_app;
    MessageHandler m_message = defaultMessageHandler();
    EditorRunner m_runEditor;
    QComboBox* m_lightCombo = nullptr;
};
