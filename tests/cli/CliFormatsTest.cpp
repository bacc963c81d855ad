// brontelix-cli's --format against the table of export formats: every format is offered under
// its word, and the word gives that format back.

#include "CliOptions.h"
#include "ExportFormats.h"

#include <gtest/gtest.h>
#include <string>

TEST(CliFormats, everyFormatsWordParsesBackToIt) {
    const std::string help = CliUsage();
    for (const ExportFormatRow& row : kFormats) {
        const std::string word(row.cliWord);
        const CliParse parse = ParseCliArguments({"--format", word, "/tmp"});
        ASSERT_TRUE(parse.options) << word << ": " << parse.error;
        EXPECT_EQ(parse.options->format, row.format) << word;
        EXPECT_NE(help.find(word), std::string::npos) << word;
    }
    const CliParse unknown = ParseCliArguments({"--format", "nosuchformat", "/tmp"});
    EXPECT_FALSE(unknown.options);
}
