/*
 * Implements the schedule editor frame: a kind combo whose items carry pointers to the frame's own
 * kind objects, three panels of pickers shown by kind, and a snapshot for the change test. The
 * holder sets the kind list and caption, then selects by index or by kind; a selection by the user
 * (activated) or from code (SelectIndex) runs cboxScheduleTypeChange to show the matching panel. A
 * change of the daily time moves its three companions. TakeSnapshot has to run after the holder
 * has filled the controls, because CheckModified compares against it.
 */
#include "ostra/ScheduleEditor.h"

#include "ui_ScheduleEditor.h"

#include "platform/Strings.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Six hours in seconds, the unit of QDateTime::addSecs.
constexpr qint64 kSixHours = 6 * 3600;

// A hidden panel is also disabled, so its controls cannot keep or take the focus.
void ShowPanel(QWidget* panel, bool shown)
{
    panel->setVisible(shown);
    panel->setEnabled(shown);
}

} // namespace

TframeScheduleEditor::TframeScheduleEditor(QWidget* parent)
    : QFrame(parent)
    , ui(std::make_unique<Ui::TframeScheduleEditor>())
{
    ui->setupUi(this);

    // Each item points at a kind object that is a member of this frame, so the lists only hold
    // while the frame lives.
    ScheduleTypes = {{LoadStr(10198), &KindOff},
                     {LoadStr(10202), &KindEvery6h},
                     {LoadStr(10201), &KindDaily},
                     {LoadStr(10200), &KindWeekly},
                     {LoadStr(10199), &KindMonthly}};
    ScheduleTypesNo6h = {{LoadStr(10198), &KindOff},
                         {LoadStr(10201), &KindDaily},
                         {LoadStr(10200), &KindWeekly},
                         {LoadStr(10199), &KindMonthly}};

    // Room for every kind text, whichever list the holder chooses: the frames line up.
    SetKindList(ScheduleTypes);
    // The longer list is loaded first, so the width set here also fits all five texts when the
    // holder then loads ScheduleTypesNo6h.
    ui->cboxScheduleType->setMinimumWidth(ui->cboxScheduleType->minimumSizeHint().width());

    // Only the user's choice raises the change; a choice made from code calls it itself.
    connect(ui->cboxScheduleType, &QComboBox::activated, this, [this] { cboxScheduleTypeChange(); });
    // dateTimeChanged fires for changes from code as well as from the user, so the companions
    // follow the holder's own setting of the daily time.
    connect(ui->dtpDailyTime, &QDateTimeEdit::dateTimeChanged, this, [this] { dtpDailyTimeChange(); });
    // The typed weekday is matched when editing of the box's text ends, not on each key.
    connect(ui->cboxWeeklyDay->lineEdit(), &QLineEdit::editingFinished, this, [this] { WeeklyDayTyped(); });
}

TframeScheduleEditor::~TframeScheduleEditor() = default;

void TframeScheduleEditor::SetKindList(const TKindList& list)
{
    QComboBox* combo = ui->cboxScheduleType;
    combo->clear();
    for (const sKindItem& item : list)
        combo->addItem(item.Text, QVariant::fromValue(reinterpret_cast<quintptr>(item.Kind)));
}

void TframeScheduleEditor::SetScheduleCaption(const QString& caption)
{
    ui->gboxEditor->setTitle(caption);
}

void TframeScheduleEditor::SelectIndex(int index)
{
    ui->cboxScheduleType->setCurrentIndex(index);
    cboxScheduleTypeChange();
}

void TframeScheduleEditor::SelectKind(const sEditorType& kind)
{
    // findData gives -1 when no item carries kind; SelectIndex(-1) leaves no item selected,
    // SelectedKind then gives kindOff, and all three panels are hidden.
    SelectIndex(ui->cboxScheduleType->findData(QVariant::fromValue(reinterpret_cast<quintptr>(&kind))));
}

int TframeScheduleEditor::SelectedKind() const
{
    const QComboBox* combo = ui->cboxScheduleType;
    if (combo->currentIndex() < 0)
        return kindOff;
    // An item without a stored address reads as 0, which also gives kindOff.
    const auto* kind = reinterpret_cast<const sEditorType*>(combo->currentData().value<quintptr>());
    return kind ? kind->Kind : kindOff;
}

void TframeScheduleEditor::cboxScheduleTypeChange()
{
    const int kind = SelectedKind();
    ShowPanel(ui->panelMonthly, kind == kindMonthly);
    ShowPanel(ui->panelWeekly, kind == kindWeekly);
    ShowPanel(ui->panelDaily, kind == kindDaily || kind == kindEvery6h);
    // The companions' visibility is set only when the daily panel is shown; for the other kinds
    // the whole panel is hidden anyway.
    if (kind == kindDaily || kind == kindEvery6h) {
        const bool companions = kind == kindEvery6h;
        for (QDateTimeEdit* picker : {ui->dtpDailyTime6, ui->dtpDailyTime12, ui->dtpDailyTime18})
            picker->setVisible(companions);
    }
}

