#pragma once

#include <QTreeView>

class QStandardItemModel;

// The controller tree: one row per control ("控制器N"), under it one row per port ("端口N")
// with the port's lamp count in the second column. The view keeps one model for its whole life
// (so connections to its selection model stay). GUI thread only.
class myTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit myTreeView(QWidget* parent = nullptr);

    // Replaces the rows by nControls controls of nPorts ports each, counting "0"; the first
    // control is expanded.
    void buildTree(int nControls, int nPorts);
    // Appends `count` controls numbered on from the last one.
    void appendControls(int count, int nPorts);
    // Column 1 of port row portIndex of control row controlIndex (both 0-based); nothing when
    // either row does not exist.
    void setPortCount(int controlIndex, int portIndex, const QString& text);

    QStandardItemModel* treeModel() const { return m_model; }

private:
    void appendControl(int nPorts);

    QStandardItemModel* m_model; // child of this view
};
