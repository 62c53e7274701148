/*
 * Answers automation commands by looking up the "cmd" of a JSON line in a map of handlers and
 * serialising what the handler returns. The constructor fills the map and then lets the screen
 * module add its own commands to it. Handlers report bad input by returning Error or by throwing,
 * and HandleLine turns both into the same kind of answer. Game time moves through fixed scene
 * steps in Frames, while State and Prefs work without stepping. Quitting merely sets a flag, which
 * the owner has to read through quitRequested after a line is handled.
 */
#include "app/Automation.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "app/AutomationUI.h"
#include "data/UserData.h"
#include "engine/Messages.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "game/FactoryMgr.h"
#include "game/GameLogic.h"
#include "game/GameMain.h"
#include "game/KovPlayBase.h"
#include "game/Party.h"
#include "game/PolyObjectRes.h"

using Json = Automation::Json;

// Kept outside the unnamed namespace because the screen commands build their failures with it too,
// so a client can test "ok" in the same way for both.
Json Error(const std::string& message) {
    return Json{{"ok", false}, {"error", message}};
}

namespace {
// The base of the answers about time: Frames returns it as it is, and State adds its fields to it.
Json Clock() {
    return Json{{"ok", true}, {"frame", engine::Time::frameCount.get()}, {"time", engine::Time::time.get()}};
}

// Throws when the field is missing, which HandleLine catches and answers, so handlers can use the
// result without a presence check. The reference points into the command and must not outlive it.
const Json& Require(const Json& c, const char* field) {
    if (!c.contains(field)) throw std::invalid_argument(std::string("missing field '") + field + "'");
    return c.at(field);
}
}  // namespace

// Several handlers capture this, so a copy of an Automation would carry handlers that still act on
// the original object.
Automation::Automation() {
    commands_["frames"] = [this](const Json& c) {
        // A number written as 60.0 is refused, as JSON keeps it as a float. The range is tested as
        // long long before narrowing to int; an unsigned value too big for long long turns
        // negative there and is refused as well.
        const Json& n = Require(c, "n");
        if (!n.is_number_integer() || n.get<long long>() < 0 || n.get<long long>() > 10'000'000)
            return Error("'n' must be a whole number of frames from 0 to 10000000");
        return Frames(n.get<int>());
    };
    commands_["seconds"] = [this](const Json& c) {
        const Json& s = Require(c, "s");
        if (!s.is_number() || s.get<double>() < 0 || s.get<double>() > 100000)
            return Error("'s' must be a number of seconds from 0 to 100000");
        // Rounds up to whole frames, so 0.02 seconds runs 2 frames. The small subtraction absorbs
        // float error: 0.016666668 divided by kFrameTime is just above 1 and would otherwise cost
        // a second frame. The upper limit of 100000 seconds is about 6 million frames, which fits
        // an int.
        return Frames(static_cast<int>(std::ceil(s.get<double>() / kFrameTime - 1e-6)));
    };
    commands_["state"] = [this](const Json&) { return State(); };
    commands_["prefs"] = [this](const Json& c) { return Prefs(c); };
    commands_["sdk"] = [](const Json& c) {
        const Json& obj = Require(c, "object");
        const Json& method = Require(c, "method");
        if (!obj.is_string() || !method.is_string()) return Error("'object' and 'method' must be strings");
        std::string arg;
        // The key must be known to exist before operator[] is used on a const Json. A missing or
        // null 'arg' is sent as an empty string.
        if (c.contains("arg")) {
            if (c["arg"].is_string())
                arg = c["arg"].get<std::string>();
            else if (!c["arg"].is_null())
                return Error("'arg' must be a string");
        }
        if (!engine::PlatformMessages::Send(obj.get<std::string>(), method.get<std::string>(), arg))
            return Error("no receiver " + obj.get<std::string>() + "." + method.get<std::string>());
        return Json{{"ok", true}};
    };
    commands_["screenshot"] = [](const Json& c) {
        const Json& file = Require(c, "file");
        if (!file.is_string() || file.get<std::string>().empty()) return Error("'file' must be a file name");
        std::string error;
        // Headless runs get an offscreen renderer the first time one is asked for.
        if (!engine::RenderSystem::active()) {
            engine::WindowOptions o;
            o.offscreen = true;
            if (!engine::Window::Open(o, error)) return Error("no renderer: " + error);
        }
        // Draws a fresh frame before saving. The handler does not step the scene, so the picture
        // shows the state the previous command left.
        engine::RenderSystem::RenderFrame();
        if (!engine::RenderSystem::SaveScreenshot(file.get<std::string>(), error)) return Error(error);
        return Json{{"ok", true},
                    {"file", file.get<std::string>()},
                    {"width", engine::RenderSystem::targetWidth()},
                    {"height", engine::RenderSystem::targetHeight()}};
    };
    // The flag also makes Frames stop before its next step, so a "frames" command handled after
    // this one advances nothing.
    commands_["quit"] = [this](const Json&) {
        quit_ = true;
        return Json{{"ok", true}};
    };
    // AddCommand overwrites an entry of the same name, so a screen command named like one above
    // would replace it.
    AddScreenCommands(*this);
}

