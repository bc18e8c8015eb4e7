// Pickers as wide as the longest text of their format, labels and status bar panes as wide as the
// longest text they show, and windows as wide as their title.
#include "controls/TextFit.h"

#include "support/TextWhole.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The longest weekday and month fall on dates that are no limit of the picker's range, where the
// picker's own size looks for the longest text.
TEST(TextFit, APickerShowsTheLongestTextOfItsFormatWhole)
{
    for (const bool popup : {true, false}) {
        SCOPED_TRACE(popup ? "drop-down calendar" : "up-down buttons");
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        auto* picker = new QDateEdit;
        picker->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        picker->setCalendarPopup(popup);
        picker->setDisplayFormat(QStringLiteral("dddd d MMMM yyyy"));
        layout->addWidget(picker);
        FitPickerToText(*picker);
        dialog.show();
        for (const QDate date : {QDate(2026, 9, 30), QDate(2026, 12, 30), QDate(2000, 1, 1)}) {
            picker->setDate(date);
            QApplication::processEvents();
            ExpectPickerTextWhole(*picker);
        }
    }
}

TEST(TextFit, TheTitleBarWidthHoldsTheTitle)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Set Modem Time"));
    dialog.resize(TitleBarWidth(dialog), 100);
    ExpectTitleWhole(dialog);
    dialog.setWindowTitle(QStringLiteral("A much longer title of a window than that"));
    EXPECT_GT(TitleBarWidth(dialog), dialog.width());
}

// A label as wide as its longest text shows each of its texts whole, inside whatever frame, margin
// and indent it has.
TEST(TextFit, ALabelAsWideAsItsTextsShowsEachWhole)
{
    const QStringList texts = {"IMEI: 999999999999999", "SIM Pin: UNKNOWN ERROR", "W"};
    const struct {
        const char* name;
        int frame;
        int margin;
        int indent;
    } cases[] = {
        {"plain", QFrame::NoFrame, 0, -1},
        {"sunken panel", QFrame::StyledPanel | QFrame::Sunken, 0, -1},
        {"box with a margin", QFrame::Box | QFrame::Plain, 3, -1},
        {"panel with an indent", QFrame::StyledPanel | QFrame::Sunken, 0, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QLabel label;
        label.setFrameStyle(c.frame);
        label.setMargin(c.margin);
        label.setIndent(c.indent);
        label.setFixedWidth(LabelWidthForTexts(label, texts));
        label.show();
        QApplication::processEvents();
        const int room = label.contentsRect().width() - 2 * c.margin - std::max(0, c.indent);
        for (const QString& text : texts) {
            label.setText(text);
            EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(text), room) << text.toStdString();
        }
    }
}

// However wide each digit of a font is, no number of that many digits is wider than the widest.
TEST(TextFit, NoNumberIsWiderThanTheWidestDigits)
{
    QFont bold;
    bold.setBold(true);
    QFont large;
    large.setPointSize(20);
    for (const QFont& font : {QFont(), bold, large, QFont(QStringLiteral("DejaVu Serif"))}) {
        SCOPED_TRACE(font.toString().toStdString());
        const QString widest = WidestDigits(font, 15);
        ASSERT_EQ(widest.size(), 15);
        EXPECT_TRUE(widest[0].isDigit());
        EXPECT_EQ(widest, QString(15, widest[0]));
        const QFontMetrics metrics(font);
        for (char digit = '0'; digit <= '9'; ++digit)
            EXPECT_LE(metrics.horizontalAdvance(QString(15, QLatin1Char(digit))), metrics.horizontalAdvance(widest))
                << digit;
    }
}

// Status bar panes keep their widths however wide the bar grows; only a bar too narrow for all of
// them makes them narrower, and then none reaches past the bar.
TEST(TextFit, StatusPanelsKeepTheirWidthsWhereTheBarHasRoom)
{
    QStatusBar bar;
    auto* stretch = new QLabel(&bar);
    bar.addWidget(stretch, 1);
    const int widths[] = {150, 200};
    std::vector<TStatusPanel*> panels;
    for (const int width : widths) {
        auto* panel = new TStatusPanel(QStringLiteral("Pane"), &bar);
        panel->SetPanelWidth(width);
        bar.addPermanentWidget(panel);
        panels.push_back(panel);
    }
    bar.resize(600, bar.sizeHint().height());
    bar.show();
    QApplication::processEvents();
    const int stretchAt600 = stretch->width();
    for (const int barWidth : {600, 900}) {
        SCOPED_TRACE(barWidth);
        bar.resize(barWidth, bar.height());
        QApplication::processEvents();
        for (std::size_t i = 0; i < panels.size(); ++i)
            EXPECT_EQ(panels[i]->width(), widths[i]) << i;
        EXPECT_EQ(stretch->width(), stretchAt600 + barWidth - 600);
    }
    bar.resize(200, bar.height());
    QApplication::processEvents();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        EXPECT_LT(panels[i]->width(), widths[i]) << i;
        EXPECT_LE(panels[i]->geometry().right(), bar.width()) << i;
    }
}

} // namespace
