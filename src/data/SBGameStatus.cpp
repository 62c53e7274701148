/*
 * Turns game states into text for display or logs and builds the service addresses from
 * environment settings. GameDataUrl looks its setting up on every call, while ADCfgUrl keeps the
 * list from its first call.
 */
#include "data/SBGameStatus.h"

#include <fmt/format.h>

#include <cstdlib>

const char* ToString(SBGameStatus::GameStatus status) {
    switch (status) {
        case SBGameStatus::GameStatus::None:
            return "None";
        case SBGameStatus::GameStatus::Hall:
            return "Hall";
        case SBGameStatus::GameStatus::Loading:
            return "Loading";
        case SBGameStatus::GameStatus::Play:
            return "Play";
        case SBGameStatus::GameStatus::Guid:
            return "Guid";
        case SBGameStatus::GameStatus::OverLoading:
            return "OverLoading";
        case SBGameStatus::GameStatus::Over:
            return "Over";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "?";
}

namespace {
std::string Setting(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset, so the fallback is used.
    return v && *v ? v : fallback;
}
}  // namespace

std::string GameConst::GameDataUrl() {
    return Setting("STACKGAME_GAMEDATA_URL", "https://gamedata.example.invalid") +
           "/GameStatic.asmx/GameStaticData";
}

const std::vector<std::string>& GameConst::ADCfgUrl() {
    static std::vector<std::string> urls = {
        Setting("STACKGAME_ADRULE_URL", "https://adrule.example.invalid") +
        "/Config/{0}/{1}/ADRuleCfg_{2}.json"};
    static bool formatted = false;
    // Formatting replaces the placeholders in the stored strings, so it must happen only once.
    if (!formatted) {
        formatted = true;
        for (auto& u : urls) u = fmt::format(fmt::runtime(u), GameKind, Platfrom, "Android");
    }
    return urls;
}
