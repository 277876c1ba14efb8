#pragma once

class QDialog;
class QDialogButtonBox;

// The "确定" / "取消" buttons of the tool's dialogs, wired to accept() and reject().
QDialogButtonBox* okCancelButtons(QDialog* dialog);
