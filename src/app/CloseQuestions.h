// The question about unsaved data windows that closing the program asks.
#pragma once

#include <QString>

#include <functional>
#include <vector>

// What the question needs of a data window.
class ciDataWindow {
public:
    virtual ~ciDataWindow() = default;
    virtual QString Caption() const = 0;
    virtual bool Unsaved() const = 0;
};

// Asks about the unsaved windows of the list (most recently active first) one after the other with
// text 10134, which lists every window still unsaved and names the first. Yes saves the first (a
// save that fails or is cancelled leaves it unsaved, and the question comes again), No passes it
// by, No to All allows closing at once, Cancel or the close box refuses it. True when closing may go on.
bool AskAboutUnsavedWindows(std::vector<ciDataWindow*> windows, const std::function<void(ciDataWindow&)>& save);
