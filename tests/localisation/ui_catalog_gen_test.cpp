// The build-time generator: it accepts a well-formed catalogue, writes every byte of the texts
// through escapes, and stops with the line of the first fault in a malformed one.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace velmo {
namespace {

// The generator wants these sections in exactly this order: starting with Network is refused with
// "expected section Common", and a further section after Cosmetics with "expected section (none)".
constexpr const char* Sections[] = {"Common",   "Network",    "Online",      "Shell",    "Meta",
                                    "Training", "Support",    "Information", "HomeText", "SectionText",
                                    "PlayText", "SocialText", "Cosmetics"};

// Builds a catalogue with every section present and firstRows placed inside Common, so that a
// refusal comes from those rows and not from a missing section.
std::string AllSections(const std::string& firstRows) {
    std::string text;
    for (const char* section : Sections) {
        text += std::string("@section ") + section + "\n";
        if (std::string(section) == "Common") text += firstRows;
    }
    return text;
}

class CatalogGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time out of each
        // other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("velmo-catalog-gen-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs the generator; answers its exit status and fills `errors` and `output`.
    int Run(const std::string& catalogue) {
        { std::ofstream(folder / "in.tsv", std::ios::binary) << catalogue; }
        // The stream above is a temporary that closes at the end of its statement, so the whole
        // catalogue is on disk before the command starts. The quotes keep a path with spaces in
        // one piece for the shell.
        const auto command = std::string("'") + VELMO_CATALOG_GEN + "' '" + (folder / "in.tsv").string() +
                             "' '" + (folder / "out.cpp").string() + "' 2> '" +
                             (folder / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        errors = Read(folder / "err.txt");
        output = Read(folder / "out.cpp");
        // std::system returns a wait status, not the exit code. A generator that did not exit
        // normally gives -1, which matches neither the 0 nor the 1 that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A file that cannot be opened reads as an empty string, so a run that wrote no output needs
    // no special case.
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    std::string errors;
    std::string output;
};

TEST_F(CatalogGenerator, WritesEveryByteThroughEscapes) {
    ASSERT_EQ(Run("# comment\n\n" + AllSections("common.a\tДа\\n\"?\tYes\\tno\\\\\n") +
                  "@overrides\nlesson.x-y.title\t=\tNew\n@replacements\nrule.z.body\ten\told\tnew\n"),
              0)
        << errors;
    // "Да" is D0 94 D0 B0; the line break, quote, question mark, tab and backslash are escaped.
    EXPECT_NE(output.find(R"("common.a", "\320\224\320\260\012\042\077", "Yes\011no\134")"),
              std::string::npos)
        << output;
    // The = in the Russian column comes out as true with an empty text, whereas the English column
    // comes out as false with its own text.
    EXPECT_NE(output.find(R"({"lesson.x-y.title", true, "", false, "New"})"), std::string::npos) << output;
    // The language en is written as the flag true.
    EXPECT_NE(output.find(R"({"rule.z.body", true, "old", "new"})"), std::string::npos) << output;
}

TEST_F(CatalogGenerator, RefusesMalformedCatalogues) {
    struct Case {
        std::string catalogue;
        const char* reason;
    };
    // Each catalogue has one fault. The cases that append to AllSections("") are complete up to
    // that point, so the reader gets as far as the faulty tail. A hyphen is refused in
    // common.first-route although the override key lesson.x-y.title above may have one. The byte
    // D0 opens a two-byte sequence that the tab cuts short, and C0 can never occur in UTF-8.
    const Case cases[] = {
        {AllSections("common.a\tДа\n"), "expected key, Russian and English"},
        {AllSections("common.a\tДа\tYes\textra\n"), "expected key, Russian and English"},
        {AllSections("common.a\tДа\tYes\ncommon.a\tЕщё\tAgain\n"), "repeated key common.a"},
        {AllSections("Common.a\tДа\tYes\n"), "malformed key"},
        {AllSections("common\tДа\tYes\n"), "malformed key"},
        {AllSections("a.b.c.d\tДа\tYes\n"), "malformed key"},
        {AllSections("common.first-route\tДа\tYes\n"), "malformed key"},
        {AllSections("common.a\t \tYes\n"), "blank text"},
        {AllSections("common.a\tДа\t\\q\n"), "unknown escape"},
        {AllSections("common.a\tДа\tYes\\\n"), "backslash at the end"},
        {AllSections("common.a\tДа\tYes\r\n"), "carriage return"},
        {AllSections("common.a\t\xD0\tYes\n"), "invalid UTF-8"},
        {AllSections("common.a\t\xC0\xAF\tYes\n"), "invalid UTF-8"},
        {AllSections("common.a\tДа\tY\x01s\n"), "invalid UTF-8 or control character"},
        {"common.a\tДа\tYes\n", "row before the first section"},
        {"@section Network\n", "expected section Common"},
        {"@section Common\n", "missing sections"},
        {AllSections("") + "@section Common\n", "expected section (none)"},
        {AllSections("") + "@bogus\n", "unknown directive"},
        {AllSections("") + "@replacements\nrule.z.body\tde\ta\tb\n", "language must be ru or en"},
        {AllSections("") + "@replacements\nrule.z.body\ten\t\tb\n", "empty replacement phrase"},
    };
    for (const auto& c : cases) {
        // The status must be exactly 1: a crash or a failure to start the program does not count
        // as a refusal.
        EXPECT_EQ(Run(c.catalogue), 1) << c.reason;
        EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        EXPECT_NE(errors.find("in.tsv:"), std::string::npos) << errors;
    }
}

}  // namespace
}  // namespace velmo
