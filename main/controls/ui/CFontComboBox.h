#pragma once

#include "FontFamilyList.h"

#include <QComboBox>
#include <QImage>

#include <map>

// The font name list of the text panels and editors: every installed font family, each
// drawn in its own face, scalable ones marked "TT". Stored face names (such as "宋体") are
// found through the platform's face-name table when no family of that name is installed.
// GUI thread only.
class CFontComboBox : public QComboBox
{
    Q_OBJECT
public:
    // Fills the list once on creation.
    explicit CFontComboBox(QWidget* parent = nullptr);

    // Adds every installed family not listed yet (vertical "@" variants never).
    void FillFontList();
    // The record of a listed family, or nullptr.
    const FontStruct* fontStruct(const QString& family) const;
    // The item of a stored face name: the family of that name, else the first listed family
    // the face-name table maps it to; -1 when there is none.
    int FindFace(const QString& face) const;

    // Paints item `item` into `rect`: the TrueType mark at its top-left corner, then the name
    // 17 pixels right in its own face, 18 pixels high.
    void DrawItem(QPainter& painter, const QRect& rect, int item, bool selected) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::map<QString, FontStruct> m_fonts;
    QImage m_trueTypeMark;
};
