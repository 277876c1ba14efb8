#pragma once

#include <QDialog>

#include <array>

class QButtonGroup;
class QComboBox;

// The double-screen choice (dialog 453): normal or double-screen sending and the order of
// the four colour channels. It reads the stored choice when it opens and stores nothing
// itself: the caller reads mode() and order() after OK and stores them. Modal; GUI thread.
class CSetDoubleScreenDlg final : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DialogId = 453;
    enum Control
    {
        IDOK = 1,
        IDCANCEL = 2,
        IDC_DOUBLE = 1162,
        IDC_NORMAL = 1546,
        IDC_ORDER1 = 1547, // to 1550
    };
    static constexpr int kOrderCount = 4;

    explicit CSetDoubleScreenDlg(QWidget* parent = nullptr);

    // 0 normal, 1 double screen, as the radio group shows it.
    int mode() const;
    // The chosen item (0 "R1" to 7 "W2") of colour-order list `index` (0 to 3).
    int order(int index) const { return m_orders[static_cast<std::size_t>(index)]; }
    QComboBox* orderList(int index) const { return m_lists[static_cast<std::size_t>(index)]; }
    void setMode(int mode);

private:
    QButtonGroup* m_group = nullptr;
    std::array<QComboBox*, kOrderCount> m_lists{};
    std::array<int, kOrderCount> m_orders{0, 1, 2, 4};
};
