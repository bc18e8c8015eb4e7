// Test entry of the programs that need no Qt application object.
#include <gtest/gtest.h>

#include "platform/Strings.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetStrictStrings(true);
    return RUN_ALL_TESTS();
}
