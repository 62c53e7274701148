// A loopback game-data server that speaks the channel's substitution tables,
// and a fixture that polls a channel against it frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "engine/Http.h"
#include "engine/Scene.h"
#include "net/NetMgr.h"
#include "support/recording_server_test.h"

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

class NetTest : public testsupport::RecordingServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(MakeDir("nettest"));
        std::ofstream(dir_ + "/map.hex") << Hex(NetMgr::g_SendByteMap);
        ASSERT_NO_FATAL_FAILURE(StartServer({"--net-map", dir_ + "/map.hex"}));
    }

    // Frames (real time passing for the network) with the channel polled after each, until done().
    template <class F>
    static bool PollUntil(NetMgr& net, F done, double limitSeconds) {
        return testsupport::RealFramesUntil(done, limitSeconds, [&] { net.OnUpdate(); });
    }
    // Frames with real time passing, and nothing polled by hand.
    template <class F>
    static bool FramesUntilReal(F done, double limitSeconds) {
        return testsupport::RealFramesUntil(done, limitSeconds);
    }
    // Frames for a while of real time, polling the channel.
    static void PollFor(NetMgr& net, double seconds) {
        PollUntil(
            net, [] { return false; }, seconds);
    }
};

}  // namespace nettest
