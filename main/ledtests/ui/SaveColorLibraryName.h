#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// Dialog 316 "颜色保存": asks for the name a colour set is saved under, proposing "颜色2". Run
// modally; after OK the caller reads name(). GUI thread only.
class SaveColorLibraryName final : public QDialog
{
    Q_OBJECT
public:
    enum
    {
        IDD = 316,
        IDC_STATIC_NAME = 1508,
        IDC_EDIT_NAME = 1509,
    };

    explicit SaveColorLibraryName(QWidget* parent = nullptr);

    // The name as the edit holds it after OK; the proposal before.
    QString name() const { return m_strName; }

public slots:
    void accept() override;

private:
    QString m_strName;
    QLineEdit* m_edit = nullptr;
};
