// The automation interface's screen commands: pointer, tap, click, key, find
// and texts, on a small canvas; and the answers to bad lines.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/Automation.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"
#include "support/runtime_test.h"

using namespace engine;
using Json = nlohmann::json;

namespace {

// Sends JSON lines to Automation::HandleLine and checks both the parsed answers and what they do
// to a live scene. SetUp builds a small canvas with one object for each case: a working button, an
// inactive one, a transparent text, one outside the screen and a title. Pointer and key commands
// just queue input, which a later "frames" command applies, while tap and click run their own
// frames before they answer. The start button's listener feeds startClicks, so a test can tell a
// real click from an answer that merely says ok.
class AutomationScreen : public testsupport::RuntimeTest {
  protected:
    void SetUp() override {
        // The pixel figures in the tests rest on this size: 540 / 1080 gives 0.5 pixels per canvas
        // unit.
        Screen::SetResolution(540, 960);
        RegisterUIComponents();
        int face = 0;
        std::string path = Font::SystemCjkPath(face), error;
        // Without a system CJK face the default font is left as it was.
        if (!path.empty()) Font::SetDefault(Font::FromFile(path, face, error));

        GameObject* c = GameObject::Create("Canvas");
        canvas = c->AddComponent<Canvas>();
        c->AddComponent<CanvasScaler>();  // 1080 x 1920 units at half scale
        // A start button 600 x 200 units, 300 units above the bottom centre.
        start = AddButton("StartButton", {0, 300}, {600, 200}, "开始游戏");
        start->onClick.Add(this, [this] { ++startClicks; });
        hidden = AddButton("HiddenButton", {0, 700}, {200, 100}, "隐藏");
        // It sits at y 960 - 700/2 = 610, well on the screen, so being inactive is the one thing
        // that keeps it out of clicks and texts.
        hidden->gameObject()->SetActive(false);
        // Stretched across the top of the canvas: its centre is 100 units, or 50 pixels, below the
        // upper edge, which makes it the first text from the top.
        GameObject* title = Rect("Title", {0, 1}, {1, 1}, {0, -100}, {0, 120});
        auto* t = title->AddComponent<Text>();
        t->text = "叠叠乐";
        t->alignment = TextAnchor::MiddleCenter;
        GameObject* faded = Rect("Faded", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 100});
        auto* ft = faded->AddComponent<Text>();
        ft->text = "看不见";
        // It stands in the middle of the screen and is active, so just its alpha can keep it out
        // of the texts.
        ft->color = Color::clear();
        // 3000 units right of the centre is 270 + 1500 = 1770 pixels, far past the 540 pixel
        // width.
        GameObject* off = Rect("OffScreen", {0.5f, 0.5f}, {0.5f, 0.5f}, {3000, 0}, {400, 100});
        off->AddComponent<Text>()->text = "屏幕外";
        Scene::Current().Step(Automation::kFrameTime);
    }
    // Without a parent the object goes under the canvas, so canvas must be set before the first
    // call. The size is added to the span between the anchors: with equal anchors it is the whole
    // size, and with anchors {0, 0} and {1, 1} a zero size fills the parent.
    GameObject* Rect(const char* name, Vector2 amin, Vector2 amax, Vector2 pos, Vector2 size,
                     Transform* parent = nullptr) {
        GameObject* g = GameObject::Create(name, parent ? parent : canvas->transform());
        RectTransform* rt = RectTransform::Ensure(g);
        rt->set_anchorMin(amin);
        rt->set_anchorMax(amax);
        rt->set_sizeDelta(size);
        rt->set_anchoredPosition(pos);
        return g;
    }
    // The position counts from the bottom centre of the canvas. The label fills the button but
    // takes no raycasts, so a press on it reports the button's path and not that of its Text
    // child.
    Button* AddButton(const char* name, Vector2 pos, Vector2 size, const char* label) {
        GameObject* g = Rect(name, {0.5f, 0}, {0.5f, 0}, pos, size);
        g->AddComponent<Image>();
        auto* b = g->AddComponent<Button>();
        GameObject* l = Rect("Text", {0, 0}, {1, 1}, {}, {}, g->transform());
        auto* t = l->AddComponent<Text>();
        t->text = label;
        t->raycastTarget = false;
        return b;
    }
    // Json::parse throws on text that is not JSON, so a test also fails when an answer, even one
    // to a malformed line, is not valid JSON itself.
    Json Ask(const std::string& line) { return Json::parse(automation.HandleLine(line)); }

