/*
 * Models the unit's replies. Handle takes one request without its CR, returns the reply lines and
 * dispatches on the first letter to Command, Get or Set. Settings live in two maps, working_ and
 * stored_, keyed by address text, and C02SAVE, C02LOAD and C00RESTART copy one map onto the other.
 * The unit's clock is the PC clock plus config_.clockOffset; below firmware 1.1.0 a newly set
 * clock waits as pendingOffset_ until a restart. FirmwareNumber and FirmwareText convert between
 * "a.b.c" text and the integer that the firmware checks compare.
 */
#include "ostra-sim/UnitModel.h"

#include "simcore/PseudoTerminal.h"

#include <array>
#include <cctype>
#include <charconv>

namespace ostrasim {

namespace {

// Minimum firmware numbers, in the FirmwareNumber encoding, for the addresses Knows gates and for
// a clock set that applies at once.
constexpr int kFirmwarePhones = 1000005;
constexpr int kFirmwareTimeSync = 1000005;
constexpr int kFirmwarePowerLimits = 1000007;
constexpr int kFirmwareClockAtOnce = 1001000;

const std::vector<std::string> kOk = {"OK"};
const std::vector<std::string> kError = {"ERROR"};

// Two decimals, so 3.714 gives "3.71", with "0.00" if the text does not fit in 64 characters.
std::string Fixed2(double value)
{
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 2);
    return result.ec == std::errc() ? std::string(text.data(), result.ptr) : std::string("0.00");
}

std::string TwoDigits(int value)
{
    // Keeps only the last two digits: 7 gives "07" and 124 gives "24".
    return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

bool IsHexText(const std::string& text)
{
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// [-]digits[.digits]
bool IsDecimal(const std::string& text)
{
    // An optional leading '-', then at least one digit, and a point needs digits after it. "-0.5"
    // passes, while "5.", ".5" and "+1" fail.
    std::size_t i = text.rfind('-', 0) == 0 ? 1 : 0;
    const std::size_t digitsStart = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == digitsStart)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != '.' || i + 1 == text.size())
        return false;
    for (++i; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// "yy/mm/dd,hh:nn:ss" as a local time; -1 when it is not one.
std::time_t ClockTime(const std::string& text)
{
    static const char kSeparators[] = "//,::";
    // Exactly 17 characters: two-digit fields at offsets 0, 3, 6, 9, 12 and 15, with the
    // kSeparators characters at offsets 2, 5, 8, 11 and 14.
    if (text.size() != 17)
        return -1;
    std::array<int, 6> fields{};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string part = text.substr(i * 3, 2);
        if (!std::isdigit(static_cast<unsigned char>(part[0])) || !std::isdigit(static_cast<unsigned char>(part[1])))
            return -1;
        fields[i] = (part[0] - '0') * 10 + (part[1] - '0');
        if (i < 5 && text[i * 3 + 2] != kSeparators[i])
            return -1;
    }
    std::tm local{};
    // tm_year counts from 1900, so every two-digit year falls in 2000 to 2099.
    local.tm_year = 100 + fields[0];
    local.tm_mon = fields[1] - 1;
    local.tm_mday = fields[2];
    local.tm_hour = fields[3];
    local.tm_min = fields[4];
    local.tm_sec = fields[5];
    // -1 lets mktime decide about daylight saving time itself.
    local.tm_isdst = -1;
    const std::tm asked = local;
    const std::time_t t = std::mktime(&local);
    // mktime normalises out-of-range fields, so a changed day, month, hour or minute marks a time
    // that does not exist, such as 30 February or 25:00. Seconds from 60 to 99 are refused
    // outright.
    if (t < 0 || local.tm_mday != asked.tm_mday || local.tm_mon != asked.tm_mon || local.tm_hour != asked.tm_hour ||
        local.tm_min != asked.tm_min || asked.tm_sec > 59)
        return -1;
    return t;
}

} // namespace

int FirmwareNumber(const std::string& text)
{
    std::array<long, 3> parts{};
    std::size_t start = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::size_t dot = text.find('.', start);
        const bool last = i + 1 == parts.size();
        // Every part before the last needs a dot after it, and the last part must have none.
        if (last != (dot == std::string::npos))
            return -1;
        const std::optional<long> value = simcore::ParseInteger(text.substr(start, last ? std::string::npos : dot - start));
        if (!value || *value < 0 || *value > 999)
            return -1;
        parts[i] = *value;
        start = dot + 1;
    }
    return static_cast<int>(parts[0] * 1000000 + parts[1] * 1000 + parts[2]);
}

