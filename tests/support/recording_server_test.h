// A test with a folder of its own and the loopback test server writing each
// request it answers to a file there, one JSON object a line.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/TestServer.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

namespace testsupport {

class RecordingServerTest : public RuntimeTest {
  protected:
    // Call from SetUp under ASSERT_NO_FATAL_FAILURE: first the folder (a
    // fixture may put files in it for the server), then the server.
    void MakeDir(const std::string& prefix) {
        dir_ = scratch_.emplace(prefix).path().string();
        ASSERT_FALSE(dir_.empty()) << "no scratch folder";
        record_ = dir_ + "/record.jsonl";
    }
    void StartServer(std::vector<std::string> args = {}) {
        args.insert(args.end(), {"--record", record_});
        server_ = std::make_unique<TestServer>(std::move(args));
        ASSERT_TRUE(server_->ok()) << server_->error();
    }
    void TearDown() override { server_.reset(); }

    // The requests the server saw, in order.
    std::vector<nlohmann::json> Recorded() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(record_);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    TestServer& server() { return *server_; }
    std::optional<ScratchDir> scratch_;
    std::string dir_, record_;
    std::unique_ptr<TestServer> server_;
};

}  // namespace testsupport