    Automation automation;
    Canvas* canvas = nullptr;
    Button* start = nullptr;
    Button* hidden = nullptr;
    int startClicks = 0;
};

TEST_F(AutomationScreen, TapPressesAndReleasesAtAScreenPoint) {
    // The button's centre: x 270, y 960 - 300/2 = 810 (screen pixels, y down).
    int frame = Time::frameCount;
    Json a = Ask(R"({"cmd":"tap","x":270,"y":810})");
    EXPECT_EQ(a["ok"], true);
    EXPECT_EQ(startClicks, 1);
    EXPECT_EQ(a["frame"].get<int>(), frame + 2) << "down, one frame, up";
    EXPECT_EQ(a["hit"], "Canvas/StartButton");
    // The start button covers x 120 to 420 and y 760 to 860, and the title ends at y 80, so
    // nothing lies under this point. The tap still runs; its hit is null.
    a = Ask(R"({"cmd":"tap","x":20,"y":400})");
    EXPECT_TRUE(a["hit"].is_null());
    EXPECT_EQ(startClicks, 1);
}

TEST_F(AutomationScreen, PointerEventsAreSeenOnTheNextFrame) {
    EXPECT_EQ(Ask(R"({"cmd":"pointer","phase":"down","x":270,"y":810})")["ok"], true);
    EXPECT_FALSE(Input::GetMouseButton(0)) << "queued, not applied yet";
    Ask(R"({"cmd":"frames","n":1})");
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(start->isPointerDown());
    // The move and the release wait in the queue together and one frame takes both. The point is
    // still inside the button, 5 pixels right and 2 down, so it counts as a click.
    Ask(R"({"cmd":"pointer","phase":"move","x":275,"y":812})");
    Ask(R"({"cmd":"pointer","phase":"up","x":275,"y":812})");
    EXPECT_EQ(startClicks, 0);
    Ask(R"({"cmd":"frames","n":1})");
    EXPECT_EQ(startClicks, 1);
    // Moving off before the release: no click.
    Ask(R"({"cmd":"pointer","phase":"down","x":270,"y":810})");
    // y 300 is far above the button's upper edge at 760, so the release happens off the button
    // that was pressed.
    Ask(R"({"cmd":"pointer","phase":"move","x":270,"y":300})");
    Ask(R"({"cmd":"pointer","phase":"up","x":270,"y":300})");
    Ask(R"({"cmd":"frames","n":1})");
    EXPECT_EQ(startClicks, 1);
}

// A move no float can hold (or off the screen) in the middle of a drag is refused and the drag
// goes on where it was.
TEST_F(AutomationScreen, PointsOffTheScreenOrBeyondAFloatAreRefusedMidDrag) {
    Ask(R"({"cmd":"pointer","phase":"down","x":270,"y":810})");
    Ask(R"({"cmd":"frames","n":1})");
    // 1e300 and -1e39 are beyond a float's range, 3e38 still fits in one but is far off the
    // screen, and -1 is just past the left edge. They share one error text.
    for (const char* line : {R"({"cmd":"pointer","phase":"move","x":1e300,"y":835})",
                             R"({"cmd":"pointer","phase":"move","x":-1e39,"y":835})",
                             R"({"cmd":"pointer","phase":"move","x":270,"y":3e38})",
                             R"({"cmd":"pointer","phase":"move","x":-1,"y":835})"}) {
        Json a = Ask(line);
        EXPECT_EQ(a["ok"], false) << line;
        EXPECT_NE(a["error"].get<std::string>().find("off the screen"), std::string::npos) << a.dump();
    }
    Ask(R"({"cmd":"frames","n":1})");
    EXPECT_TRUE(std::isfinite(Input::mousePosition().x)) << "nothing reached the input";
    // Still the x of the press: the refused moves left nothing in the queue for the frame above to
    // apply.
    EXPECT_FLOAT_EQ(Input::mousePosition().x, 270);
    // The limits are inclusive, so x 540 and y 960 are accepted on a 540 x 960 screen.
    EXPECT_EQ(Ask(R"({"cmd":"pointer","phase":"up","x":540,"y":960})")["ok"], true) << "the edges are on it";
}