std::string Automation::HandleLine(const std::string& line) {
    Json answer;
    try {
        // A blank line is answered too: a client waits for one answer per line it sends.
        if (line.find_first_not_of(" \t\r\n\f\v") == std::string::npos)
            return Error("empty line: a command is one JSON object per line")
                .dump(-1, ' ', false, Json::error_handler_t::replace);
        Json c = Json::parse(line);
        if (!c.is_object() || !c.contains("cmd") || !c["cmd"].is_string()) {
            answer = Error("a command is an object with a string field 'cmd'");
        } else {
            auto it = commands_.find(c["cmd"].get<std::string>());
            answer = it == commands_.end() ? Error("unknown command '" + c["cmd"].get<std::string>() + "'")
                                           : it->second(c);
        }
    } catch (const Json::parse_error& e) {
        // parse_error derives from std::exception, so it has to be caught first to get its own
        // prefix. Missing fields from Require and other JSON errors end in the general handler
        // below.
        answer = Error(std::string("malformed JSON: ") + e.what());
    } catch (const std::exception& e) {
        answer = Error(e.what());
    }
    // Indent -1 keeps the answer on one line, with line breaks inside strings escaped. The replace
    // handler matters because this dump is outside the try block: invalid UTF-8 from a name or a
    // stored value would otherwise throw out of the method.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json Automation::Frames(int n) {
    for (int i = 0; i < n && !quit_; ++i) engine::Scene::Current().Step(kFrameTime);
    return Clock();
}

// Builds a snapshot without stepping the game. The arrays are empty when no match logic exists,
// and "party", "replay" and "lastMatch" are present just when there is a GameMain.
Json Automation::State() const {
    Json s = Clock();
    GameMain* gm = GameMain::Ins;
    s["status"] = gm ? ToString(gm->GameStatus) : "None";
    Json competitors = Json::array();
    Json bricks = Json::array();
    if (GameLogic* logic = GameLogic::Current()) {
        // Where a competitor is: its body, which moves between seat and centre.
        for (KovPlayBase* c : logic->Competitors()) {
            engine::Vector3 p = c->bodyRig ? c->bodyRig->position() : c->transform()->position();
            // In a party every person's seat is a player's; a bot is named by its seat.
            const bool human = c->IsPlayer();
            competitors.push_back(
                {{"index", c->Index()},
                 {"isPlayer", human},
                 {"human", human},
                 {"name", human ? Party::Name(c->Index()) : std::to_string(c->Index() + 1) + "号座电脑"},
                 {"waitingReady", c->waitingReady},
                 {"status", ToString(c->status)},
                 {"x", p.x},
                 {"y", p.y}});
        }
        if (logic->FactoryMgr)
            for (auto& ref : logic->FactoryMgr->PolyResFactory.ActiveList) {
                PolyObjectRes* b = ref.get();
                // A reference in the active list can yield null, and such an entry is left out of
                // the answer.
                if (!b) continue;
                engine::Vector3 p = b->transform()->position();
                bricks.push_back({{"host", b->hostSeat},
                                  {"status", ToString(b->polyObjectStatus)},
                                  {"x", p.x},
                                  {"y", p.y}});
            }
    }
    s["competitors"] = competitors;
    if (gm) {
        // A default Json is null, so a client sees null when the party is off, and likewise for
        // "replay" below when nothing is replaying.
        s["party"] =
            gm->party.On() ? Json{{"people", gm->party.people}, {"bots", gm->party.botsFill}} : Json();
        s["replay"] = gm->Tape.Replaying() ? Json{{"frame", gm->Tape.Frame()},
                                                  {"ended", gm->Tape.ReplayEnded()},
                                                  {"same", gm->Tape.ReplaySame()},
                                                  {"speed", gm->Tape.speed}}
                                           : Json();
        s["lastMatch"] = gm->Tape.Last().has_value();
    }
    s["bricks"] = bricks;
    Json record = Json::object();
    if (gm) {
        UserData& ud = UserData::Instance();
        // Both loops rely on the enum values running from 0 without gaps up to Count. A new key
        // placed before Count then appears in the record without a change here.
        for (int i = 0; i < static_cast<int>(GameInfo::Count); ++i)
            record[KeyName(static_cast<GameInfo>(i))] = ud.Get(static_cast<GameInfo>(i));
        for (int i = 0; i < static_cast<int>(GameInfoStr::Count); ++i)
            record[KeyName(static_cast<GameInfoStr>(i))] = ud.GetStr(static_cast<GameInfoStr>(i));
    }
    s["record"] = record;
    return s;
}

