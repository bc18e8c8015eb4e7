/*
 * Shows the unit's status fields and keeps them current while the dialog is shown. FormShow saves
 * the connection's listener, attaches coQueryListener and posts the signal and supply list at
 * once. WatchTimer then runs every second, redraws the unit clock and calls Requery on every tenth
 * tick. Each list's end comes back through the listener and passes QueryEnded, which accepts only
 * the token of the outstanding list, before Completed or Failed updates the fields. FormHide
 * cancels an outstanding list and hands the saved listener back.
 */
#include "ostra/ModemStatus.h"

#include "ui_ModemStatus.h"

#include "controls/DUVDrawLabel.h"
#include "controls/DUVLabel.h"
#include "controls/ModalResult.h"
#include "data/DateTimeFormat.h"
#include "data/Localization.h"
#include "data/NumberText.h"
#include "platform/Strings.h"

#include <QFrame>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kTextIdleCaption = 10188;
constexpr int kTextUpdatingCaption = 10189;
constexpr int kQueryTimeout = 20;   // seconds
constexpr int kTicksBetweenQueries = 10;
// TDateTime counts days, so one minute is 1/1440 of a day.
constexpr double kMinute = 1.0 / 1440;

// Builds a draw label with a lowered frame and its text on the west side, named so it can be found
// by object name.
TGDEDrawLabel* FieldPainter(QObject* owner, const char* name)
{
    auto* painter = new TGDEDrawLabel(owner);
    painter->setObjectName(QString::fromLatin1(name));
    painter->Border()->SetBorderType(TGDEDrawBox::btFrame);
    painter->Border()->SetBorderStyle(TGDEDrawBox::bsLowered);
    painter->Label()->SetTextPos(TGDEDrawText::tpWest);
    return painter;
}

} // namespace

// --- the two queries --------------------------------------------------------------------------

int TdlgModemStatus::TPowerSupply::SetFromReply(const std::string& reply)
{
    // Both values are zeroed first. A reply that lacks the second '=' still returns -1 with Vint
    // already read and Vext left 0.
    Vint = 0;
    Vext = 0;
    const std::size_t a = reply.find('=');
    if (a == std::string::npos)
        return -1;
    const std::size_t b = reply.find(',', a);
    if (b == std::string::npos)
        return -1;
    // Example "Vint=3.65,Vext=12.10": a is 4 and Vint reads "3.65", b is 9, c is 14 and Vext reads
    // "12.10".
    Vint = static_cast<float>(CTextToDouble(std::string_view(reply).substr(a + 1)));
    const std::size_t c = reply.find('=', b);
    if (c == std::string::npos)
        return -1;
    Vext = static_cast<float>(CTextToDouble(std::string_view(reply).substr(c + 1)));
    return 0;
}

int TdlgModemStatus::TSignalStrength::SetFromReply(const std::string& reply)
{
    Level = 0;
    // Example "10:-75 dBm": the '-' is found at index 3, "dBm" follows it, and Level becomes -75.
    const std::size_t minus = reply.find('-', 3);
    if (minus == std::string::npos)
        return -1;
    if (reply.find("dBm", minus) == std::string::npos)
        return -1;
    Level = CTextToInt(std::string_view(reply).substr(minus));
    return 0;
}

// --- the dialog -------------------------------------------------------------------------------

TdlgModemStatus::TdlgModemStatus(QWidget* parent, Clock clock)
    : TdlgProgress(parent), ui(std::make_unique<Ui::ModemStatusFields>()),
      Now(clock ? std::move(clock) : Clock(NowDateTime)), Signal(std::make_unique<TSignalStrength>()),
      Supply(std::make_unique<TPowerSupply>()), Watch(new QTimer(this)),
      TGDELabelDefault(FieldPainter(this, "TGDELabelDefault")), ModemTimePainter(FieldPainter(this, "DrawLabelModemTime"))
{
    // The progress area and Cancel of the inherited form are hidden; the fields take their place.
    ProgressPanel()->hide();
    CancelButton()->hide();
    auto* fields = new QWidget(this);
    ui->setupUi(fields);
    FormLayout()->addWidget(fields);
    // Every field is drawn by the form's label painter, the unit clock by one of its own.
    for (TGDELabel* field : fields->findChildren<TGDELabel*>())
        field->SetLabel(nullptr);
    ui->edModemTime->SetLabel(ModemTimePainter);
    // The bar's range in dBm. ShowSignal treats any level outside it, such as the 0 of a failed
    // parse, as no reading.
    ui->pbSignalStrength->setRange(-113, -53);
    ui->pbSignalStrength->setValue(-113);
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    Watch->setInterval(1000);
    connect(Watch, &QTimer::timeout, this, &TdlgModemStatus::WatchTimer);

    // Both queries go out as one list, the signal first and then the supply.
    QueryList.Add('C', Signal.get());
    QueryList.Add('C', Supply.get());
    IdleCaption = LoadStr(kTextIdleCaption);
    setWindowTitle(IdleCaption);
    UpdatingCaption = LoadStr(kTextUpdatingCaption);
}

TdlgModemStatus::~TdlgModemStatus() = default;

void TdlgModemStatus::ShowStaticFields(const sStaticFields& fields)
{
    ui->edIMEI->SetCaption(fields.Imei);
    ui->edSIMID->SetCaption(fields.SimId);
    ui->edPincode->SetCaption(fields.Pincode);
    ui->edProvider->SetCaption(fields.Provider);
    ui->edPhoneNumber->SetCaption(fields.PhoneNumber);
    ui->edModemState->SetCaption(fields.ModemState);
    ui->edFWVersion->SetCaption(fields.FirmwareVersion);
    ui->edFWDate->SetCaption(fields.FirmwareDate);
    // Signal and supply show only what this showing's queries read: nothing of an earlier unit.
    ui->pbSignalStrength->setValue(ui->pbSignalStrength->minimum());
    ui->edSignalStrength->SetCaption(QString());
    ui->edVint->SetCaption(QString());
    ui->edVext->SetCaption(QString());
}

