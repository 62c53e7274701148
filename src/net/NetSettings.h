#pragma once
// Where the online services are. Read from the "Net" object of settings.json
// in the data folder (beside the preference store), then the environment:
//   GameDataHost    STACKGAME_GAMEDATA_URL    game-data service (message channel, rank)
//   ADRuleHost      STACKGAME_ADRULE_URL      ad rule file server
//   PromotionUrl    STACKGAME_PROMOTION_URL   cross-promotion list service (full address)
//   PromotionAppId  STACKGAME_PROMOTION_APPID the game's id on that service
// A service with no address is not contacted: the game plays without it.
#include <optional>
#include <string>
#include <vector>

struct NetSettings {
    std::string GameDataHost;
    std::string ADRuleHost;
    std::string PromotionUrl;
    std::string PromotionAppId;

    // The message channel's base address (the key is appended), or none.
    std::optional<std::string> MessageBaseUrl() const;
    // The rule file's addresses, tried in order; empty without a host.
    std::vector<std::string> ADRuleUrls() const;

    static NetSettings Read(const std::string& settingsFile);
    // settings.json of the data folder; empty for an in-memory store.
    static std::string SettingsPath();
};

// Logs a failure of `source` once per distinct reason and runtime, so a missing
// server is one warning, not one a frame. Returns whether it logged. The first
// call of a runtime is made on the main thread (where transfers complete).
bool LogFailureOnce(const std::string& source, const std::string& reason);
