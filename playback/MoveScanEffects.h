#pragma once

class CShowTextDlg;

// The static display (4000), the moves (4001 to 4004) and the scans (4005 to 4008).
namespace MoveScanEffects {

void showStatic(CShowTextDlg& window);
void moveLeft(CShowTextDlg& window);
void moveRight(CShowTextDlg& window);
void moveDown(CShowTextDlg& window);
void moveUp(CShowTextDlg& window);
void scanLeft(CShowTextDlg& window);
void scanRight(CShowTextDlg& window);
void scanDown(CShowTextDlg& window);
void scanUp(CShowTextDlg& window);

} // namespace MoveScanEffects
