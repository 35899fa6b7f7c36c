#include <gtest/gtest.h>

#include "engine/core/log.h"

TEST(Log, CaptureAndFormat) {
    engine::LogCapture cap;
    engine::Log::SetConsole(false);
    engine::Log::Info("a");
    engine::Log::Warning("b");
    engine::Log::Error("c");
    ASSERT_EQ(cap.Lines().size(), 3u);
    EXPECT_TRUE(cap.Contains("b"));
    EXPECT_EQ(engine::Log::Format(engine::LogLevel::Error, "x"), "[E] x");
    EXPECT_EQ(engine::Log::Format(engine::LogLevel::Warning, "x"), "[W] x");
}
