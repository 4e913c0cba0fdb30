#pragma once

// The results a modal window closes with (QDialog::exec's return value). 0 means still open for
// a button's ModalResult, and "closed without a choice" as an exec() result.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };
