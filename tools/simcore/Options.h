// The command lines of the simulator programs: a table of options, each with its help text and the
// function that applies its value to what the program fills.
#pragma once

#include "simcore/PseudoTerminal.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace simcore {

template <typename Target>
struct Option {
    std::string_view name;
    std::string_view argument;   // empty: a switch without value
    std::string_view help;       // lines separated by '\n'
    bool (*apply)(std::string_view value, Target& target, std::string& error);
};

// error := what "value"; false.
bool Fail(std::string& error, std::string_view what, std::string_view value);
// A whole number in [lo, hi] into target; false with a reason.
bool Number(std::string_view value, long lo, long hi, int& target, std::string& error);

// Applies every argument (VALUE after a blank or an '='); the names of the options given, in
// order, go to given. False with a reason at the first argument that can't be used.
template <typename Target>
bool ParseOptions(const std::vector<Option<Target>>& options, const std::vector<std::string>& arguments,
                  Target& target, std::vector<std::string_view>& given, std::string& error)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        std::optional<std::string_view> value;
        const std::size_t equals = argument.find('=');
        if (argument.starts_with("--") && equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
        }
        const auto found = std::find_if(options.begin(), options.end(),
                                        [argument](const Option<Target>& o) { return o.name == argument; });
        if (found == options.end())
            return Fail(error, "unknown option", argument);
        if (found->argument.empty() && value)
            return Fail(error, "the option takes no value:", argument);
        if (!found->argument.empty() && !value) {
            if (i + 1 == arguments.size())
                return Fail(error, "missing value of", argument);
            value = arguments[++i];
        }
        if (!found->apply(value.value_or(std::string_view()), target, error)) {
            error = std::string(argument) + ": " + error;
            return false;
        }
        given.push_back(found->name);
    }
    return true;
}

// One entry per option: its name and argument, then its help lines indented.
template <typename Target>
std::string OptionsHelp(const std::vector<Option<Target>>& options)
{
    std::string text;
    for (const Option<Target>& option : options) {
        text += "  ";
        text += option.name;
        if (!option.argument.empty()) {
            text += ' ';
            text += option.argument;
        }
        text += '\n';
        for (const std::string& line : SplitAt(option.help, '\n'))
            text += "        " + line + "\n";
    }
    return text;
}

} // namespace simcore