TEST_F(AutomationScreen, ClickTapsTheCentreOfANamedObject) {
    Json a = Ask(R"({"cmd":"click","name":"StartButton"})");
    EXPECT_EQ(a["ok"], true);
    EXPECT_EQ(startClicks, 1);
    // The answer gives the point that was tapped, in screen pixels, which is the centre of the
    // object's rectangle.
    EXPECT_FLOAT_EQ(a["x"].get<float>(), 270);
    EXPECT_FLOAT_EQ(a["y"].get<float>(), 810);
    // By path too.
    EXPECT_EQ(Ask(R"({"cmd":"click","name":"Canvas/StartButton"})")["ok"], true);
    EXPECT_EQ(startClicks, 2);
    // Inactive, missing, not UI, off screen: errors, and nothing pressed.
    for (const char* line : {R"({"cmd":"click","name":"HiddenButton"})", R"({"cmd":"click","name":"Nobody"})",
                             R"({"cmd":"click","name":"OffScreen"})"}) {
        Json e = Ask(line);
        EXPECT_EQ(e["ok"], false) << line;
        EXPECT_TRUE(e["error"].is_string());
    }
    // Created outside the canvas and without a RectTransform, so it has no place on the screen to
    // tap.
    GameObject::Create("NotUI");
    EXPECT_EQ(Ask(R"({"cmd":"click","name":"NotUI"})")["ok"], false);
    EXPECT_EQ(startClicks, 2);
}

TEST_F(AutomationScreen, KeysGoThroughInput) {
    // Sent as "Space" and read back as "space": the case of the letters in the name makes no
    // difference here.
    EXPECT_EQ(Ask(R"({"cmd":"key","key":"Space","phase":"down"})")["ok"], true);
    Ask(R"({"cmd":"frames","n":1})");
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKey("space"));
    Ask(R"({"cmd":"key","key":"space","phase":"up"})");
    Ask(R"({"cmd":"frames","n":1})");
    // On the frame that applies the release, GetKeyUp is already true while GetKey is false.
    EXPECT_TRUE(Input::GetKeyUp("space"));
    EXPECT_FALSE(Input::GetKey("space"));
}

TEST_F(AutomationScreen, FindDescribesAnObject) {
    Json a = Ask(R"({"cmd":"find","name":"StartButton"})");
    EXPECT_EQ(a["ok"], true);
    EXPECT_EQ(a["found"], true);
    EXPECT_EQ(a["path"], "Canvas/StartButton");
    EXPECT_EQ(a["active"], true);
    EXPECT_EQ(a["text"], "开始游戏") << "the label below the button";
    ASSERT_TRUE(a["rect"].is_array());
    // The rect is left, top, width and height in pixels. 600 x 200 units become 300 x 100, so the
    // corner lies at 270 - 150 = 120 and 810 - 50 = 760.
    EXPECT_FLOAT_EQ(a["rect"][0].get<float>(), 270 - 150);
    EXPECT_FLOAT_EQ(a["rect"][1].get<float>(), 810 - 50);
    EXPECT_FLOAT_EQ(a["rect"][2].get<float>(), 300);
    EXPECT_FLOAT_EQ(a["rect"][3].get<float>(), 100);
    ASSERT_EQ(a["world"].size(), 3u);
    // Inactive objects are found and say so.
    Json h = Ask(R"({"cmd":"find","name":"HiddenButton"})");
    EXPECT_EQ(h["found"], true);
    EXPECT_EQ(h["active"], false);
    // A name that matches nothing is a normal answer for find, with ok true and found false,
    // whereas click treats it as an error.
    Json n = Ask(R"({"cmd":"find","name":"Nobody"})");
    EXPECT_EQ(n["ok"], true);
    EXPECT_EQ(n["found"], false);
    // A scene object outside any canvas has no screen rect.
    GameObject::Create("Cube")->transform()->set_position({1, 2, 3});
    Json cube = Ask(R"({"cmd":"find","name":"Cube"})");
    EXPECT_TRUE(cube["rect"].is_null());
    EXPECT_FLOAT_EQ(cube["world"][2].get<float>(), 3);
}

