#pragma once

#include "OfficeSuite.h"

class Prompter;

// Opens the desktop's word processor with a new document whose page is laid out for the
// LED screen. A local object of the menu command; GUI thread. It refers to, and does not
// own, the prompter.
class CWordOperator
{
public:
    // The page document is written into `pageFolder` (made when missing) and opened from there.
    CWordOperator(Prompter& prompter, OfficeSuite::Start start, QString pageFolder);

    // A new document of `width` by `height` points with 1-point margins. No word processor
    // (or one that cannot start): "Please Install Word!"; a page file that cannot be
    // written is reported with its reason.
    void NewDocument(float width, float height);

    // The page document's path.
    QString pagePath() const;

private:
    Prompter& m_prompter;
    OfficeSuite::Start m_start;
    QString m_pageFolder;
};