// The inverse of FirmwareNumber: 1001000 gives "1.1.0".
std::string FirmwareText(int number)
{
    return std::to_string(number / 1000000) + "." + std::to_string(number / 1000 % 1000) + "." +
           std::to_string(number % 1000);
}

UnitModel::UnitModel(UnitConfig config, std::function<std::time_t()> now)
    : config_(std::move(config)), now_(std::move(now))
{
    // An empty clock function falls back to the system time.
    if (!now_)
        now_ = [] { return std::time(nullptr); };
    // Addresses 00 to 60 exist from the start with empty values, so Set accepts each of them. The
    // schedule entries 610 to 612, phone 66 and power limits 720 to 725 are added below, and any
    // address not in the map answers ERROR.
    for (int id = 0; id <= 60; ++id)
        working_[TwoDigits(id)] = "";
    working_["02"] = "internet";
    working_["07"] = "mail.example.net";
    working_["08"] = "25";
    working_["13"] = "1";
    working_["14"] = "+4917100000002";
    working_["610"] = "00fff7fffffff7f0000010000000000000004";
    working_["611"] = "01fff7fffffff7f0000010000000000000001";
    working_["612"] = "02fff7fffffff7f0000010000000000000000";
    working_["66"] = "+4917100000001";
    static const char* const kLimits[] = {"0.50", "10.50", "11.00", "0.50", "6.00", "6.50"};
    for (int i = 0; i < 6; ++i)
        working_["72" + std::to_string(i)] = kLimits[i];
    // Stored settings begin equal to the working ones, so C02LOAD or a restart before any save
    // changes nothing.
    stored_ = working_;
}

std::string UnitModel::Working(const std::string& address) const
{
    const auto it = working_.find(address);
    return it == working_.end() ? std::string() : it->second;
}

std::string UnitModel::Stored(const std::string& address) const
{
    const auto it = stored_.find(address);
    return it == stored_.end() ? std::string() : it->second;
}

void UnitModel::SetWorking(const std::string& address, const std::string& value)
{
    working_[address] = value;
}

std::string UnitModel::ClockText() const
{
    // A negative offset puts the unit's clock behind the PC's.
    const std::time_t t = now_() + config_.clockOffset;
    std::tm local{};
    localtime_r(&t, &local);
    return TwoDigits(local.tm_year % 100) + "/" + TwoDigits(local.tm_mon + 1) + "/" + TwoDigits(local.tm_mday) + "," +
           TwoDigits(local.tm_hour) + ":" + TwoDigits(local.tm_min) + ":" + TwoDigits(local.tm_sec);
}

std::vector<std::string> UnitModel::Handle(const std::string& request)
{
    // "*PC*" ends the announcing state and gets no reply lines. Until then every other request
    // gets one BUSY line and is not carried out.
    if (request == "*PC*") {
        announcing_ = false;
        return {};
    }
    if (announcing_)
        return {"BUSY"};
    // Checked before the dispatch on the first letter, which would send "STOP" to Set.
    if (request == "STOP")
        return kOk;
    // Catches an empty request before request[0] is read.
    if (request.empty())
        return kError;
    switch (request[0]) {
    case 'C':
        return Command(request.substr(1));
    case 'G':
        return Get(request.substr(1));
    case 'S':
        return Set(request.substr(1));
    default:
        return kError;
    }
}

