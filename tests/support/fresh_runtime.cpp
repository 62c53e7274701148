// Each test runs in a runtime of its own, made before it and destroyed after
// it, so no test sees what an earlier one left in the engine.
#include <gtest/gtest.h>

#include <memory>

#include "support/runtime_test.h"

namespace {

class FreshRuntimePerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        engine::Debug::SetConsoleEnabled(false);
        runtime_ = std::make_unique<engine::Runtime>(testsupport::TestRuntimeOptions());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        runtime_.reset();
        engine::Debug::SetConsoleEnabled(true);
    }
    std::unique_ptr<engine::Runtime> runtime_;
};

const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRuntimePerTest);
    return true;
}();

}  // namespace
