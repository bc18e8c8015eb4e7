// The modal results a dialog of this program ends with. The numbers are fixed: callers compare the
// results of the message boxes and of the progress dialog with them.
#pragma once

enum eModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};
