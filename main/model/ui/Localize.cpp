/*
 * Tags controls with their control ids and finds them again by id. Translates a dialog's caption,
 * and the text of each of its direct children, from the current language catalog. The lookup keys
 * are built from the dialog id and the control id. A control is translated only if it was given an
 * id before LocalizeDialog runs.
 */
#include "Localize.h"

#include "LanguageCatalog.h"

#include <QMetaProperty>
#include <QVariant>
#include <QWidget>

namespace {

// Sets the text a control shows: its "text" property (labels, buttons, edits) or, for a
// frame with a caption (group boxes), its "title".
void setControlText(QWidget* control, const QString& text)
{
    const QMetaObject* meta = control->metaObject();
    // The properties are tried in this order, and the first writable one takes the text; a widget
    // with none of them is left unchanged.
    for (const char* name : {"text", "title", "plainText"}) {
        const int index = meta->indexOfProperty(name);
        if (index >= 0 && meta->property(index).isWritable()) {
            control->setProperty(name, text);
            return;
        }
    }
}

} // namespace

void setControlId(QWidget* control, int controlId)
{
    control->setProperty(kControlIdProperty, controlId);
}

void identifyControl(QWidget* control, int controlId)
{
    control->setObjectName(QString::number(controlId));
    setControlId(control, controlId);
}

QWidget* findControl(const QWidget* dialog, int controlId)
{
    // Only direct children are searched, as LocalizeDialog translates. A child without the
    // property reads as 0, so asking for id 0 can match an untagged child.
    for (QWidget* child : dialog->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->property(kControlIdProperty).toInt() == controlId)
            return child;
    return nullptr;
}

void LocalizeDialog(QWidget* dialog, int dialogId)
{
    if (!dialog)
        return;
    const LanguageCatalog& language = LanguageCatalog::current();
    const QString title = language.dialogText(QStringLiteral("IDD%1_Title").arg(dialogId));
    if (!title.isEmpty())
        dialog->setWindowTitle(title);

    // Direct children in stacking order, bottom first.
    for (QObject* child : dialog->children()) {
        auto* control = qobject_cast<QWidget*>(child);
        // Child widgets that are windows of their own, such as child dialogs, are not translated
        // here.
        if (!control || control->isWindow())
            continue;
        bool hasId = false;
        const int controlId = control->property(kControlIdProperty).toInt(&hasId);
        if (!hasId)
            continue;
        const QString text = language.dialogText(QStringLiteral("IDD%1_%2").arg(dialogId).arg(controlId));
        if (!text.isEmpty())
            setControlText(control, text);
    }
}

void LocalizeFormView(QWidget* view, int viewId)
{
    LocalizeDialog(view, viewId);
}
