#pragma once

#include <QTextEdit>

// The page editor's text: a QTextEdit that also takes RTF from the clipboard and from
// drops (what word processors offer), read by the project's RTF reader, before anything
// else the data offers. Pictures that pasted or dropped text names or holds are not read:
// a page keeps none. GUI thread only.
class RtfTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

    // The clipboard formats that carry RTF.
    static QStringList rtfFormats();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void removePictures(int start, int end);
};
