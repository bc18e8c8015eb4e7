// The power limits dialog: read-only or editable edits, the number check of each edit with its
// message, focus and selection, the decimal separator of the user's locale, and no message while
// the dialog is hidden.
#include "ostra/PowerProfile.h"

#include "controls/Popupmsg.h"
#include "controls/showing.h"
#include "data/Support.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace {

// Pairs a pointer to the dialog's accessor for one edit with the id that LoadStr turns into that
// edit's own error text; the tests call the accessor as (dialog.*field.edit)().
struct sField {
    QLineEdit* (TdlgPowerProfile::*edit)() const;
    int message;
};
// The six limit edits, three for Vint and three for Vext; every loop below walks all six.
const sField kFields[] = {
    {&TdlgPowerProfile::edVintOff, 10212},     {&TdlgPowerProfile::edVintClose, 10213},
    {&TdlgPowerProfile::edVintWarning, 10214}, {&TdlgPowerProfile::edVextOff, 10215},
    {&TdlgPowerProfile::edVextClose, 10216},   {&TdlgPowerProfile::edVextWarning, 10217},
};

TEST(PowerProfile, EditableDecidesReadOnlyAndColourAtEachShowing)
{
    ScopedAppLocalization localization(1033);
    TdlgPowerProfile dialog;
    // The false, true, false order proves the state is applied at each showing: the third round
    // must turn edits left editable by the second back to read-only.
    for (bool editable : {false, true, false}) {
        SCOPED_TRACE(editable);
        dialog.Editable = editable;
        dialog.show();
        for (const sField& field : kFields) {
            const QLineEdit* edit = (dialog.*field.edit)();
            EXPECT_EQ(edit->isReadOnly(), !editable);
            // Editable edits take the dialog's Base colour and read-only ones its Button colour,
            // so the expected colour is read from the dialog's own palette.
            const QColor expected = dialog.palette().color(editable ? QPalette::Base : QPalette::Button);
            EXPECT_EQ(edit->palette().color(QPalette::Base), expected);
        }
        // Hidden before the next round so the next show() applies the new Editable value.
        dialog.hide();
    }
}

TEST(PowerProfile, TextThatIsNoNumberIsReportedWithTheFieldsOwnMessage)
{
    ScopedAppLocalization localization(1033);
    TdlgPowerProfile dialog;
    dialog.Editable = true;
    // Checks and their messages only happen while the dialog is shown, so everything below needs
    // it exposed first.
    ASSERT_TRUE(ShowExposed(dialog));
    for (const sField& field : kFields) {
        QLineEdit* edit = (dialog.*field.edit)();
        SCOPED_TRACE(edit->objectName().toStdString());
        // Created inside the loop so Requests() holds only this field's messages.
        PopupRecorder popups({mrOk});
        edit->setText("12.50");
        EXPECT_TRUE(popups.Requests().empty());
        // The check runs on each text change: one Error message with the field's own text, then
        // focus goes back to the edit with all of its text selected for retyping.
        edit->setText("1x");
        ASSERT_EQ(popups.Requests().size(), 1u);
        EXPECT_EQ(popups.Requests()[0].Type, ePopupType::Error);
        EXPECT_EQ(popups.Requests()[0].Text, LoadStr(field.message));
        EXPECT_EQ(QApplication::focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), "1x");
    }
}

TEST(PowerProfile, EmptiedFieldIsReportedAtOnce)
{
    ScopedAppLocalization localization(1033);
    TdlgPowerProfile dialog;
    dialog.Editable = true;
    // Set before showing, so this raises nothing and gives the edit a valid value to clear.
    dialog.edVextWarning()->setText("11.00");
    ASSERT_TRUE(ShowExposed(dialog));
    PopupRecorder popups({mrOk});
    // Empty text counts as no number and is reported as soon as the edit is cleared.
    dialog.edVextWarning()->clear();
    ASSERT_EQ(popups.Requests().size(), 1u);
    EXPECT_EQ(popups.Requests()[0].Text, "The value for Vext Warning is invalid");
    EXPECT_EQ(QApplication::focusWidget(), dialog.edVextWarning());
}

TEST(PowerProfile, DecimalSeparatorIsTheUsersOwn)
{
    struct Case {
        uint32_t lcid;
        const char* text;
        bool accepted;
    };
    // Under 1031 the comma is the separator and the dot is refused, under 1033 the reverse; blanks
    // around a whole number are accepted.
    const Case cases[] = {
        {1031, "12,5", true}, {1031, "12.5", false}, {1033, "12.5", true}, {1033, "12,5", false}, {1033, " 7 ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lcid << " " << c.text);
        // Set inside the loop so each dialog is built and shown under its own locale.
        ScopedAppLocalization localization(c.lcid);
        TdlgPowerProfile dialog;
        dialog.Editable = true;
        ASSERT_TRUE(ShowExposed(dialog));
        PopupRecorder popups({mrOk});
        dialog.edVintClose()->setText(c.text);
        // The message raised on the text change and a direct CheckNumber call must give the same
        // verdict.
        EXPECT_EQ(popups.Requests().empty(), c.accepted);
        EXPECT_EQ(dialog.CheckNumber(dialog.edVintClose(), "message"), c.accepted);
    }
}

TEST(PowerProfile, HiddenDialogKeepsTheTextWithoutMessage)
{
    ScopedAppLocalization localization(1033);
    TdlgPowerProfile dialog;
    // The dialog is never shown, so "nan" raises no message and the text stays as typed;
    // CheckNumber still refuses it, so while hidden only the message is held back, not the check.
    PopupRecorder popups;
    dialog.edVintWarning()->setText("nan");
    EXPECT_TRUE(popups.Requests().empty());
    EXPECT_EQ(dialog.edVintWarning()->text(), "nan");
    EXPECT_FALSE(dialog.CheckNumber(dialog.edVintWarning(), "message"));
}

TEST(PowerProfile, CloseEndsWithCancel)
{
    ScopedAppLocalization localization(1033);
    TdlgPowerProfile dialog;
    ASSERT_TRUE(ShowExposed(dialog));
    // Found by object name; clicking it closes the dialog with mrCancel.
    dialog.findChild<QPushButton*>("btnCancel")->click();
    EXPECT_EQ(dialog.result(), mrCancel);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