void TframeScheduleEditor::dtpDailyTimeChange()
{
    const QDateTime daily = ui->dtpDailyTime->dateTime();
    // Example: a daily time of 20:00 gives 02:00, 08:00 and 14:00; the additions pass midnight
    // into the next date, of which only the time is shown.
    ui->dtpDailyTime6->setDateTime(daily.addSecs(kSixHours));
    ui->dtpDailyTime12->setDateTime(daily.addSecs(2 * kSixHours));
    ui->dtpDailyTime18->setDateTime(daily.addSecs(3 * kSixHours));
}

void TframeScheduleEditor::TakeSnapshot()
{
    SavedKind = SelectedKind();
    SavedWeekday = ui->cboxWeeklyDay->currentIndex();
    SavedMonthlyTime = ui->dtpMonthlyTime->dateTime();
    SavedMonthlyDay = ui->dtpMonthlyDay->dateTime();
    SavedDailyTime = ui->dtpDailyTime->dateTime();
    // Setting the daily time to the value it already has raises no change signal, so the
    // companions are brought in line here.
    dtpDailyTimeChange();
    SavedWeeklyTime = ui->dtpWeeklyTime->dateTime();
    Modified = false;
}

void TframeScheduleEditor::CheckModified()
{
    // A weekday still being typed counts as typed.
    if (ui->cboxWeeklyDay->lineEdit()->isModified())
        WeeklyDayTyped();
    // The companions are not compared, since they always follow the daily time.
    Modified = SelectedKind() != SavedKind || ui->cboxWeeklyDay->currentIndex() != SavedWeekday
               || ui->dtpMonthlyTime->dateTime() != SavedMonthlyTime
               || ui->dtpMonthlyDay->dateTime() != SavedMonthlyDay
               || ui->dtpDailyTime->dateTime() != SavedDailyTime
               || ui->dtpWeeklyTime->dateTime() != SavedWeeklyTime;
}

void TframeScheduleEditor::SetTimeOfDay(QDateTimeEdit* picker, const QTime& time)
{
    // The date is read back and kept, only the time of day is replaced.
    QDateTime value = picker->dateTime();
    value.setTime(time);
    picker->setDateTime(value);
}

void TframeScheduleEditor::WeeklyDayTyped()
{
    QComboBox* combo = ui->cboxWeeklyDay;
    const QString typed = combo->currentText().trimmed();
    // The first item whose name equals the trimmed text, ignoring case; when none matches, the
    // current index stays.
    for (int index = 0; index < combo->count(); ++index) {
        if (combo->itemText(index).compare(typed, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(index);
            break;
        }
    }
    // Example: typing "xyz" leaves the previous weekday and shows its name again; the cleared flag
    // stops CheckModified from resolving the text once more.
    combo->setEditText(combo->itemText(combo->currentIndex()));
    combo->lineEdit()->setModified(false);
}

QGroupBox* TframeScheduleEditor::gboxEditor() const { return ui->gboxEditor; }
QComboBox* TframeScheduleEditor::cboxScheduleType() const { return ui->cboxScheduleType; }
QWidget* TframeScheduleEditor::panelDaily() const { return ui->panelDaily; }
QDateTimeEdit* TframeScheduleEditor::dtpDailyTime() const { return ui->dtpDailyTime; }
QDateTimeEdit* TframeScheduleEditor::dtpDailyTime6() const { return ui->dtpDailyTime6; }
QDateTimeEdit* TframeScheduleEditor::dtpDailyTime12() const { return ui->dtpDailyTime12; }
QDateTimeEdit* TframeScheduleEditor::dtpDailyTime18() const { return ui->dtpDailyTime18; }
QWidget* TframeScheduleEditor::panelWeekly() const { return ui->panelWeekly; }
QComboBox* TframeScheduleEditor::cboxWeeklyDay() const { return ui->cboxWeeklyDay; }
QDateTimeEdit* TframeScheduleEditor::dtpWeeklyTime() const { return ui->dtpWeeklyTime; }
QWidget* TframeScheduleEditor::panelMonthly() const { return ui->panelMonthly; }
QDateTimeEdit* TframeScheduleEditor::dtpMonthlyDay() const { return ui->dtpMonthlyDay; }
QDateTimeEdit* TframeScheduleEditor::dtpMonthlyTime() const { return ui->dtpMonthlyTime; }
