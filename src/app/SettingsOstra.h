// Settings > Ostra: editing the open settings document in the Ostra settings dialog. The model's
// values go into the dialog, its schedule frames and the power limits dialog; the dialog is shown;
// after OK everything comes back and the document becomes modified when the dialog saw a change.
// A confirmed factory default resets the model and shows the dialog again. No unit is contacted.
#pragma once

#include <functional>

class QCheckBox;
class QLineEdit;
class TdlgOstraSettings;
class TdlgPowerProfile;
class TframeScheduleEditor;
class TScheduleEntry;
class TSettingsModel;

// The frame from an entry's masks: off when any mask is 0; else daily or every six hours (every day
// and weekday), monthly (every weekday) or weekly, at the lowest set hour and minute, on the lowest
// set day or weekday. The entry is not changed.
void LoadScheduleEntry(TframeScheduleEditor& frame, const TScheduleEntry& entry);
// The entry's five masks from the frame's kind and pickers; Action and OnPowerUp stay.
void StoreScheduleEntry(const TframeScheduleEditor& frame, TScheduleEntry& entry);

class coOstraSettingsEditing {
public:
    // Shows the dialog modally and returns its result; tests put their own user in its place.
    using ShowDialog = std::function<int(TdlgOstraSettings&)>;

    coOstraSettingsEditing(TSettingsModel& model, TdlgOstraSettings& dialog, TdlgPowerProfile& powerLimits);

    // The whole action: setModified runs once after an OK that changed something.
    void Execute(bool editablePowerLimits, const std::function<void()>& setModified);

    void FillDialog();
    void CopyBack();
    void ShowPowerLimits();
    void ReadPowerLimits();

    ShowDialog Show;

private:
    TframeScheduleEditor* FrameOf(int action) const;

    TSettingsModel& model_;
    TdlgOstraSettings& dialog_;
    TdlgPowerProfile& powerLimits_;
};