bool TdlgModemStatus::IsWatchRunning() const
{
    return Watch->isActive();
}

void TdlgModemStatus::FormShow()
{
    SavedProgress = nullptr;
    if (Connection) {
        SavedProgress = Connection->GetProgress();
        Connection->AttachProgress(&QueryListener);
        // Counting starts again with this showing, so the next query follows ten ticks after the
        // first.
        TickCount = 0;
        Requery();
    }
    // A unit clock more than a minute off the PC's shows white on red; the colours are set here only.
    const TDateTime now = Now();
    const TDateTime unit = now - ClockOffset;
    // Example: a ClockOffset of two minutes puts the unit clock two minutes behind the PC clock,
    // so it turns red. The colours stay as they are until the next showing.
    const bool off = unit < now - kMinute || unit > now + kMinute;
    ModemTimePainter->Border()->SetFill(off ? QColor(Qt::red) : QColor());
    ModemTimePainter->Label()->SetFontColor(off ? QColor(Qt::white) : QColor(Qt::black));
    // The first redraw is without seconds; each tick of Watch then redraws the clock with them.
    ShowModemTime(false);
    Watch->start();
}

void TdlgModemStatus::FormHide()
{
    if (Connection) {
        // Only this dialog's own query is cancelled, never the link. Its end goes to the listener
        // given back, so it is no longer waited for: the next showing asks again.
        if (QueryOutstanding)
            Connection->Cancel();
        QueryOutstanding = false;
        // With the saved listener back, a late end of the cancelled list no longer reaches
        // QueryEnded.
        Connection->AttachProgress(SavedProgress);
    }
    Watch->stop();
    StopTimeout();
}

void TdlgModemStatus::WatchTimer()
{
    ShowModemTime(true);
    if (!Connection)
        return;
    if (Updating)
        setWindowTitle(windowTitle() + QLatin1Char('.'));
    // Requery does nothing while a list is still outstanding, yet the count is reset anyway, so
    // the next try comes ten ticks later.
    if (++TickCount >= kTicksBetweenQueries) {
        TickCount = 0;
        Requery();
    }
}

void TdlgModemStatus::Requery()
{
    if (!Connection || QueryOutstanding)
        return;
    // The inherited timeout runs for this list; TimedOut is its end if no answer arrives within 20
    // seconds.
    SetProgressPosition(0);
    SetTimeoutMax(kQueryTimeout);
    SetTimeoutPosition(0);
    setWindowTitle(UpdatingCaption);
    Updating = true;
    ciProgress::ListToken token = 0;
    // The token is stored only after a successful post. On failure Updating stays true, so the
    // dots on the caption go on until a later list completes.
    if (Connection->PostCmdList(QueryList, &token) != TModemConnection::prPosted) {
        // The link has ended: nothing will answer.
        Failed();
        return;
    }
    QueryToken = token;
    QueryOutstanding = true;
    StartTimeout();
}

void TdlgModemStatus::Completed()
{
    StopTimeout();
    // The fields read Signal and Supply after this parse, so ShowSignal and the voltage captions
    // come after it.
    QueryList.ParseReplies();
    ShowSignal();
    ui->edVint->SetCaption(appLocalization().FloatToText(Supply->Vint, 4, 2));
    ui->edVext->SetCaption(appLocalization().FloatToText(Supply->Vext, 4, 2));
    setWindowTitle(IdleCaption);
    Updating = false;
}

void TdlgModemStatus::Failed()
{
    // Updating and the caption are left as they are, and the voltage fields keep their last text.
    ui->pbSignalStrength->setValue(ui->pbSignalStrength->minimum());
}

void TdlgModemStatus::TimedOut()
{
    StopTimeout();
    Failed();
    // QueryOutstanding stays set until the cancelled list's end passes QueryEnded, so Requery
    // waits until then.
    if (Connection && QueryOutstanding)
        Connection->Cancel();
}

void TdlgModemStatus::reject()
{
    done(mrCancel);
}

void TdlgModemStatus::ShowModemTime(bool withSeconds)
{
    ui->edModemTime->SetCaption(appLocalization().DateTimeToText(Now() - ClockOffset, withSeconds));
}

void TdlgModemStatus::ShowSignal()
{
    QProgressBar* bar = ui->pbSignalStrength;
    const int level = Signal->Level;
    if (level < bar->minimum() || level > bar->maximum()) {
        bar->setValue(bar->minimum());
        ui->edSignalStrength->SetCaption(QString());
        return;
    }
    bar->setValue(level);
    ui->edSignalStrength->SetCaption(QStringLiteral(" %1 dBm").arg(level));
}

bool TdlgModemStatus::QueryEnded(ciProgress::ListToken token)
{
    // A token of any other list, or an end after FormHide, is ignored and returns false.
    if (!QueryOutstanding || token != QueryToken)
        return false;
    QueryOutstanding = false;
    return true;
}

void TdlgModemStatus::coQueryListener::ListCompleted(ListToken token)
{
    if (Owner.QueryEnded(token))
        Owner.Completed();
}

void TdlgModemStatus::coQueryListener::ListFailed(ListToken token)
{
    if (Owner.QueryEnded(token))
        Owner.Failed();
}

void TdlgModemStatus::coQueryListener::ListCancelled(ListToken token)
{
    // A cancel only clears the outstanding query; no field changes.
    Owner.QueryEnded(token);
}
