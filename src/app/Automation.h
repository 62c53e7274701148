#pragma once
// The automation interface: one JSON command per line in, exactly one JSON
// answer per line out. Time advances only when a command asks for it.
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

class Automation {
  public:
    using Json = nlohmann::json;
    using Handler = std::function<Json(const Json& command)>;

    Automation();
    // Answers one line (a blank one with an error); never throws.
    std::string HandleLine(const std::string& line);
    bool quitRequested() const { return quit_; }
    // Other modules add commands (the screen adds pointer, tap, click, ...).
    void AddCommand(const std::string& name, Handler handler) { commands_[name] = std::move(handler); }

    static constexpr float kFrameTime = 1.0f / 60.0f;

  private:
    Json Frames(int n);
    Json State() const;
    Json Prefs(const Json& c);
    std::map<std::string, Handler> commands_;
    bool quit_ = false;
};

Automation::Json Error(const std::string& message);
