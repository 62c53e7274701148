// A loopback game-data server that speaks the channel's substitution tables,
// and a fixture that polls a channel against it frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/Http.h"
#include "engine/Scene.h"
#include "net/NetMgr.h"
#include "support/TestServer.h"
#include "support/runtime_test.h"

namespace nettest {

using KwGame::Base::Bytes;
using KwGame::Base::NetMgr;

inline std::string Hex(const std::array<uint8_t, 256>& t) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t b : t) {
        s += d[b >> 4];
        s += d[b & 15];
    }
    return s;
}

// The base address of the server's message channel, with an optional mode part.
inline std::string ChannelBase(const testsupport::TestServer& s, const std::string& mode = "") {
    return s.url("/GameStatic.asmx/GameStaticData/" + (mode.empty() ? "" : mode + "/"));
}

class NetTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        dir_ = testsupport::MakeTempDir("nettest");
        ASSERT_FALSE(dir_.empty());
        std::ofstream(dir_ + "/map.hex") << Hex(NetMgr::g_SendByteMap);
        record_ = dir_ + "/record.jsonl";
        server_ = std::make_unique<testsupport::TestServer>(
            std::vector<std::string>{"--net-map", dir_ + "/map.hex", "--record", record_});
        ASSERT_TRUE(server_->ok()) << server_->error();
    }
    void TearDown() override {
        server_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Frames (real time passing for the network) with the channel polled after each, until done().
    template <class F>
    static bool PollUntil(NetMgr& net, F done, double limitSeconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine::Scene::Current().Step(testsupport::kFrame);
            net.OnUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Frames with real time passing, and nothing polled by hand.
    template <class F>
    static bool FramesUntilReal(F done, double limitSeconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            engine::Scene::Current().Step(testsupport::kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Frames for a while of real time, polling the channel.
    static void PollFor(NetMgr& net, double seconds) {
        PollUntil(
            net, [] { return false; }, seconds);
    }

    // The requests the server saw, one JSON object each.
    std::vector<nlohmann::json> Recorded() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(record_);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    testsupport::TestServer& server() { return *server_; }
    std::string dir_, record_;
    std::unique_ptr<testsupport::TestServer> server_;
};

}  // namespace nettest
