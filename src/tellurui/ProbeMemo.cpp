/*
 * A one-line wrapped text edit: Return and Enter are ignored so that they reach the dialog, and
 * every change of the text is tidied down to at most MaxLength characters with no line breaks.
 */
#include "tellurui/ProbeMemo.h"

#include <QKeyEvent>
#include <QTextCursor>

TProbeMemo::TProbeMemo(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    connect(this, &QPlainTextEdit::textChanged, this, &TProbeMemo::Tidy);
}

void TProbeMemo::SetText(const QString& text)
{
    setPlainText(text);
}

void TProbeMemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ignoring the event lets it travel on to the parent widget instead of inserting a line
        // break.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TProbeMemo::Tidy()
{
    // setPlainText below emits textChanged again; without this guard Tidy would call itself.
    if (tidying_)
        return;
    QString text = toPlainText();
    QString tidy = text;
    tidy.remove(QLatin1Char('\r'));
    tidy.remove(QLatin1Char('\n'));
    tidy.remove(QChar::LineSeparator);
    tidy.remove(QChar::ParagraphSeparator);
    tidy.truncate(MaxLength);
    if (tidy == text)
        return;
    tidying_ = true;
    // The tidied text can be shorter than where the cursor stood; pasting 85 characters leaves the
    // cursor at 85, clamped here to 80.
    const int position = std::min<int>(textCursor().position(), tidy.size());
    setPlainText(tidy);
    QTextCursor cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
    tidying_ = false;
}
