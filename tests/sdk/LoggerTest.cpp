/*
 * Checks the text and level of lines written through Logger and its macros: a tag with a class
 * name taken from the source path, then the operation and the message. A LogCapture sees lines
 * only while it lives, so it is created before the call under test. The last test counts how often
 * a message is built as sinks with different levels come and go.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "sdk/Logger.h"

using Brevalt::SDK::Logger;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// The arguments of one LogInfo call and, in `line`, the complete text expected from it.
struct LineCase {
    const char* message;
    const char* caller;
    const char* filePath;
    const char* line;
};

}  // namespace

TEST(LoggerTest, WritesTheTaggedLineAtEachLevel) {
    LogCapture log;
    Logger::LogInfo("Initializing Adverra SDK...", "Initialize",
                    "/src/sdk/mediation/BrevaltSDKMediationManager.cpp");
    Logger::LogWarning("w", "Op", "/a/Foo.cpp");
    Logger::LogError("e", "Op", "/a/Foo.cpp");
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text,
              "[BrevaltSDK:BrevaltSDKMediationManager] Initialize: Initializing Adverra SDK...");
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[2].level, LogLevel::Error);
}

TEST(LoggerTest, ClassNameComesFromTheFileName) {
    // The name runs from the last slash of either kind to the first dot after it, so
    // "/a/b/Foo.Bar.src" gives "Foo". An empty path gives UnknownClass, but a path ending in a
    // slash gives an empty name.
    const LineCase cases[] = {
        {"x", "Foo", "", "[BrevaltSDK:UnknownClass] Foo: x"},
        {"x", "Op", "C:\\a\\b\\Foo.src", "[BrevaltSDK:Foo] Op: x"},
        {"x", "Op", "/a/b/Foo.src", "[BrevaltSDK:Foo] Op: x"},
        {"x", "Op", "/a/b/Foo.Bar.src", "[BrevaltSDK:Foo] Op: x"},
        {"x", "Op", "/a/Foo", "[BrevaltSDK:Foo] Op: x"},
        {"x", "Op", "/a/b/", "[BrevaltSDK:] Op: x"},
        {"m", "", "/a/Foo.src", "[BrevaltSDK:Foo] : m"},
        {"", "Op", "/a/Foo.src", "[BrevaltSDK:Foo] Op: "},
        {"x", "Op", "Foo.cpp", "[BrevaltSDK:Foo] Op: x"},
    };
    for (const auto& c : cases) {
        // A new capture per case, so exactly one line is in it.
        LogCapture log;
        Logger::LogInfo(c.message, c.caller, c.filePath);
        ASSERT_EQ(log.Texts().size(), 1u);
        EXPECT_EQ(log.Texts()[0], c.line) << c.filePath;
    }
}

namespace {
struct CallSite {
    // The operation is the bare function name, without the enclosing struct.
    static void Report() { BREVALT_LOG_INFO("from a call site"); }
};
}  // namespace

TEST(LoggerTest, CallSitesSupplyTheirOperationAndFile) {
    LogCapture log;
    CallSite::Report();
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"[BrevaltSDK:LoggerTest] Report: from a call site"});
}

// A run that listens only for errors pays nothing for lines below them: the message is not
// even built. Once a sink wants every level again, every line is written.
TEST(LoggerTest, LinesNoSinkWantsAreNotBuilt) {
    int built = 0;
    // Counts its own evaluations, which shows whether a macro touched its argument.
    auto message = [&] {
        ++built;
        return std::string("m");
    };
    std::vector<LogLevel> seen;
    {
        auto errorsOnly = engine::Log::AddSink(
            [&](LogLevel level, const std::string&) { seen.push_back(level); }, LogLevel::Error);
        EXPECT_FALSE(Logger::WantsInfo());
        EXPECT_FALSE(Logger::WantsWarning());
        EXPECT_TRUE(Logger::WantsError());
        BREVALT_LOG_INFO(message());
        BREVALT_LOG_WARNING(message());
        BREVALT_LOG_ERROR(message());
        // A plain call cannot avoid building its argument, but the line is still dropped before
        // the sink.
        Logger::LogInfo("direct");
        EXPECT_EQ(built, 1);
        EXPECT_EQ(seen, std::vector<LogLevel>{LogLevel::Error});

        // A second sink that wants all levels is enough to have information lines built again,
        // though the first still wants errors only.
        LogCapture everything;
        BREVALT_LOG_INFO(message());
        EXPECT_EQ(built, 2);
        EXPECT_EQ(everything.Texts().size(), 1u);
    }
    // With no sink left lines go to stderr, so every level is wanted.
    EXPECT_TRUE(engine::Log::Wants(LogLevel::Info));
}
