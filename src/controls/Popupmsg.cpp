#include "controls/Popupmsg.h"

#include "platform/Strings.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace {

struct sButtonText {
    int Result;
    int TextId;
};

constexpr std::array<sButtonText, 7> buttonTexts{{
    {mrYes, 65297}, {mrNo, 65298}, {mrOk, 65299}, {mrCancel, 65300},
    {mrAbort, 65302}, {mrRetry, 65303}, {mrNoToAll, 65306},
}};

// The order in which the message dialog shows the buttons of a set, whatever order the set names.
constexpr std::array<int, 10> screenOrder{
    mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll};

PopupHandler& ActiveHandler()
{
    static PopupHandler handler;
    return handler;
}

bool Has(const std::vector<int>& buttons, int result)
{
    return std::find(buttons.begin(), buttons.end(), result) != buttons.end();
}

// The first of the candidates that the set holds, or mrNone.
int FirstOf(const std::vector<int>& buttons, std::initializer_list<int> candidates)
{
    for (int result : candidates) {
        if (Has(buttons, result))
            return result;
    }
    return mrNone;
}

QString CaptionOf(ePopupType type)
{
    switch (type) {
    case ePopupType::Error: return LoadStr(65326);
    case ePopupType::Warning: return LoadStr(65325);
    case ePopupType::Information: return LoadStr(65327);
    }
    return QString();
}

QMessageBox::Icon IconOf(ePopupType type)
{
    switch (type) {
    case ePopupType::Error: return QMessageBox::Critical;
    case ePopupType::Warning: return QMessageBox::Warning;
    case ePopupType::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

sPopupRequest MakeRequest(ePopupType type, const QString& message, const std::vector<int>& set)
{
    sPopupRequest request;
    request.Type = type;
    request.Caption = CaptionOf(type);
    request.Text = message;
    for (int result : screenOrder) {
        if (Has(set, result))
            request.Buttons.push_back(result);
    }
    request.DefaultButton = FirstOf(request.Buttons, {mrOk, mrYes, mrRetry});
    request.EscapeButton = FirstOf(request.Buttons, {mrCancel, mrNo, mrOk});
    return request;
}

int Popup(ePopupType type, const QString& message, const std::vector<int>& set)
{
    const sPopupRequest request = MakeRequest(type, message, set);
    // A copy, so that a handler may replace itself while it answers.
    const PopupHandler handler = ActiveHandler();
    return handler ? handler(request) : ShowPopupDialog(request);
}

// The message dialog with the buttons, default and Escape button of a request. The close box always
// gives 2 (Cancel), and Escape does nothing when the request names no Escape button.
class PopupDialog : public QMessageBox {
public:
    explicit PopupDialog(const sPopupRequest& request)
    {
        setWindowTitle(request.Caption);
        setIcon(IconOf(request.Type));
        setTextFormat(Qt::PlainText);
        setText(request.Text);
        // All buttons share one role, so that the box keeps them in the order of the request.
        for (int result : request.Buttons) {
            QPushButton* button = addButton(PopupButtonText(result), QMessageBox::ActionRole);
            button->setObjectName(QStringLiteral("popupButton%1").arg(result));
            results_[button] = result;
            if (result == request.EscapeButton)
                escape_ = button;
            if (result == request.DefaultButton)
                setDefaultButton(button);
        }
    }

    int Result() const
    {
        const auto found = results_.find(clickedButton());
        return found == results_.end() ? int(mrCancel) : found->second;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!event->matches(QKeySequence::Cancel)) {
            QMessageBox::keyPressEvent(event);
            return;
        }
        event->accept();
        if (escape_)
            escape_->click();
    }

    void closeEvent(QCloseEvent* event) override
    {
        // The message box would press its Escape button here (or refuse to close without one);
        // the close box of this dialog ends it with no button pressed instead, that is with 2.
        QDialog::closeEvent(event);
    }

private:
    std::map<const QAbstractButton*, int> results_;
    QAbstractButton* escape_ = nullptr;
};

} // namespace

QString PopupButtonText(int result)
{
    for (const sButtonText& entry : buttonTexts) {
        if (entry.Result == result)
            return LoadStr(entry.TextId);
    }
    return QString();
}

PopupHandler SetPopupHandler(PopupHandler handler)
{
    return std::exchange(ActiveHandler(), std::move(handler));
}

int ShowPopupDialog(const sPopupRequest& request)
{
    PopupDialog dialog(request);
    dialog.exec();
    return dialog.Result();
}

int PopupError(const QString& message)
{
    return Popup(ePopupType::Error, message, {mrAbort});
}

int PopupWarning(const QString& message)
{
    return Popup(ePopupType::Warning, message, {mrOk});
}

int PopupInformation(const QString& message)
{
    return Popup(ePopupType::Information, message, {mrOk});
}

int PopupYesNo(const QString& message)
{
    return Popup(ePopupType::Warning, message, {mrYes, mrNo});
}

int PopupYesNoCancel(const QString& message)
{
    return Popup(ePopupType::Warning, message, {mrYes, mrNo, mrCancel});
}

int PopupRetryCancel(const QString& message)
{
    return Popup(ePopupType::Error, message, {mrRetry, mrCancel});
}

int PopupYesNoCancelNoToAll(const QString& message)
{
    return Popup(ePopupType::Warning, message, {mrYes, mrNo, mrCancel, mrNoToAll});
}

ScopedPopupHandler::ScopedPopupHandler(PopupHandler handler)
    : previous_(SetPopupHandler(std::move(handler)))
{
}

ScopedPopupHandler::~ScopedPopupHandler()
{
    SetPopupHandler(std::move(previous_));
}

PopupRecorder::PopupRecorder(std::vector<int> answers)
    : answers_(std::move(answers))
    , scope_([this](const sPopupRequest& request) { return Answer(request); })
{
}

int PopupRecorder::Answer(const sPopupRequest& request)
{
    requests_.push_back(request);
    if (next_ == answers_.size())
        return mrCancel;
    return answers_[next_++];
}
