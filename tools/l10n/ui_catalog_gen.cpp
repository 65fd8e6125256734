// Turns the UI text catalogue (src/localisation/ui_catalog.tsv) into the C++ table that the
// localisation library compiles. Checks the file on the way: known sections in build order, key
// syntax, no repeated key, no blank or malformed text, valid UTF-8, known escapes. Any fault stops
// the build with "file:line: reason".
//
// usage: velmo_ui_catalog_gen <catalogue.tsv> <output.cpp>

#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<std::string_view, 13> SectionNames = {
    "Common",      "Network",  "Online",      "Shell",    "Meta",       "Training",  "Support",
    "Information", "HomeText", "SectionText", "PlayText", "SocialText", "Cosmetics",
};

struct Failure {
    int line;
    std::string reason;
};

struct Row {
    std::string section;
    std::vector<std::string> fields;
    std::vector<bool> keep;  // a field of exactly "=" (overrides only)
};

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

std::string Unescape(const std::string& field, int line) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out.push_back(field[i]);
            continue;
        }
        if (i + 1 >= field.size()) throw Failure{line, "backslash at the end of a field"};
        switch (field[++i]) {
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case '\\':
                out.push_back('\\');
                break;
            default:
                throw Failure{line, std::string("unknown escape \\") + field[i]};
        }
    }
    return out;
}

bool ValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        std::uint32_t point = 0;
        if (c < 0x80) {
            if (c < 0x20 && c != '\n' && c != '\t') return false;  // no other control characters
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        const std::uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (point < minimum[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

bool Blank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') return false;
    return true;
}

// Two or three dot-separated segments of a-z, 0-9 and '_' ('-' too in generated keys).
bool ValidKey(std::string_view key, bool allowHyphen) {
    int segments = 1;
    bool segmentEmpty = true;
    for (char c : key) {
        if (c == '.') {
            if (segmentEmpty) return false;
            ++segments;
            segmentEmpty = true;
            continue;
        }
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || (allowHyphen && c == '-');
        if (!ok) return false;
        segmentEmpty = false;
    }
    return !segmentEmpty && segments >= 2 && segments <= 3;
}

std::string Literal(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out.push_back(static_cast<char>(c));
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            out += buffer;
        }
    }
    out += "\"";
    return out;
}

