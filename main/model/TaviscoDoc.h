#pragma once

#include "LedTimer.h"
#include "PlayListData.h"
#include "ReceiveCardData.h"

#include <QString>

#include <memory>
#include <vector>

// The single document of the main program. It holds the timed-play list, the play-list
// records and the receive-card records; the program being edited belongs to the view.
// User-interface thread only.
class CTaviscoDoc
{
public:
    CTaviscoDoc() = default;
    CTaviscoDoc(const CTaviscoDoc&) = delete;
    CTaviscoDoc& operator=(const CTaviscoDoc&) = delete;
    virtual ~CTaviscoDoc() = default;

    // Starts a new document: its title becomes "Corvane", whatever the language.
    bool OnNewDocument();
    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }

    // Set by an edit whose change the program record does not show (a text page's file, a
    // table's cells); cleared when the program is saved, loaded or started anew.
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }

    std::vector<std::unique_ptr<CPlayListData>> m_VPlayListData; // stays empty
    std::vector<std::unique_ptr<LedTimer>> m_ledTimer;           // the schedule, in list order
    std::vector<LEDRECEIVECARDDATA> m_ReceiveCardData;

private:
    QString m_strTitle;
    bool m_bModified = false;
};
