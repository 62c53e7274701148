// Shared pieces of the platform tests: a connected-style platform form that
// parks every callback in the bridge's maps (as a real SDK form does) and a
// capture of the platform log.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "platform/OppoSDK.h"
#include "support/runtime_test.h"

// MD5 of the text in lower-case hex, by the system's md5sum rather than the code under test.
// Each call writes its own temporary file: ctest runs these tests side by side.
inline std::string SystemMd5(const std::string& text) {
    std::string path = testing::TempDir() + "/md5_XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) return {};
    close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    std::string sum;
    if (FILE* pipe = popen(("md5sum '" + path + "'").c_str(), "r")) {
        char buf[64] = {};
        size_t n = fread(buf, 1, 32, pipe);
        pclose(pipe);
        sum.assign(buf, n);
    }
    std::remove(path.c_str());
    return sum;
}

// Steps frames, with real time passing for the network, until done() or the wall-clock limit.
template <class F>
bool FramesUntil(F done, double limitSeconds) {
    return testsupport::RealFramesUntil(done, limitSeconds);
}

// Registers each callback under its key and answers nothing itself: only the
// receivers, called through engine::PlatformMessages, complete a request.
class ParkingPlatform : public IOppoPlatform {
  public:
    struct Banner {
        std::string id;
        int top, left, width, height;
    };
    int inits = 0, vibrations = 0;
    std::vector<std::string> videoLoads, videoShows, nativeLoads, jumps, hiddenBanners;
    std::vector<Banner> banners;
    std::vector<std::pair<std::string, std::string>> shows, clicks;

    void Init(OppoSDK&) override { ++inits; }
    void LoadVideo(OppoSDK& sdk, const std::string& id, OppoResult cb) override {
        videoLoads.push_back(id);
        sdk._videoCallDic[id] = std::move(cb);
    }
    void ShowVideo(OppoSDK& sdk, const std::string& id, OppoResult cb) override {
        videoShows.push_back(id);
        sdk._videoCallDic[id] = std::move(cb);
    }
    void LoadInterstitial(OppoSDK& sdk, const std::string& id, float, OppoResult cb) override {
        sdk._InterstitialCallDic[id] = std::move(cb);
    }
    void ShowInterstitial(OppoSDK& sdk, const std::string& id, OppoResult cb) override {
        sdk._InterstitialCallDic[id] = std::move(cb);
    }
    void LoadBanner(OppoSDK& sdk, const std::string& id, int top, int left, int width, int height,
                    std::function<void()> OnHide) override {
        banners.push_back({id, top, left, width, height});
        sdk._bannerCallDic[id] = std::move(OnHide);
    }
    void HideBanner(OppoSDK&, const std::string& id) override { hiddenBanners.push_back(id); }
    void LoadNative(OppoSDK& sdk, const std::string& id, NativeResult cb) override {
        nativeLoads.push_back(id);
        sdk._nativeCallDic[id] = std::move(cb);
    }
    void ReportNativeShow(OppoSDK&, const std::string& id, const std::string& adId) override {
        shows.emplace_back(id, adId);
    }
    void ReportNativeClick(OppoSDK&, const std::string& id, const std::string& adId) override {
        clicks.emplace_back(id, adId);
    }
    void JumpToGame(OppoSDK& sdk, const std::string& pkg, OppoResult cb) override {
        jumps.push_back(pkg);
        sdk._jumpgameCallDic[pkg] = std::move(cb);
    }
    void VibrateShort(OppoSDK&) override { ++vibrations; }
};

// Every platform log line while it lives.
class LogCapture {
  public:
    LogCapture() {
        token_ = engine::Debug::AddLogHandler(
            [this](const std::string& line, const std::string&, engine::LogType) {
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back(line);
            });
    }
    ~LogCapture() { engine::Debug::RemoveLogHandler(token_); }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }
    bool Contains(const std::string& needle) {
        for (auto& l : lines())
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }

  private:
    int token_ = 0;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Each test's fresh runtime starts with the immediate form.
class PlatformTest : public testsupport::RuntimeTest {
  protected:
    ParkingPlatform* UseParking() {
        auto p = std::make_unique<ParkingPlatform>();
        ParkingPlatform* raw = p.get();
        OppoSDK::Platform() = std::move(p);
        return raw;
    }
    static bool Send(const std::string& method, const std::string& arg) {
        return engine::PlatformMessages::Send("OppoSDK", method, arg);
    }
};
