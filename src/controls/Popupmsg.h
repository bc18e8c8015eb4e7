// The program's message boxes. Each function shows one fixed kind of box with one fixed set of
// buttons, waits for the user's answer and returns the modal result of the button that closed it
// (ModalResult.h): 1 OK, 2 Cancel, 3 Abort, 4 Retry, 6 Yes, 7 No, 9 No to All. Closing a box from its
// title bar gives 2. Call them on the user-interface thread only.
//
// Every box goes through one replaceable handler. Without a handler the real dialog runs; tests
// install a handler (ScopedPopupHandler, PopupRecorder) that answers without a dialog.
#pragma once

#include "controls/ModalResult.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

int PopupError(const QString& message);
int PopupWarning(const QString& message);
int PopupInformation(const QString& message);
int PopupYesNo(const QString& message);
int PopupYesNoCancel(const QString& message);
int PopupRetryCancel(const QString& message);
int PopupYesNoCancelNoToAll(const QString& message);

// The dialog type decides the caption and the icon.
enum class ePopupType { Error, Warning, Information };

// One box as it is put to the user.
struct sPopupRequest {
    ePopupType Type = ePopupType::Information;
    QString Caption;             // "Error", "Warning" or "Information" in the language in use
    QString Text;                // the message, shown as plain text
    std::vector<int> Buttons;    // the modal results of the buttons, in their order on screen
    int DefaultButton = mrNone;  // the button Enter presses, mrNone when there is none
    int EscapeButton = mrNone;   // the button Escape presses, mrNone when Escape does nothing
};

// The caption of a button (LoadStr of the class-library text, "&Yes", "Cancel", ...).
QString PopupButtonText(int result);

// Answers one box and returns its modal result.
using PopupHandler = std::function<int(const sPopupRequest&)>;

// Installs the handler every Popup function goes through; an empty handler restores the real
// dialog. Returns the handler that was installed before.
PopupHandler SetPopupHandler(PopupHandler handler);

// The real dialog: shows the box modally and returns the result of the button that closed it.
int ShowPopupDialog(const sPopupRequest& request);

// Installs a handler for its lifetime and puts the previous one back afterwards.
class ScopedPopupHandler {
public:
    explicit ScopedPopupHandler(PopupHandler handler);
    ~ScopedPopupHandler();
    ScopedPopupHandler(const ScopedPopupHandler&) = delete;
    ScopedPopupHandler& operator=(const ScopedPopupHandler&) = delete;

private:
    PopupHandler previous_;
};

// For tests of the boxes' callers: records every box and answers them in turn from a script.
// A box beyond the script is answered as if closed from its title bar (2).
class PopupRecorder {
public:
    explicit PopupRecorder(std::vector<int> answers = {});

    const std::vector<sPopupRequest>& Requests() const { return requests_; }
    std::size_t Unanswered() const { return answers_.size() - next_; }

private:
    int Answer(const sPopupRequest& request);

    std::vector<int> answers_;
    std::size_t next_ = 0;
    std::vector<sPopupRequest> requests_;
    ScopedPopupHandler scope_;
};
