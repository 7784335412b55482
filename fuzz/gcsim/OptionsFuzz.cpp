// Command lines: arguments separated by zero bytes.

#include "tools/gcsim/SimOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The list starts with one element that the bytes before the first zero fill, and each zero
    // byte appends another, so "a\0\0b" gives "a", "" and "b".
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(static_cast<char>(data[i]));
    }
    qrn::sim::SimOptions options;
    qrn::sim::parseSimOptions(args, options);
    return 0;
}
