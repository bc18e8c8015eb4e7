#include "app/CloseQuestions.h"

#include "controls/Popupmsg.h"
#include "platform/Strings.h"

#include <algorithm>

namespace {

// The text 10134 with its two "%s" replaced in one pass, so that a caption holding "%s" stays as it is.
QString UnsavedQuestion(const QString& list, const QString& first)
{
    const QString format = LoadStr(10134);
    const QString values[] = {list, first};
    QString text;
    int next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() && format[i + 1] == QLatin1Char('s') && next < 2) {
            text += values[next++];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

} // namespace

bool AskAboutUnsavedWindows(std::vector<ciDataWindow*> windows, const std::function<void(ciDataWindow&)>& save)
{
    for (;;) {
        std::erase_if(windows, [](const ciDataWindow* window) { return !window->Unsaved(); });
        if (windows.empty())
            return true;

        QString list;
        for (const ciDataWindow* window : windows)
            list += window->Caption() + QStringLiteral("\r\n");
        ciDataWindow& first = *windows.front();

        switch (PopupYesNoCancelNoToAll(UnsavedQuestion(list, first.Caption()))) {
        case mrYes:
            save(first);  // a saved window leaves the list at the top of the loop
            break;
        case mrNo:
            windows.erase(windows.begin());
            break;
        case mrNoToAll:
            return true;
        default:
            return false;
        }
    }
}
