/*
 * Starts the desktop's spreadsheet program through the start function it was given, using the
 * program and arguments OfficeSuite::find reports; a missing program or a failed start is only
 * logged.
 */
#include "CExcelOperator.h"

#include "FrameController.h"

#include <utility>

CExcelOperator::CExcelOperator(OfficeSuite::Start start) : m_start(std::move(start)) {}

void CExcelOperator::StartExcel()
{
    const std::optional<OfficeSuite::Launch> launch = OfficeSuite::find(OfficeSuite::Program::Spreadsheet);
    if (!launch) {
        qCInfo(lcFrame) << "no spreadsheet program (localc, libreoffice) on the search path";
        return;
    }
    QString error;
    if (!m_start(launch->program, launch->arguments, &error))
        qCWarning(lcFrame) << "cannot start" << launch->program << ":" << error;
}
