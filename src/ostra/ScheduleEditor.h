// TframeScheduleEditor: the editor of one Ostra schedule in its simple form: off, monthly on a day
// at a time, weekly on a weekday at a time, daily at a time, or every six hours from a time. The
// settings dialog holds three of them (status report, data upload, time synchronisation).
//
// The frame knows nothing of schedule entries: its holder turns an entry's masks into the
// controls and back. Its own logic is showing the panel of the chosen kind, keeping the three
// companion times of the every-six-hours kind six hours apart, and telling whether anything
// changed since the last snapshot.
//
// The pickers hold whole date-times in UTC (no daylight-saving gaps); only their time of day, or
// for the monthly day picker only the day of its date, is shown. The monthly day picker holds a
// date in January 2008, a month of 31 days, so every day of a month can be chosen.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <QString>
#include <QTime>

#include <memory>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QWidget;

namespace Ui {
class TframeScheduleEditor;
}

class TframeScheduleEditor : public QFrame {
    Q_OBJECT

public:
    // The kind attached to a combo item: the item's kind is found from the item itself, whatever
    // its text or position.
    struct sEditorType {
        int Kind;
    };
    enum eKind { kindOff = 0, kindMonthly = 1, kindWeekly = 2, kindDaily = 3, kindEvery6h = 4 };

    struct sKindItem {
        QString Text;
        const sEditorType* Kind;
    };
    using TKindList = std::vector<sKindItem>;

    explicit TframeScheduleEditor(QWidget* parent = nullptr);
    ~TframeScheduleEditor() override;

    // Set-up by the holder, once: the kind list of the combo (texts and kind objects), the group
    // box caption, and the item selected by index (followed by cboxScheduleTypeChange).
    void SetKindList(const TKindList& list);
    void SetScheduleCaption(const QString& caption);
    void SelectIndex(int index);

    // Selects the item that carries kind (none when the combo holds no such item) and shows its
    // controls.
    void SelectKind(const sEditorType& kind);
    // The Kind of the selected item's object; kindOff when no item is selected.
    int SelectedKind() const;

    // Shows the panel of the selected kind and hides the others (hidden panels keep their values).
    void cboxScheduleTypeChange();
    // The companion times: the daily time plus 6, 12 and 18 hours.
    void dtpDailyTimeChange();

    // Records the current state as unchanged; CheckModified compares with it and stores the
    // answer in Modified. Every picker and the weekday count, whatever kind is shown.
    void TakeSnapshot();
    void CheckModified();

    // Sets the time of day of a picker and leaves its date.
    static void SetTimeOfDay(QDateTimeEdit* picker, const QTime& time);

    // The kind lists and their kind objects, owned by the frame.
    TKindList ScheduleTypes;
    TKindList ScheduleTypesNo6h;
    bool Modified = false;
    int SavedKind = kindOff;
    int SavedWeekday = -1;
    QDateTime SavedDailyTime;
    QDateTime SavedWeeklyTime;
    QDateTime SavedMonthlyTime;
    QDateTime SavedMonthlyDay;
    const sEditorType KindOff{kindOff};
    const sEditorType KindMonthly{kindMonthly};
    const sEditorType KindWeekly{kindWeekly};
    const sEditorType KindDaily{kindDaily};
    const sEditorType KindEvery6h{kindEvery6h};

    // The controls.
    QGroupBox* gboxEditor() const;
    QComboBox* cboxScheduleType() const;
    QWidget* panelDaily() const;
    QDateTimeEdit* dtpDailyTime() const;
    QDateTimeEdit* dtpDailyTime6() const;
    QDateTimeEdit* dtpDailyTime12() const;
    QDateTimeEdit* dtpDailyTime18() const;
    QWidget* panelWeekly() const;
    QComboBox* cboxWeeklyDay() const;
    QDateTimeEdit* dtpWeeklyTime() const;
    QWidget* panelMonthly() const;
    QDateTimeEdit* dtpMonthlyDay() const;
    QDateTimeEdit* dtpMonthlyTime() const;

private:
    // A weekday typed into the weekly box: the weekday of that name (any case), else the weekday
    // chosen before; the box then shows the chosen weekday's name.
    void WeeklyDayTyped();

    std::unique_ptr<Ui::TframeScheduleEditor> ui;
};
