#include "data/Logger.h"

#include <bit>
#include <cstdint>

double NotANumber()
{
    return std::bit_cast<double>(UINT64_C(0x7FF8000000000000));
}

bool IsNoValue(double x)
{
    return x != x;
}
