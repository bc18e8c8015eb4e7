#include "app/LoggerPanelActions.h"

#include "app/MAIN.h"
#include "app/TellurActions.h"
#include "tellurui/ProbeSettings.h"
#include "tellurui/TellurSettings.h"

coLoggerPanelActions::coLoggerPanelActions(TMainForm& form) : form_(form) {}

coLoggerPanelActions::~coLoggerPanelActions() = default;

void coLoggerPanelActions::SettingsProbeExecute()
{
    if (!dlgProbeSettings_)
        dlgProbeSettings_ = std::make_unique<TdlgProbeSettings>(&form_);
    const auto prepare = [this](sFileDialog& dialog, bool useFolder, const QString& folder, const QString& extension) {
        form_.PrepareOpenDialog(dialog, useFolder, folder, extension);
    };
    dlgProbeSettings_->Execute(form_.ResolvePath(form_.Config.PRBFolder), form_.Config.ProbeTypes, prepare,
                               form_.LastProbeOpenResult());
}

void coLoggerPanelActions::SettingsTellurExecute()
{
    if (!dlgTellurSettings_)
        dlgTellurSettings_ = std::make_unique<TdlgTellurSettings>(&form_);
    sTellurLinkSettings settings = LinkSettingsOf(form_.Config);
    if (dlgTellurSettings_->Execute(settings))
        SetLinkSettings(form_.Config, settings);
}
