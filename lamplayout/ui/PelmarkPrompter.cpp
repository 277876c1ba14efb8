#include "PelmarkPrompter.h"

#include <QFileDialog>

QMessageBox::StandardButton DialogPrompter::question(QWidget* parent, const QString& title, const QString& text,
                                                     QMessageBox::StandardButtons buttons)
{
    return QMessageBox::question(parent, title, text, buttons);
}

QString DialogPrompter::saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

void DialogPrompter::information(QWidget* parent, const QString& title, const QString& text, const QString& detail)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.exec();
}
