/*
 * Checks how program arguments become a power-limits flag and a list of files to open, each with a
 * kind read from its extension. It also checks how relative file names are made absolute while
 * switches pass through unchanged.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// One row: its arguments, the expected flag and the files in their expected order.
struct sCase {
    const char* Name;
    QStringList Arguments;
    bool EditablePowerLimits;
    std::vector<sFileToOpen> Files;
};

TEST(CommandLine, SwitchesAndKindsFromTheFileName)
{
    using enum eFileKind;
    // Switches and extensions match regardless of case. "x.pnq.acd" gives only ACD, from the text
    // after its last dot, while "x.pnqacd" holds both kinds and gives PNQ then ACD for the same
    // path.
    const sCase cases[] = {
        {"nothing", {}, false, {}},
        {"logger switch in any case has no effect", {"--tel-57", "--TEL-57", "--Tel-57"}, false, {}},
        {"power limits switch in mixed case", {"--Ostra-Editable-Power-Limits"}, true, {}},
        {"lower-case pnq opened under the path as given", {"/data/Site A/Run.pnq"}, false, {{"/data/Site A/Run.pnq", PNQ}}},
        {"only the text after the last dot counts", {"/d/x.pnq.acd"}, false, {{"/d/x.pnq.acd", ACD}}},
        {"an extension holding two kinds opens twice", {"/d/x.pnqacd"}, false, {{"/d/x.pnqacd", PNQ}, {"/d/x.pnqacd", ACD}}},
        {"settings document", {"/d/Unit.WtKf"}, false, {{"/d/Unit.WtKf", WTKF}}},
        {"no dot: ignored", {"/d/readme"}, false, {}},
        {"a dot in a folder name does not give a kind", {"/d/old.pnq/readme", "/d.acd/notes"}, false, {}},
        {"an unknown extension is ignored", {"/d/x.txt"}, false, {}},
        {"files in argument order around a switch",
         {"/d/a.acd", "--OSTRA-EDITABLE-POWER-LIMITS", "/d/b.PNQ"},
         true,
         {{"/d/a.acd", ACD}, {"/d/b.PNQ", PNQ}}},
    };
    for (const sCase& c : cases) {
        const sCommandLine line = ParseCommandLine(c.Arguments);
        EXPECT_EQ(line.EditablePowerLimits, c.EditablePowerLimits) << c.Name;
        EXPECT_EQ(line.Files, c.Files) << c.Name;
    }
}

TEST(CommandLine, RelativeFileNamesBecomeAbsoluteSwitchesStay)
{
    // Relative names are joined to the folder with a slash and not cleaned, so "../up/x.acd" keeps
    // its "..".
    const QStringList absolute = AbsoluteArguments(
        {"Run.PNQ", "../up/x.acd", "/abs/y.wtkf", "--tel-57", "--OSTRA-editable-POWER-LIMITS"}, "/home/eng/site");
    EXPECT_EQ(absolute, (QStringList{"/home/eng/site/Run.PNQ", "/home/eng/site/../up/x.acd", "/abs/y.wtkf",
                                     "--tel-57", "--OSTRA-editable-POWER-LIMITS"}));
}

} // namespace