int Run(const char* inputPath, const char* outputPath) {
    std::ifstream input(inputPath, std::ios::binary);
    if (!input) {
        std::cerr << inputPath << ": cannot be read\n";
        return 1;
    }
    std::vector<Row> rows, overrides, replacements;
    std::set<std::string> keys;
    std::string block;  // the current "@section X", "@overrides" or "@replacements"
    std::size_t nextSection = 0;
    std::string line;
    int number = 0;
    try {
        while (std::getline(input, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r')
                throw Failure{number, "carriage return (the file must use LF)"};
            if (line.empty() || line[0] == '#') continue;
            if (line[0] == '@') {
                if (line.rfind("@section ", 0) == 0) {
                    const auto name = line.substr(9);
                    if (nextSection >= SectionNames.size() || SectionNames[nextSection] != name)
                        throw Failure{number,
                                      "expected section " + std::string(nextSection < SectionNames.size()
                                                                            ? SectionNames[nextSection]
                                                                            : "(none)")};
                    ++nextSection;
                    block = name;
                } else if (line == "@overrides" || line == "@replacements") {
                    if (nextSection != SectionNames.size())
                        throw Failure{number, line + " before the last section"};
                    block = line;
                } else {
                    throw Failure{number, "unknown directive " + line};
                }
                continue;
            }
            if (block.empty()) throw Failure{number, "row before the first section"};
            if (!ValidUtf8(line)) throw Failure{number, "invalid UTF-8 or control character"};
            const auto raw = SplitTabs(line);
            Row row;
            row.section = block;
            if (block == "@replacements") {
                if (raw.size() != 4) throw Failure{number, "a replacement needs key, language, from and to"};
                if (raw[1] != "ru" && raw[1] != "en") throw Failure{number, "language must be ru or en"};
                if (!ValidKey(raw[0], true)) throw Failure{number, "malformed key " + raw[0]};
                for (const auto& f : raw) row.fields.push_back(Unescape(f, number));
                if (row.fields[2].empty()) throw Failure{number, "empty replacement phrase"};
                replacements.push_back(row);
                continue;
            }
            if (raw.size() != 3) throw Failure{number, "expected key, Russian and English separated by tabs"};
            const bool generatedKey = block == "@overrides";
            if (!ValidKey(raw[0], generatedKey)) throw Failure{number, "malformed key " + raw[0]};
            if (!keys.insert(raw[0]).second) throw Failure{number, "repeated key " + raw[0]};
            for (std::size_t i = 0; i < 3; ++i) {
                const bool keep = generatedKey && i > 0 && raw[i] == "=";
                row.keep.push_back(keep);
                row.fields.push_back(keep ? std::string() : Unescape(raw[i], number));
                if (!keep && Blank(row.fields.back())) throw Failure{number, "blank text in " + raw[0]};
            }
            (generatedKey ? overrides : rows).push_back(row);
        }
        if (nextSection != SectionNames.size()) throw Failure{number, "missing sections"};
    } catch (const Failure& failure) {
        std::cerr << inputPath << ":" << failure.line << ": " << failure.reason << "\n";
        return 1;
    }

    std::ostringstream out;
    out << "// Generated from ui_catalog.tsv by velmo_ui_catalog_gen. Do not edit.\n"
           "#include \"localisation/ui_catalog_rows.h\"\n\nnamespace velmo {\n\nnamespace {\n\n"
           "constexpr UiCatalogRow rows[] = {\n";
    for (const auto& row : rows)
        out << "    {UiCatalogSection::" << row.section << ", " << Literal(row.fields[0]) << ", "
            << Literal(row.fields[1]) << ", " << Literal(row.fields[2]) << "},\n";
    out << "};\n\nconstexpr UiCatalogOverride overrides[] = {\n";
    for (const auto& row : overrides)
        out << "    {" << Literal(row.fields[0]) << ", " << (row.keep[1] ? "true" : "false") << ", "
            << Literal(row.fields[1]) << ", " << (row.keep[2] ? "true" : "false") << ", "
            << Literal(row.fields[2]) << "},\n";
    if (overrides.empty()) out << "    {\"\", true, \"\", true, \"\"},\n";
    out << "};\n\nconstexpr UiCatalogReplacement replacements[] = {\n";
    for (const auto& row : replacements)
        out << "    {" << Literal(row.fields[0]) << ", " << (row.fields[1] == "en" ? "true" : "false") << ", "
            << Literal(row.fields[2]) << ", " << Literal(row.fields[3]) << "},\n";
    if (replacements.empty()) out << "    {\"\", false, \"\", \"\"},\n";
    out << "};\n\n}  // namespace\n\n"
           "std::span<const UiCatalogRow> WrittenUiCatalogRows() noexcept { return rows; }\n"
           "std::span<const UiCatalogOverride> UiCatalogOverrides() noexcept { return std::span(overrides)"
        << (overrides.empty() ? ".first(0)" : "")
        << "; }\n"
           "std::span<const UiCatalogReplacement> UiCatalogReplacements() noexcept { return "
           "std::span(replacements)"
        << (replacements.empty() ? ".first(0)" : "") << "; }\n\n}  // namespace velmo\n";

    // Write only when the text changed, so that an unchanged table does not rebuild its users.
    const std::string text = out.str();
    {
        std::ifstream previous(outputPath, std::ios::binary);
        if (previous) {
            std::ostringstream old;
            old << previous.rdbuf();
            if (old.str() == text) return 0;
        }
    }
    std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
    output << text;
    if (!output.flush()) {
        std::cerr << outputPath << ": cannot be written\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: velmo_ui_catalog_gen <catalogue.tsv> <output.cpp>\n";
        return 2;
    }
    return Run(argv[1], argv[2]);
}
