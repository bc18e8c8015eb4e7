// Answers the program's file dialogs from a script and records every dialog that was put.
#pragma once

#include "controls/FileDialogs.h"

#include <cstddef>
#include <utility>
#include <vector>

class FileDialogRecorder {
public:
    // The chosen file of each dialog in turn; an empty text, or a dialog beyond the script, cancels.
    explicit FileDialogRecorder(std::vector<QString> answers = {})
        : answers_(std::move(answers)), scope_([this](const sFileDialog& dialog) { return Answer(dialog); })
    {
    }

    const std::vector<sFileDialog>& Requests() const { return requests_; }

private:
    QString Answer(const sFileDialog& dialog)
    {
        requests_.push_back(dialog);
        return next_ < answers_.size() ? answers_[next_++] : QString();
    }

    std::vector<QString> answers_;
    std::size_t next_ = 0;
    std::vector<sFileDialog> requests_;
    ScopedFileDialogHandler scope_;
};
