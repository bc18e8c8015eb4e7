// The busy handshake, the OK delay and the baud-rate switch.
#include "tellur/Tellur.h"

#include "tellur/ReplyText.h"

#include "data/Stdsreallocale.h"
#include "platform/Strings.h"

#include <cerrno>
#include <cmath>

using namespace tellurtext;

// ---------------------------------------------------------------------------------------------
// cmdBusy

coTellur::cmdBusy::cmdBusy(unsigned timeoutMs) : Timeout(timeoutMs) {}

// Clearing Waiting sets no OK or BUSY phase. OkCount is left as it is, and only the reply to BUSY
// sets it back to 0.
int coTellur::cmdBusy::Prepare(coSerialLineDriver* driver, bool starting)
{
    cmdBase::Prepare(driver, starting);
    Waiting = false;
    return 0;
}

// The handshake alternates two requests: OK while OkCount is 0, BUSY once an OK reply has raised
// OkCount. The reply to BUSY sets OkCount back to 0, so the next round starts with OK again.
int coTellur::cmdBusy::BuildRequest(std::string& request, bool&)
{
    request = OkCount == 0 ? "OK\r" : "BUSY\r";
    if (Active && !Waiting)
        ShowEntry(peConnecting);
    return 1;
}

int coTellur::cmdBusy::ParseReply(std::string& line, int length, bool& resend)
{
    StripLineFeed(line);
    // A length of 0 or less means no reply came in time; the same request goes out again.
    if (length <= 0) {
        resend = true;
        return 1;
    }
    if (OkCount == 0) {
        if (Contains(line, "OK")) {
            ++OkCount;
            resend = true;
            return 1;
        }
        if (Contains(line, "ERROR")) {
            resend = true;
            return 1;
        }
        // An unexpected reply in the OK phase pauses a tenth of Timeout (500 ms with the default
        // 5000). It resends only when ReplyCount reaches a multiple of 5, for example on the 5th
        // and the 10th such reply.
        ShowNextRotatingText(ReplyCount);
        Pause(Timeout / 10);
        resend = ReplyCount % 5 == 0;
        return 1;
    }

    OkCount = 0;
    // Only a line of exactly one digit from 0 to 4 counts as a state. A return of 0 ends the
    // handshake: that happens for 0, for 2, for 4 without WaitInState4, and for 1 or 3 without
    // WaitWhileBusy.
    if (line.size() == 1 && line[0] >= '0' && line[0] <= '4') {
        LoggerState = line[0] - '0';
        if ((LoggerState == 1 || LoggerState == 3) && WaitWhileBusy) {
            Waiting = true;
            // Without Active there is neither a text nor a pause; the request is still resent.
            if (Active) {
                ShowEntry(LoggerState == 3 ? peMeasuring : peChecking);
                Pause(Timeout);
            }
            resend = true;
            return 1;
        }
        // Unlike states 1 and 3, this wait shows its text and pauses even when the command is not
        // Active.
        if (LoggerState == 4 && WaitInState4) {
            Waiting = true;
            ShowEntry(peWeakPower);
            resend = true;
            Pause(Timeout);
            return 1;
        }
        Waiting = false;
        resend = false;
        return 0;
    }
    // A busy marker sends nothing. The command keeps Waiting and reads the next line the logger
    // sends.
    if (line.size() > 1 && HasBusyMarker(line)) {
        Waiting = true;
        resend = false;
        if (Active)
            ShowEntry(peConnecting);
        return 1;
    }
    // OkCount is already 0 here, so a resend starts again with OK. Without WaitWhileBusy the
    // command resends nothing and keeps waiting for another line.
    ShowNextRotatingText(ReplyCount);
    if (WaitWhileBusy) {
        Pause(Timeout / 10);
        resend = true;
    } else {
        resend = false;
    }
    return 1;
}

bool coTellur::cmdBusy::CheckBusyReply(std::string& line, int length, bool& resend, bool force)
{
    return CheckBusy(line, length, resend, force, false);
}

bool coTellur::cmdBusy::CheckBusyReplyOutsideQuotes(std::string& line, int length, bool& resend)
{
    return CheckBusy(line, length, resend, false, true);
}

