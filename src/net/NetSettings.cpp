#include "net/NetSettings.h"

#include <fmt/format.h>

#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "data/SBGameStatus.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/RuntimeLocal.h"

namespace {
std::string TrimSlash(std::string s) {
    while (!s.empty() && s.back() == '/') s.pop_back();
    return s;
}
// What this runtime has logged: a fresh start logs a missing server again.
struct FailureLog {
    std::mutex mutex;
    std::set<std::string> logged;
};
engine::RuntimeLocal<FailureLog> g_failures;
}  // namespace

std::optional<std::string> NetSettings::MessageBaseUrl() const {
    if (GameDataHost.empty()) return std::nullopt;
    return TrimSlash(GameDataHost) + "/GameStatic.asmx/GameStaticData/";
}

std::vector<std::string> NetSettings::ADRuleUrls() const {
    if (ADRuleHost.empty()) return {};
    return {TrimSlash(ADRuleHost) + fmt::format("/Config/{0}/{1}/ADRuleCfg_{2}.json", GameConst::GameKind,
                                                GameConst::Platfrom, "Android")};
}

std::string NetSettings::SettingsPath() {
    std::string prefs = engine::PlayerPrefs::Path();
    if (prefs.empty()) return {};
    size_t slash = prefs.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : prefs.substr(0, slash)) + "/settings.json";
}

NetSettings NetSettings::Read(const std::string& settingsFile) {
    NetSettings s;
    if (std::optional<std::string> text = engine::files::ReadOptional(settingsFile, "Net settings")) {
        auto j = nlohmann::json::parse(*text, nullptr, false, true);
        auto net = j.is_object() ? j.find("Net") : j.end();
        if (j.is_discarded() || !j.is_object()) {
            engine::Debug::LogWarning("Net settings: " + settingsFile + " is not a JSON object");
        } else if (net != j.end() && net->is_object()) {
            auto take = [&](const char* name, std::string& out) {
                auto v = net->find(name);
                if (v != net->end() && v->is_string()) out = v->get<std::string>();
            };
            take("GameDataHost", s.GameDataHost);
            take("ADRuleHost", s.ADRuleHost);
            take("PromotionUrl", s.PromotionUrl);
            take("PromotionAppId", s.PromotionAppId);
        }
    }
    auto env = [](const char* var, std::string& out) {
        if (const char* v = std::getenv(var)) out = v;
    };
    env("STACKGAME_GAMEDATA_URL", s.GameDataHost);
    env("STACKGAME_ADRULE_URL", s.ADRuleHost);
    env("STACKGAME_PROMOTION_URL", s.PromotionUrl);
    env("STACKGAME_PROMOTION_APPID", s.PromotionAppId);
    return s;
}

bool LogFailureOnce(const std::string& source, const std::string& reason) {
    FailureLog& log = g_failures.Get();
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        // Reasons differ in their numbers ("after 3 ms"); the kind is the text around them.
        std::string kind;
        for (char ch : reason)
            if (!(ch >= '0' && ch <= '9'))
                kind += ch;
            else if (kind.empty() || kind.back() != '#')
                kind += '#';
        if (!log.logged.insert(source + "\n" + kind).second) return false;
    }
    engine::Debug::LogWarning(source + ": " + reason + " (the game goes on; this is not logged again)");
    return true;
}