TEST_F(AutomationScreen, TextsListsVisibleTextsTopToBottom) {
    Json a = Ask(R"({"cmd":"texts"})");
    ASSERT_EQ(a["ok"], true);
    EXPECT_EQ(a["texts"], (Json::array({"叠叠乐", "开始游戏"})))
        << "hidden, transparent and off-screen texts are left out";
    ASSERT_EQ(a["items"].size(), 2u);
    EXPECT_EQ(a["items"][1]["path"], "Canvas/StartButton/Text");
    // Its centre at y 610 puts it between the title at 50 and the start button at 810. No frame is
    // run before asking again, so the list must follow the active flag directly.
    hidden->gameObject()->SetActive(true);
    a = Ask(R"({"cmd":"texts"})");
    EXPECT_EQ(a["texts"], (Json::array({"叠叠乐", "隐藏", "开始游戏"})));
}

TEST_F(AutomationScreen, BadLinesAnswerErrorsAndChangeNothing) {
    // Unknown or missing phases, wrong types, absent or empty names, and numbers out of range.
    // 1e999 is too big even for a double, 541 and -0.5 are just past the edges, and the last line
    // lacks a comma, so it is not JSON.
    for (const char* line : {
             R"({"cmd":"pointer","phase":"sideways","x":1,"y":2})",
             R"({"cmd":"pointer","phase":"down","x":"1","y":2})",
             R"({"cmd":"pointer","phase":"down","y":2})",
             R"({"cmd":"pointer","x":1,"y":2})",
             R"({"cmd":"tap","x":1})",
             R"({"cmd":"tap","x":null,"y":3})",
             R"({"cmd":"click"})",
             R"({"cmd":"click","name":""})",
             R"({"cmd":"click","name":7})",
             R"({"cmd":"key","key":"a"})",
             R"({"cmd":"key","key":"a","phase":"held"})",
             R"({"cmd":"key","key":"","phase":"down"})",
             R"({"cmd":"find"})",
             R"({"cmd":"find","name":["a"]})",
             R"({"cmd":"tap","x":1e999,"y":2})",
             R"({"cmd":"tap","x":1e300,"y":2})",
             R"({"cmd":"pointer","phase":"down","x":-1e39,"y":835})",
             R"({"cmd":"pointer","phase":"down","x":541,"y":835})",
             R"({"cmd":"pointer","phase":"down","x":270,"y":-0.5})",
             R"({"cmd":"tap" "x":1})",
         }) {
        Json a = Ask(line);
        EXPECT_EQ(a["ok"], false) << line;
        EXPECT_TRUE(a["error"].is_string() && !a["error"].get<std::string>().empty()) << line;
    }
    // Input is applied by frames, so a press wrongly queued by one of these lines would show up
    // only after they run.
    Ask(R"({"cmd":"frames","n":2})");
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(startClicks, 0);
    // The session goes on.
    EXPECT_EQ(Ask(R"({"cmd":"click","name":"StartButton"})")["ok"], true);
    EXPECT_EQ(startClicks, 1);
}

}  // namespace
