/*
 * Adds the commands that act on the screen or read it. "pointer" and "key" just queue input, which
 * waits for a later command to step the scene, while "tap" and "click" queue a press and a release
 * and step after each. "find" and "texts" inspect the scene without advancing it. The handlers
 * hold no state of their own and work on the current scene and the engine's shared input queue.
 * The reading helpers return false with a message, which the handler passes on through Error.
 */
#include "app/AutomationUI.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/Automation.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"

using Json = Automation::Json;
using engine::GameObject;

namespace {

Json Clock() {
    return Json{{"ok", true}, {"frame", engine::Time::frameCount.get()}, {"time", engine::Time::time.get()}};
}

// Writes p just on success and error just on failure, so a caller must not use p after false.
bool ReadPoint(const Json& c, engine::Vector2& p, std::string& error) {
    for (const char* k : {"x", "y"}) {
        if (!c.contains(k)) {
            error = std::string("missing field '") + k + "'";
            return false;
        }
        if (!c[k].is_number() || !std::isfinite(c[k].get<double>())) {
            error = std::string("'") + k + "' must be a number of pixels";
            return false;
        }
    }
    // A touch is on the render target: anything else (and numbers no float holds) is refused
    // here rather than carried into the game as infinity.
    const double x = c["x"].get<double>(), y = c["y"].get<double>();
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // Both edges count as on the screen: with a width of 1080, x may be anything from 0 to 1080
    // inclusive.
    if (!(x >= 0 && x <= w && y >= 0 && y <= h)) {
        error = "the point (" + c["x"].dump() + ", " + c["y"].dump() + ") is off the screen (0 to " +
                std::to_string(w) + ", 0 to " + std::to_string(h) + ")";
        return false;
    }
    p = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

// An empty string is refused like a missing one, so callers can search for or compare the result
// without testing for it.
bool ReadString(const Json& c, const char* field, std::string& out, std::string& error) {
    if (!c.contains(field)) {
        error = std::string("missing field '") + field + "'";
        return false;
    }
    if (!c[field].is_string() || c[field].get<std::string>().empty()) {
        error = std::string("'") + field + "' must be a non-empty string";
        return false;
    }
    out = c[field].get<std::string>();
    return true;
}

// A name without a slash must equal the object's name. With a slash it must be the full path or
// end it at a component border: for "Canvas/Panel/Play", "Panel/Play" matches but "anel/Play" does
// not, because the character before it is not a slash. The strict size test keeps that last index
// in range.
bool NameMatches(GameObject* g, const std::string& nameOrPath) {
    if (nameOrPath.find('/') == std::string::npos) return g->name() == nameOrPath;
    const std::string path = g->transform()->GetPath();
    return path == nameOrPath ||
           (path.size() > nameOrPath.size() &&
            path.compare(path.size() - nameOrPath.size(), nameOrPath.size(), nameOrPath) == 0 &&
            path[path.size() - nameOrPath.size() - 1] == '/');
}

// First object by name (or path ending) in scene order, active ones before inactive ones.
GameObject* FindObject(const std::string& name, bool activeOnly, bool uiOnly) {
    GameObject* active = nullptr;
    GameObject* inactive = nullptr;
    engine::Scene::Current().ForEachObject([&](GameObject* g) {
        // The visit goes on after an active match, so this early return is what keeps the first
        // one. An inactive match does not stop the search, as an active one may still follow.
        if (active || !NameMatches(g, name)) return;
        if (uiOnly && !engine::RectTransform::Of(g)) return;
        if (g->activeInHierarchy())
            active = g;
        else if (!inactive)
            inactive = g;
    });
    // An inactive object is returned just when there was no active one and the caller accepts it.
    return active ? active : (activeOnly ? nullptr : inactive);
}

bool OnCanvas(GameObject* g) {
    engine::Canvas* c = engine::Canvas::Of(g);
    return c && c->isActiveAndEnabled();
}

Json RectJson(const engine::Rect& r) {
    return Json::array({r.x, r.y, r.width, r.height});
}

// The object's own text comes before one among its children, so asking for a button can give the
// label below it.
std::string TextOf(GameObject* g) {
    if (auto* t = g->GetComponent<engine::Text>()) return t->text;
    if (auto* t = g->GetComponentInChildren<engine::Text>()) return t->text;
    return "";
}

// Sends a full press and release at a point. Each event gets its own step, so the game sees them
// in separate frames, and the command advances time by two frames.
Json Tap(engine::Vector2 p) {
    GameObject* hit = nullptr;
    if (auto hits = engine::UIRaycast(p); !hits.empty()) hit = hits.front();
    // The path is taken before the steps, because the tap may change or destroy the object that
    // was hit. It is null when the raycast finds nothing.
    Json hitName = hit ? Json(hit->transform()->GetPath()) : Json();
    engine::Input::QueuePointer(0, engine::TouchPhase::Began, p);
    engine::Scene::Current().Step(Automation::kFrameTime);
    engine::Input::QueuePointer(0, engine::TouchPhase::Ended, p);
    engine::Scene::Current().Step(Automation::kFrameTime);
    Json a = Clock();
    a["x"] = p.x;
    a["y"] = p.y;
    a["hit"] = hitName;
    return a;
}

}  // namespace

void AddScreenCommands(Automation& automation) {
    // The event is queued without a step. A drag is therefore a "down", some frames, one or more
    // "move" commands with frames between them, and an "up" followed by frames.
    automation.AddCommand("pointer", [](const Json& c) {
        std::string phase, error;
        engine::Vector2 p;
        if (!ReadString(c, "phase", phase, error) || !ReadPoint(c, p, error)) return Error(error);
        engine::TouchPhase tp;
        if (phase == "down")
            tp = engine::TouchPhase::Began;
        else if (phase == "move")
            tp = engine::TouchPhase::Moved;
        else if (phase == "up")
            tp = engine::TouchPhase::Ended;
        else
            return Error("'phase' must be \"down\", \"move\" or \"up\"");
        engine::Input::QueuePointer(0, tp, p);
        return Json{{"ok", true}};
    });
    automation.AddCommand("tap", [](const Json& c) {
        std::string error;
        engine::Vector2 p;
        if (!ReadPoint(c, p, error)) return Error(error);
        return Tap(p);
    });
    // Finds an active UI object on an enabled canvas and taps the centre of its rect. The tap goes
    // by position, so an element lying on top may take it; "hit" in the answer tells which object
    // the raycast met first.
    automation.AddCommand("click", [](const Json& c) {
        std::string name, error;
        if (!ReadString(c, "name", name, error)) return Error(error);
        GameObject* g = FindObject(name, true, true);
        if (!g || !OnCanvas(g)) return Error("no active UI object named '" + name + "'");
        engine::Rect r = engine::RectTransformUtility::ScreenRect(engine::RectTransform::Of(g));
        engine::Vector2 centre = r.center();
        const float w = static_cast<float>(engine::Screen::width()),
                    h = static_cast<float>(engine::Screen::height());
        // Stricter than ReadPoint: a centre exactly on the right or bottom limit is refused here.
        if (!(centre.x >= 0 && centre.y >= 0 && centre.x < w && centre.y < h))
            return Error("'" + name + "' is off the screen");
        return Tap(centre);
    });
    automation.AddCommand("key", [](const Json& c) {
        std::string key, phase, error;
        if (!ReadString(c, "key", key, error) || !ReadString(c, "phase", phase, error)) return Error(error);
        if (phase != "down" && phase != "up") return Error("'phase' must be \"down\" or \"up\"");
        // The key name goes to the input queue unchecked, so an ok answer says that it was queued,
        // not that the game knows the key.
        engine::Input::QueueKey(key, phase == "down");
        return Json{{"ok", true}};
    });
    automation.AddCommand("find", [](const Json& c) {
        std::string name, error;
        if (!ReadString(c, "name", name, error)) return Error(error);
        // Unlike "click", this accepts inactive objects and ones outside the UI. Finding nothing
        // is a normal answer with "found" false, which lets a client poll for an object.
        GameObject* g = FindObject(name, false, false);
        if (!g) return Json{{"ok", true}, {"found", false}};
        Json a{{"ok", true},
               {"found", true},
               {"path", g->transform()->GetPath()},
               {"active", g->activeInHierarchy()},
               {"text", TextOf(g)}};
        auto* rt = engine::RectTransform::Of(g);
        // The screen rect is null for an object without a RectTransform or without an enabled
        // canvas. The world position below is given in either case.
        a["rect"] = rt && OnCanvas(g) ? RectJson(engine::RectTransformUtility::ScreenRect(rt)) : Json();
        engine::Vector3 w = g->transform()->position();
        a["world"] = Json::array({w.x, w.y, w.z});
        return a;
    });
    // Lists the texts that can be seen, in reading order, by dropping those that are empty, nearly
    // transparent, off the screen or fully masked.
    automation.AddCommand("texts", [](const Json&) {
        struct Item {
            std::string text, path;
            engine::Rect rect;
        };
        std::vector<Item> items;
        const engine::Rect screen{0, 0, static_cast<float>(engine::Screen::width()),
                                  static_cast<float>(engine::Screen::height())};
        for (const auto& sc : engine::CollectUI()) {
            for (const auto& el : sc.elements) {
                auto* t = dynamic_cast<engine::Text*>(el.graphic);
                // The element's alpha and the colour's alpha are multiplied, so 0.1 with 0.05
                // gives 0.005 and the text is skipped.
                if (!t || t->text.empty() || el.alpha * t->color.a <= 0.01f) continue;
                if (t->lineCount() == 0) continue;  // nothing fits its rect
                engine::Rect r = engine::RectTransformUtility::ScreenRect(t->rectTransform());
                if (!r.Overlaps(screen)) continue;
                // The clip rect has y going up, so it is flipped before the comparison. With a
                // screen height of 1920, a clip from y 100 to 400 starts at 1520 from the top.
                // Canvases outside screen space skip this test.
                if (el.clipped && sc.screenSpace) {
                    // The mask's rect in screen points (y down).
                    engine::Rect clip{el.clip.x, screen.height - el.clip.yMax(), el.clip.width,
                                      el.clip.height};
                    if (!r.Overlaps(clip)) continue;
                }
                items.push_back({t->text, t->gameObject()->transform()->GetPath(), r});
            }
        }
        // Tops at most half a pixel apart count as one row, which is ordered from left to right,
        // so 100.0 and 100.3 share a row. The stable sort leaves ties in the order they were
        // collected.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (std::fabs(a.rect.y - b.rect.y) > 0.5f) return a.rect.y < b.rect.y;
            return a.rect.x < b.rect.x;
        });
        // Both arrays are filled in one loop, so the same index refers to the same text in each.
        Json texts = Json::array(), detail = Json::array();
        for (auto& i : items) {
            texts.push_back(i.text);
            detail.push_back({{"text", i.text}, {"path", i.path}, {"rect", RectJson(i.rect)}});
        }
        return Json{{"ok", true}, {"texts", texts}, {"items", detail}};
    });
}
