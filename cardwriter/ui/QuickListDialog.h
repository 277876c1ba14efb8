#pragma once

#include "CardToolDialog.h"

class QTreeWidget;
class SchedulePassword;

// The tool's main window: a plain list of programs written onto a card, each playing
// from the moment of writing. Leads, behind the password, to the schedule dialog.
// Does not own the DMX settings or the password check. GUI thread only.
class QuickListDialog : public CardToolDialog
{
    Q_OBJECT
public:
    QuickListDialog(DmxSettings& dmx, const SchedulePassword& password, QWidget* parent = nullptr);

    QStringList paths() const;
    QTreeWidget* list() const { return m_list; }

    void addPrograms();
    void modifyProgram();
    void deleteProgram();
    void write();
    void openAdvanced();

private:
    int selectedRow() const;
    void setRow(int row, const QString& path);

    const SchedulePassword& m_password;
    QTreeWidget* m_list = nullptr;
};
