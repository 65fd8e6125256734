// Number and composite format strings with every kind of argument, in both cultures. Only the
// catalogue's own formats reach these readers today; a malformed one must raise UiFormatError and
// nothing else.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "localisation/composite_format.h"
#include "localisation/number_format.h"
#include "localisation/ui_culture.h"
#include "localisation/ui_format_error.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first eight bytes give the number (as all three kinds), the rest is the format.
    if (size < 8) return 0;
    std::uint64_t bits = 0;
    std::memcpy(&bits, data, sizeof bits);
    double floating = 0;
    std::memcpy(&floating, data, sizeof floating);
    const std::string_view format(reinterpret_cast<const char*>(data) + 8, size - 8);
    const FormatNumber numbers[] = {static_cast<std::int64_t>(bits), bits, floating,
                                    static_cast<double>(static_cast<std::int32_t>(bits)) / 100.0};
    for (const UiCulture* culture : {&UiCulture::English(), &UiCulture::Russian()}) {
        for (const auto& number : numbers) {
            try {
                (void)NumberFormat::Format(number, format, *culture);
            } catch (const UiFormatError&) {
            }
        }
        const std::vector<FormatArgument> arguments = {static_cast<std::int64_t>(bits), floating,
                                                       std::string(format.substr(0, 16)), bits};
        try {
            (void)CompositeFormat::Format(format, arguments, *culture);
        } catch (const UiFormatError&) {
        }
        try {
            for (int number : CompositeFormat::PlaceholderNumbers(format)) FUZZ_CHECK(number >= 0);
        } catch (const UiFormatError&) {
        }
    }
    return 0;
}
