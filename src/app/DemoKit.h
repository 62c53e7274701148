#pragma once
// Building blocks the debug-tool canvases share: a portrait canvas with a
// gradient, boxes by anchor, texts, panels with a shadow and pill buttons in
// the house style.
#include <functional>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/UI.h"

namespace demokit {

inline engine::Color Hex(const char* hex) {
    engine::Color c;
    engine::Color::FromHex(hex, c);
    return c;
}

inline const engine::Color kInk = Hex("#4A3B6B");
inline const engine::Color kMuted = Hex("#8A7FA3");
inline const engine::Color kGood = Hex("#2E9E52");
inline const engine::Color kBad = Hex("#FF3B4E");
inline const engine::Color kBusy = Hex("#3FA9F5");
inline const engine::Color kWait = Hex("#E89B00");

engine::GameObject* Box(const char* name, engine::Transform* parent, engine::Vector2 anchorMin,
                        engine::Vector2 anchorMax, engine::Vector2 pivot, engine::Vector2 pos,
                        engine::Vector2 size);
// A box stretched over its parent, `inset` in from every side.
engine::GameObject* Fill(const char* name, engine::Transform* parent, float inset = 0);
// A picture that takes no touches (sliced for panels, simple for icons).
engine::Image* AddImage(engine::GameObject* g, std::shared_ptr<engine::Sprite> sprite, engine::Color c,
                        bool sliced = true);
engine::Text* AddText(engine::GameObject* g, const std::string& s, int size, engine::Color c,
                      engine::TextAnchor align);
// A canvas of the reference size over a vertical gradient, with a title
// outlined in `outline`; its transform.
engine::Transform* MakeCanvas(const char* title, engine::Color top, engine::Color bottom,
                              engine::Color outline = {0.4f, 0.3f, 0.7f, 1});
// A white rounded panel with its soft shadow, hung from the top of the canvas.
engine::GameObject* Panel(const char* name, engine::Transform* parent, float top, engine::Vector2 size);
// A pill button in the primary (orange) or secondary (white) style.
engine::Button* PillButton(const char* name, engine::Transform* parent, engine::Vector2 anchor,
                           engine::Vector2 pos, engine::Vector2 size, const std::string& label, bool primary,
                           int fontSize = 44);

}  // namespace demokit
