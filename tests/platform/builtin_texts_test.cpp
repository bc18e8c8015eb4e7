#include "platform/Cp1252.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>

namespace {

// Texts whose stored form depends on the escapes, on blanks at either end or on
// characters outside ASCII: a slip in the table shows up here as a wrong message.
TEST(BuiltinTexts, DecodeToTheExactMessages)
{
    const struct {
        int id;
        const char* text;
    } cases[] = {
        {10013, "An error occured while parsing measurement data:\r\n"},
        {10015, "An error occured while reading the ACD-File\r\n\r\n%s\r\n\r\nThe file is not in a supported ACD-File format"},
        {10087, "An unknown error occured while reading the PNQ-File\r\n\r\n%s\r\n\r\nThe subsystem failed to read from the file"},
        {10016, "An error occured while retrieving probe information\r\n\r\nUnknown probe number: "},
        {10042, "d^\u00b5m"},
        {10061, ", in probe definition file: "},
        {10073, " Ostra Configuration "},
        {10107, "Rs^Ohm*m\u00b2"},
        {10182, "yyyy'/'mm'/'dd"},
        {10207, "No schedule has been activated.\r\n\rOstra will ONLY wakeup on a power up\r\n\r\n"},
        {10211, "The \" character is not allowed in this field"},
        {10220, "Another datalogger has been connected!\r\n\r\nPush the Refresh button to read the settings of the connected S/N %0:s.\r\n\r\nOr reconnect the previous connected S/N %2:s"},
    };
    const StringTable& table = BuiltinStrings();
    for (const auto& c : cases)
        EXPECT_EQ(table.Text(c.id), QString::fromUtf8(c.text)) << c.id;
}

// The resource library stores its texts in Windows-1252; every program text
// must survive that code page unchanged.
TEST(BuiltinTexts, AllFitTheAnsiCodePage)
{
    const StringTable& table = BuiltinStrings();
    for (const auto& [id, text] : table.Entries()) {
        EXPECT_FALSE(text.isEmpty()) << id;
        EXPECT_EQ(FromCp1252(ToCp1252(text)), text) << id;
    }
    EXPECT_EQ(LoadStrA(10062), std::string("Jac^A/m\xB2"));
}

} // namespace
