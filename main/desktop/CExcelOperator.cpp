/*
 * Starts the spreadsheet program that OfficeSuite finds, through the injected starter, and reports
 * any failure only to the log.
 */
#include "CExcelOperator.h"

#include "DesktopLog.h"

#include <utility>

CExcelOperator::CExcelOperator(OfficeSuite::Start start) : m_start(std::move(start)) {}

void CExcelOperator::StartExcel()
{
    const std::optional<OfficeSuite::Launch> launch = OfficeSuite::find(OfficeSuite::Program::Spreadsheet);
    if (!launch) {
        qCInfo(lcDesktop) << "no spreadsheet program (localc, libreoffice) on the search path";
        return;
    }
    QString error;
    // The starter puts its reason into error, which is logged with the program's absolute path.
    if (!m_start(launch->program, launch->arguments, &error))
        qCWarning(lcDesktop) << "cannot start" << launch->program << ":" << error;
}
