// Lines on the automation interface, one command each, against the real
// start scene. Each answer must be one JSON object with "ok". Lines that
// would only make the run long (many frames) or write a file somewhere
// (screenshot) are skipped, and so is quit.
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/Automation.h"
#include "app/StartScene.h"
#include "engine/Scene.h"
#include "support.h"

namespace {
bool Skipped(const std::string& line) {
    auto c = nlohmann::json::parse(line, nullptr, false);
    if (!c.is_object() || !c.contains("cmd") || !c["cmd"].is_string()) return false;
    const std::string cmd = c["cmd"].get<std::string>();
    if (cmd == "screenshot" || cmd == "quit") return true;
    auto over = [&](const char* field, double most) {
        return c.contains(field) && c[field].is_number() && c[field].get<double>() > most;
    };
    return (cmd == "frames" && over("n", 20)) || (cmd == "seconds" && over("s", 0.3));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureRuntime();
    static Automation* automation = [] {
        if (!BuildStartScene()) fuzz::Fail("the start scene cannot be built");
        return new Automation;
    }();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    for (int n = 0; n < 16 && std::getline(in, line); ++n) {
        if (Skipped(line)) continue;
        const std::string answer = automation->HandleLine(line);
        auto a = nlohmann::json::parse(answer, nullptr, false);
        if (!a.is_object() || !a.contains("ok") || !a["ok"].is_boolean())
            fuzz::Fail("an answer that is not an object with 'ok': " + answer);
        if (answer.find('\n') != std::string::npos) fuzz::Fail("an answer of more than one line");
    }
    return 0;
}
