#pragma once

class QWidget;

// Dialogs keep the ids of their resources: a dialog is translated with its own id, and each
// of its controls carries its control id in the dynamic property below.
constexpr const char* kControlIdProperty = "controlId";

// Gives `control` the control id that its text is looked up by.
void setControlId(QWidget* control, int controlId);
// Names `control` by its control id too, so that findChild finds it by the id's digits.
void identifyControl(QWidget* control, int controlId);
template <typename T> T* withControlId(T* control, int controlId)
{
    identifyControl(control, controlId);
    return control;
}
// The direct child control of `dialog` with that control id, or null.
QWidget* findControl(const QWidget* dialog, int controlId);

// Translates a dialog from the current language file: its caption from "IDD<id>_Title" and the
// text of each direct child control from "IDD<id>_<control id>". Missing or empty texts leave
// the dialog's own text; a "\n" in a dialog text stays as written. GUI thread only.
void LocalizeDialog(QWidget* dialog, int dialogId);
// The same for the main form view.
void LocalizeFormView(QWidget* view, int viewId);