bool coTellur::cmdBusy::CheckBusy(std::string& line, int length, bool& resend, bool force, bool outsideQuotes)
{
    StripLineFeed(line);
    // This calls cmdBusy::ParseReply explicitly, so the derived parser is not run for lines the
    // handshake owns. force skips this hand-over, so only the markers are tested.
    if (!force && (Waiting || length <= 0)) {
        cmdBusy::ParseReply(line, length, resend);
        return true;
    }
    if (HasBusyMarker(outsideQuotes ? OutsideQuotes(line) : line)) {
        Waiting = true;
        resend = true;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// cmdOkDelay

coTellur::cmdOkDelay::cmdOkDelay() : cmdBusy(DefaultTimeout) {}

int coTellur::cmdOkDelay::BuildRequest(std::string& request, bool&)
{
    request = "OK\r";
    if (Active)
        ShowEntry(peConnecting);
    return 1;
}

int coTellur::cmdOkDelay::ParseReply(std::string& line, int length, bool& resend)
{
    StripLineFeed(line);
    if (length <= 0) {
        resend = true;
        return 1;
    }
    // Only an exact "OK" (after the line feed is stripped) is accepted. A negative Delay becomes
    // no pause.
    if (line == "OK") {
        Pause(Delay > 0 ? static_cast<unsigned>(Delay) : 0u);
        resend = false;
        return 0;
    }
    // There is no pause here: every unexpected reply sends OK again at once.
    ShowNextRotatingText(ReplyCount);
    resend = true;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// cmdBaudrate

coTellur::cmdBaudrate::cmdBaudrate() : cmdBusy(DefaultTimeout) {}

int coTellur::cmdBaudrate::Prepare(coSerialLineDriver* driver, bool starting)
{
    // The port is switched only when this command started (Active) and has a driver. This must run
    // before cmdBusy::Prepare, which clears Active.
    if (starting)
        CheckRate(driver);
    else if (Active && Driver)
        SwitchPort();
    return cmdBusy::Prepare(driver, starting);
}

// The logger would switch to a rate the port then can't follow, and the link would be lost: such
// a rate is refused before the request is written. The port itself is asked, by applying the rate
// and the rate in force again while the line is quiet.
void coTellur::cmdBaudrate::CheckRate(coSerialLineDriver* driver) const
{
    auto refuse = [this](int result, int osError) {
        return cxCommandFailed(LoadStrA(10224) + " " + IntToString(Rate) + ":\r\n" +
                               coSerialLineDriver::ComposeErrorText(result, osError));
    };
    // A rate of zero or less is refused with EINVAL, without asking the port.
    if (Rate <= 0)
        throw refuse(-seSettingsRejected, EINVAL);
    if (!driver || !driver->IsOpen() || driver->GetBaudRate() == Rate)
        return;
    // The rate in force is put back whatever the trial gives. The OS error is read before that, so
    // the restore does not replace it.
    const int inForce = driver->GetBaudRate();
    driver->SetBaudRate(Rate);
    const int result = driver->ApplySettings();
    const int osError = driver->GetOSError();
    driver->SetBaudRate(inForce);
    driver->ApplySettings();
    if (result < 0)
        throw refuse(result, osError);
}

void coTellur::cmdBaudrate::SwitchPort()
{
    Driver->FlushTx();
    if (Pauses)
        Pause(1000);
    Driver->SetBaudRate(Rate);
    // One character time at the new rate as the read interval: 100000 / Rate, halves up.
    const float interval = 100000.0f / static_cast<float>(Rate);
    Driver->SetReadInterval(static_cast<int>(std::floor(interval + 0.5f)));
    Driver->SetReadMode(1);
    Driver->ApplySettings();
    Driver->ApplyTimeouts();
    // What came in at the old speed is noise. The transmit side is left alone: the request has
    // left a serial port by now, and on a pseudo-terminal a purge could still drop it.
    Driver->PurgeRx();
    Driver->ClearErrors();
    if (Pauses)
        Pause(1000);
}

int coTellur::cmdBaudrate::BuildRequest(std::string& request, bool&)
{
    FormatString(request, "SETUP_BAUDRATE %d\r", Rate);
    if (Active)
        ShowEntry(peBaudrate);
    // This returns 0 where the handshake's requests return 1; the command reads no reply.
    return 0;
}

int coTellur::cmdBaudrate::ParseReply(std::string&, int, bool&)
{
    return 0;
}
