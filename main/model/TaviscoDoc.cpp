/*
 * Starts a new document by setting its fixed title; always succeeds.
 */
#include "TaviscoDoc.h"

bool CTaviscoDoc::OnNewDocument()
{
    m_strTitle = QStringLiteral("Corvane");
    return true;
}
