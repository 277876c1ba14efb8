#pragma once

#include "ColorLibraryFile.h"
#include "ColorSet.h"

#include <QComboBox>

#include <vector>

// The colour-set combo box of the effect designer: item i shows set i of colorSets() as a
// 60-pixel strip (plain segments or a gradient) with the set's name beside it. It reads the
// colour library and offers the built-in set; the designer appends and erases sets itself and
// keeps items and sets in step. GUI thread only.
class CBSColorComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CBSColorComboBox(QWidget* parent = nullptr);

    // Copies the set's colours into the working list and adds its name as the last item;
    // returns the item's index. The set list is the caller's to extend.
    int AddColorSet(const COLORSET& set);
    // Appends the built-in set (named by "IS_COLOR1") to the set list, adds its item and
    // selects item 0.
    void AddDefaultColorSet();
    // Appends every set of the library file to the set list (no items). A file that cannot
    // be read whole appends nothing: it is reported through the prompter, left as it is, and
    // Damaged returned so that the caller offers the built-in set. A missing or empty file
    // appends nothing and says nothing.
    ColorLibraryFile::Status LoadColorLibrary(const QString& path = ColorLibraryFile::defaultPath());
    // The selected item's text (empty when nothing is selected), also kept in the member.
    QString GetSelectedText();
    // Returns 0 and leaves the combo box as it is.
    int UpdateAfterRemoval(const QString& name);

    std::vector<COLORSET>& colorSets() { return m_vecColorSets; }
    const std::vector<COLORSET>& colorSets() const { return m_vecColorSets; }
    const std::vector<COLORREF>& workingColors() const { return m_vecColors; }

    // Paints item `item` into `rect`: the item ground (highlight with focus), the strip of set
    // `item` from 2 pixels below the top to 2 above the bottom, and the name 69 pixels right.
    void DrawItem(QPainter& painter, const QRect& rect, int item, bool focus) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<COLORREF> m_vecColors;
    std::vector<COLORSET> m_vecColorSets;
    QString m_strSelectedText;
};
