/*
 * Implements the prompter with Qt's standard dialogs. Each method blocks in a modal loop until the
 * operator answers, picks a file, or the box closes. Questions and file choices pass straight to
 * the static functions of QMessageBox and QFileDialog. information also writes the text to the
 * log, and toast builds a box with no visible buttons that a timer closes.
 */
#include "PelmarkPrompter.h"

#include "PelmarkLog.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QTimer>

QMessageBox::StandardButton DialogPrompter::question(QWidget* parent, const QString& title,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons buttons)
{
    return QMessageBox::question(parent, title, text, buttons);
}

QString DialogPrompter::saveFileName(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

void DialogPrompter::information(QWidget* parent, const QString& title, const QString& text,
                                 const QString& detail)
{
    // What the operator was told is also in the log, for whoever reads it later.
    qCInfo(lcPelmarkWindow).noquote() << "told:" << text << detail;
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    // An empty detail leaves only the main text in the box.
    box.setInformativeText(detail);
    box.exec();
}

QString DialogPrompter::openFileName(QWidget* parent, const QString& title, const QString& folder,
                                     const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

void DialogPrompter::toast(QWidget* parent, const QString& text, const QString& toolTip, int milliseconds)
{
    QMessageBox box(parent);
    box.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    box.setStyleSheet(QStringLiteral("font-size:35px;background-color: #87CEEB;"));
    box.setText(text);
    box.setToolTip(toolTip);
    box.setStandardButtons(QMessageBox::Ok);
    // A standard button is set and then hidden, because a message box with no buttons adds a
    // visible OK of its own when shown.
    box.button(QMessageBox::Ok)->hide();
    // The box is the timer's context, so the call is dropped if the box is gone. With 0
    // milliseconds the box closes as soon as exec() starts handling events.
    QTimer::singleShot(milliseconds, &box, &QMessageBox::accept);
    box.exec();
}
