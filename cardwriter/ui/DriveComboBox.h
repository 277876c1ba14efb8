#pragma once

#include "RemovableDevices.h"

#include <QComboBox>
#include <QTimer>

#include <functional>
#include <vector>

// Where a write or a format goes: a removable card, or an image file the operator named.
struct CardTarget
{
    QString path;       // the whole card: /dev/sdb, or the image file
    QString volumePath; // the card's FAT volume, for formatting
    bool isImage = false;
    bool valid() const { return !path.isEmpty(); }
};

// The drive list of both dialogs: the removable cards with a medium, plus the image
// files the operator added. Watches the system's list once a second and rebuilds
// itself (selecting the first item) when a card comes or goes. GUI thread only.
class DriveComboBox : public QComboBox
{
    Q_OBJECT
public:
    using Lister = std::function<std::vector<RemovableDevice>()>;

    explicit DriveComboBox(QWidget* parent = nullptr);

    // Replaces the source of the device list (tests).
    void setLister(Lister lister);
    void refresh();
    // Adds an image file and selects it.
    void addImage(const QString& path);
    CardTarget selectedTarget() const;

private:
    void checkForChanges();

    Lister m_lister;
    std::vector<RemovableDevice> m_devices;
    QStringList m_images;
    QTimer m_watch;
};