// Reads or writes one key of the store. A missing key on "get" is still a successful answer, with
// "exists" false, whereas a store that cannot be read is an error.
Json Automation::Prefs(const Json& c) {
    using engine::PlayerPrefs;
    if (c.contains("get") && c.contains("set")) return Error("prefs takes 'get' or 'set', not both");
    if (c.contains("get")) {
        if (!c["get"].is_string()) return Error("'get' must be a key string");
        std::string key = c["get"].get<std::string>();
        auto store = PlayerPrefs::ReadAll();
        if (!store) return Error("the store cannot be read");
        Json a{{"ok", true}, {"key", key}};
        // The stored type picks the name of the answer field, so a client learns the type together
        // with the value.
        auto type = store->TypeOf(key);
        if (!type)
            a["exists"] = false;
        else if (*type == "int")
            a["int"] = store->GetInt(key);
        else if (*type == "float")
            a["float"] = store->GetFloat(key);
        else
            a["string"] = store->GetString(key);
        return a;
    }
    if (c.contains("set")) {
        if (!c["set"].is_string()) return Error("'set' must be a key string");
        std::string key = c["set"].get<std::string>();
        bool saved = false;
        // The fields are tried in the order int, float, string, and the first with a fitting type
        // wins. An 'int' of 1.5 does not match here and falls through to the others.
        if (c.contains("int") && c["int"].is_number_integer()) {
            const Json& v = c["int"];
            // Unsigned values are compared as unsigned: 18446744073709551615 read as long long
            // would become -1 and pass the range test.
            const bool fits = v.is_number_unsigned()
                                  ? v.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX)
                                  : v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX;
            if (!fits) return Error("'int' must be a whole number from -2147483648 to 2147483647");
            saved = PlayerPrefs::SetInt(key, v.get<int>());
        } else if (c.contains("float") && c["float"].is_number()) {
            const double v = c["float"].get<double>();
            // Checked while still a double, because casting a value beyond the float range, such
            // as 1e39, is undefined.
            if (!std::isfinite(v) || std::fabs(v) > FLT_MAX)
                return Error("'float' must be a finite number within the range of a float");
            saved = PlayerPrefs::SetFloat(key, static_cast<float>(v));
        } else if (c.contains("string") && c["string"].is_string()) {
            saved = PlayerPrefs::SetString(key, c["string"].get<std::string>());
        } else {
            return Error("a set needs one of 'int' (whole number), 'float' (number) or 'string'");
        }
        // Comes before the check of saved, so the running game's user data is reloaded after a
        // failed write too, when the value is held in memory.
        if (GameMain::Ins) UserData::Instance().Reload();
        if (!saved) return Error("could not write '" + key + "' to the store; it is kept in memory for now");
        // Set, but gone at the next start: a driver must not count on it.
        if (const std::string why = PlayerPrefs::Unkept(); !why.empty())
            return Error("'" + key + "' is set for this run only: " + why);
        return Json{{"ok", true}, {"key", key}};
    }
    return Error("prefs needs 'get' or 'set'");
}
