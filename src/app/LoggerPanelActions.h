// coLoggerPanelActions: the main window's logger settings actions: the probe certificate editor
// on the probe folder and the main window's probe types, and the logger link settings, which take
// effect at the next logger action.
#pragma once

#include <memory>

class TMainForm;
class TdlgProbeSettings;
class TdlgTellurSettings;

class coLoggerPanelActions {
public:
    explicit coLoggerPanelActions(TMainForm& form);
    ~coLoggerPanelActions();
    coLoggerPanelActions(const coLoggerPanelActions&) = delete;
    coLoggerPanelActions& operator=(const coLoggerPanelActions&) = delete;

    // The probe certificate editor on the probe folder (made absolute); its result is not used.
    void SettingsProbeExecute();
    // The logger link settings; OK takes rate, handshake and buffer size, Cancel changes nothing.
    void SettingsTellurExecute();

private:
    TMainForm& form_;
    // Made at the first showing and kept, so that each shows what it showed last.
    std::unique_ptr<TdlgProbeSettings> dlgProbeSettings_;
    std::unique_ptr<TdlgTellurSettings> dlgTellurSettings_;
};
