#pragma once

#include <QDialog>

#include <functional>

class CRavendoApp;
class CSetLightModelDlg;
class Prompter;
class QComboBox;

// Lists the lamp types and adds, edits or deletes them. Works on the library itself:
// a delete is saved at once, an add or an edit by the model editor. GUI thread only;
// `app` and `prompter` (which shows its messages) are not owned and outlive the dialog.
class CSetLightDlg : public QDialog
{
    Q_OBJECT
public:
    CSetLightDlg(CRavendoApp& app, Prompter& prompter, QWidget* parent = nullptr);

    // Runs a model editor modally and returns its result; tests replace the modal run.
    using EditorRunner = std::function<int(CSetLightModelDlg& editor)>;
    void setEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }

    void OnAddLight();
    void OnModifyLight();
    void OnDeleteLight();

private:
    void FillLightCombo();
    int runEditor(CSetLightModelDlg& editor);

    CRavendoApp& m_app;
    Prompter& m_prompter;
    EditorRunner m_runEditor;
    QComboBox* m_lightCombo = nullptr;
};