std::vector<std::string> UnitModel::Command(const std::string& text)
{
    if (text == "00")
        return kOk;
    if (text == "00QUIT") {
        announcing_ = true;
        return kOk;
    }
    // A restart discards unsaved working settings, applies a pending clock and counts itself;
    // Serve uses that count to pick the restart quiet time.
    if (text == "00RESTART") {
        working_ = stored_;
        if (!pendingClock_.empty()) {
            config_.clockOffset = pendingOffset_;
            pendingClock_.clear();
        }
        ++restarts_;
        announcing_ = true;
        return kOk;
    }
    // Any other C01 text falls through to ERROR.
    if (text == "01ON" || text == "01OFF") {
        config_.activated = text == "01ON";
        return kOk;
    }
    if (text == "02LOAD") {
        working_ = stored_;
        return kOk;
    }
    if (text == "02SAVE") {
        stored_ = working_;
        return kOk;
    }
    if (text == "09")
        return {"OK Vint=" + Fixed2(config_.vint) + ",Vext=" + Fixed2(config_.vext)};
    if (text == "10")
        return {"OK 10:" + std::to_string(config_.signal) + " dBm"};
    return kError;
}

bool UnitModel::Knows(const std::string& address) const
{
    // Prefix checks, so "66", "660", "661" and "720" to "725" all follow their prefix's limit;
    // addresses not listed are known on every firmware.
    if (address == "612")
        return config_.firmware >= kFirmwareTimeSync;
    if (address.rfind("66", 0) == 0)
        return config_.firmware >= kFirmwarePhones;
    if (address.rfind("72", 0) == 0)
        return config_.firmware >= kFirmwarePowerLimits;
    return true;
}

std::string UnitModel::StatusText() const
{
    const std::string operators = config_.provider.empty() ? "0" : "0,0,\"" + config_.provider + "\"";
    return std::to_string(config_.pinState) + ":" + config_.simId + ":" + config_.imei + ":" + operators + ":" +
           FirmwareText(config_.firmware) + ":" + config_.firmwareDate + ":" + (config_.activated ? "true" : "false");
}

std::vector<std::string> UnitModel::Get(const std::string& address)
{
    // Status and clock are answered before Knows, so they work on every firmware.
    if (address == "00")
        return {"OK " + StatusText()};
    if (address == "62")
        return {"OK " + ClockText()};
    if (!Knows(address))
        return kError;
    if (address == "660")
        return {"OK SIM:" + config_.simPhone};
    // The unit's own number is the working phone entry 66.
    if (address == "661")
        return {"OK SIM: " + Working("66")};
    const auto it = working_.find(address);
    if (it == working_.end())
        return kError;
    return {"OK " + it->second};
}

std::vector<std::string> UnitModel::Set(const std::string& rest)
{
    // Addresses are two characters, or three for 61x and 72x: "S7201.5" sets "720" to "1.5", and
    // "S0825" sets "08" to "25".
    std::size_t length = 2;
    if (rest.rfind("61", 0) == 0 || rest.rfind("72", 0) == 0)
        length = 3;
    if (rest.size() < length)
        return kError;
    const std::string address = rest.substr(0, length);
    const std::string value = rest.substr(length);
    // The clock is not a map entry, so SetClock parses and applies it.
    if (address == "62")
        return SetClock(value) ? kOk : kError;
    if (!Knows(address) || working_.find(address) == working_.end())
        return kError;
    // A schedule value must be 37 characters: a first character of '0' or '1', then 36 hex digits.
    if (length == 3 && address[1] == '1' && (value.size() != 37 || (value[0] != '0' && value[0] != '1') || !IsHexText(value.substr(1))))
        return kError;
    // Power limit values must pass IsDecimal.
    if (length == 3 && address[1] == '2' && !IsDecimal(value))
        return kError;
    // Only the working value changes; C02SAVE copies it to stored_.
    working_[address] = value;
    return kOk;
}

bool UnitModel::SetClock(const std::string& text)
{
    const std::time_t t = ClockTime(text);
    if (t < 0)
        return false;
    // On 1.1.0 and later the offset applies at once. Earlier it waits for C00RESTART, and a second
    // set before then replaces the first.
    if (config_.firmware >= kFirmwareClockAtOnce)
        config_.clockOffset = static_cast<long>(t - now_());
    else {
        pendingClock_ = text;
        // The offset is the requested time minus PC now, so a clock set one hour ahead gives 3600.
        pendingOffset_ = static_cast<long>(t - now_());
    }
    return true;
}

} // namespace ostrasim
