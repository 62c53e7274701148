// The parts of the bridge and the native banner that talk to the network.
// Until the engine's HTTP client is part of the build they log and give up.
#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "platform/Native_Banner.h"
#include "platform/OppoSDK.h"

#if __has_include("engine/Http.cpp")

std::string OppoSDK::UserInfoUrl(const std::string& timeStamp, const std::string& token,
                                 const std::string& sign) {
    auto esc = &engine::Http::EscapeQueryValue;
    return "https://" + settings().UserInfoHost +
           "/instant-game-open/userInfo?pkgName=" + esc(settings().ApkName) + "&timeStamp=" + esc(timeStamp) +
           "&token=" + esc(token) + "&sign=" + esc(sign) + "&version=1.0.0";
}

engine::Routine OppoSDK::UserInfoRoutine() {
    std::string stamp = TimeStampNow();
    std::string token = m_token;
    std::string url = UserInfoUrl(stamp, token, Sign(SignText(stamp, token)));
    engine::HttpRequestPtr request = engine::Http::Get(url);
    request->headers.emplace_back("Content-Type", "application/json");
    // A silent server must not hold the routine for ever.
    request->timeout = settings().UserInfoTimeout;
    engine::Http::Send(request);
    // Ending early (the bridge destroyed) stops the transfer too.
    struct AbortOnExit {
        engine::HttpRequestPtr& r;
        ~AbortOnExit() {
            if (r && !r->isDone) r->Abort();
        }
    } guard{request};
    while (true) {
        if (request->isDone) {
            bool answered = request->ok();
            std::string body = request->text();
            request.reset();
            if (!answered) {
                Debug::Log("OppoSDK: the user-info request failed");
                co_return;
            }
            // A broken reply that happens to name the key is no answer.
            bool hasUser = body.find("userInfo") != std::string::npos && nlohmann::json::accept(body);
            if (hasUser && OnUserInfoBack) OnUserInfoBack();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

void Native_Banner::AbortDownloads() {
    for (auto& request : __listpool)
        if (request && !request->isDone) request->Abort();
    __listpool.clear();
}

engine::Routine Native_Banner::Download(std::string url) {
    engine::HttpRequestPtr request = engine::Http::GetTexture(url);
    __listpool.push_back(request);
    engine::Http::Send(request);
    while (!request->isDone) co_await engine::NextFrame();
    OnDownloaded(request);
    __listpool.erase(std::remove(__listpool.begin(), __listpool.end(), request), __listpool.end());
}

#else

std::string OppoSDK::UserInfoUrl(const std::string&, const std::string&, const std::string&) {
    return {};
}

engine::Routine OppoSDK::UserInfoRoutine() {
    engine::Debug::LogWarning("OppoSDK: no HTTP client in this build; no user-info request");
    co_return;
}

void Native_Banner::AbortDownloads() {
    __listpool.clear();
}

engine::Routine Native_Banner::Download(std::string) {
    engine::Debug::LogWarning("Native_Banner: no HTTP client in this build");
    OnDownloaded(nullptr);
    co_return;
}

#endif
