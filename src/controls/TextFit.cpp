/*
 * Computes widths from font metrics and the widget's style, then sets them as minimum widths.
 * PickerTextWidth measures sample dates in the picker's own locale and format and asks the style
 * how much room a combo or spin box frame needs around them. FitLineEditToText does the same for a
 * line edit's current text. TitleBarWidth, LabelWidthForTexts and WidestDigits only return numbers
 * for callers to apply, and TStatusPanel reports the width it is given as its preferred width.
 */
#include "controls/TextFit.h"

#include <QDateTimeEdit>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>

#include <algorithm>

int PickerTextWidth(const QDateTimeEdit& picker)
{
    const QFontMetrics metrics(picker.font());
    const QString format = picker.displayFormat();
    int text = 0;
    // Every month and weekday, a morning and an evening time, two-digit days and hours.
    for (int month = 1; month <= 12; ++month) {
        for (int day = 22; day <= 28; ++day) {
            // Twelve months, seven days and two times give 168 texts, and the widest one wins.
            for (const QTime time : {QTime(11, 58, 58), QTime(23, 58, 58)}) {
                const QString shown =
                    picker.locale().toString(QDateTime(QDate(2088, month, day), time), format);
                text = std::max(text, metrics.horizontalAdvance(shown));
            }
        }
    }
    // The line edit's own margins and its cursor.
    const int lineEditMargins = 2 * 2 + 2;
    const QSize contents(text + lineEditMargins, metrics.height());
    QSize needed;
    if (picker.calendarPopup()) {
        QStyleOptionComboBox option;
        option.initFrom(&picker);
        option.editable = true;
        option.frame = picker.hasFrame();
        option.subControls = QStyle::SC_All;
        needed = picker.style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, &picker);
    } else {
        QStyleOptionSpinBox option;
        option.initFrom(&picker);
        option.frame = picker.hasFrame();
        option.buttonSymbols = picker.buttonSymbols();
        option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                             QStyle::SC_SpinBoxDown;
        needed = picker.style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, &picker);
    }
    // The width is never smaller than the width Qt's own size hint asks for.
    return std::max(needed.width(), picker.sizeHint().width());
}

void FitPickerToText(QDateTimeEdit& picker)
{
    picker.setMinimumWidth(PickerTextWidth(picker));
}

void FitLineEditToText(QLineEdit& edit, int least, int most)
{
    // The text beside the edit's own margins and its cursor, inside the style's frame.
    const QMargins text = edit.textMargins();
    const QMargins contents = edit.contentsMargins();
    const int lineEditMargins = 2 * 2 + 2;
    // The measured text plus the edit's text margins and contents margins are passed to the style,
    // which adds its frame.
    const QSize inner(QFontMetrics(edit.font()).horizontalAdvance(edit.text()) + lineEditMargins + text.left() +
                          text.right() + contents.left() + contents.right(),
                      edit.sizeHint().height());
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    option.state |= QStyle::State_Sunken;
    const int needed = edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, inner, &edit).width();
    // A most below least gives way to least; for example, needed 300, least 80 and most 50 clamp
    // to 80.
    edit.setMinimumWidth(std::clamp(needed, least, std::max(least, most)));
    edit.setCursorPosition(0);
}

int TitleBarWidth(const QWidget& window)
{
    QFont bold = window.font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(window.windowTitle());
    // Each button is at least 20 pixels wide, even where the style reports a lower title bar.
    const int button = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 20);
    const int padding = 2 * 8;
    return text + 6 * button + padding;
}

int LabelWidthForTexts(const QLabel& label, const QStringList& texts)
{
    const QFontMetrics metrics(label.font());
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(text));
    const QMargins margins = label.contentsMargins();
    const int spare = 4;
    // A negative indent adds nothing. For example, widest 100, no contents margins, margin 2 and
    // indent -1 give 100 + 4 + 0 + 8 = 112.
    return widest + margins.left() + margins.right() + 2 * label.margin() + 2 * std::max(0, label.indent()) +
           2 * spare;
}

QString WidestDigits(const QFont& font, int count)
{
    // The search starts from '0' and takes a digit only if it is strictly wider, so on a tie the
    // lower digit wins.
    QChar widest = QLatin1Char('0');
    const QFontMetrics metrics(font);
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    return QString(count, widest);
}

void TStatusPanel::SetPanelWidth(int width)
{
    width_ = width;
    // updateGeometry makes the status bar's layout ask sizeHint again.
    updateGeometry();
}

QSize TStatusPanel::sizeHint() const
{
    // The width is whatever SetPanelWidth last set, zero until then; the height is the label's
    // own.
    return QSize(width_, QLabel::sizeHint().height());
}

QSize TStatusPanel::minimumSizeHint() const
{
    // A minimum width of zero lets a narrow bar squeeze the pane below its hint.
    return QSize(0, QLabel::minimumSizeHint().height());
}
