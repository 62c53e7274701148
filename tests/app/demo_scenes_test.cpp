// The demo canvases on the real engine: what each builds and that it moves.
#include <gtest/gtest.h>

#include <string>

#include "app/DemoScenes.h"
#include "app/Demos.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/UI.h"
#include "support/runtime_test.h"
#include "ui/UINumber.h"

namespace {

using DemoScenes = testsupport::RuntimeTest;

// Takes the first Text on the object or below it, so a path may name a panel as well as the text
// itself. A missing object or text gives a bracketed string, which makes the caller's comparison
// fail with the reason in view.
std::string TextOf(const char* path) {
    engine::GameObject* g = engine::GameObject::Find(path);
    if (!g) return "(missing " + std::string(path) + ")";
    auto* t = g->GetComponentInChildren<engine::Text>();
    return t ? t->text : "(no text)";
}

TEST_F(DemoScenes, TheRegistryNamesBothDemosAndBuildsThem) {
    EXPECT_EQ(Demos::Names(), (std::vector<std::string>{"statemachine", "widgets"}));
    ASSERT_NE(Demos::Find("widgets"), nullptr);
    EXPECT_EQ(Demos::Find("ads"), nullptr);
    EXPECT_TRUE(Demos::Find("widgets")->build());
}

TEST_F(DemoScenes, TheWidgetsDemoRollsItsCounterAndCountsTaps) {
    ASSERT_TRUE(BuildWidgetsDemo());
    auto* gold = engine::GameObject::Find("Canvas/Numbers/Gold")->GetComponent<KwBasic::UI::UINumber>();
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->Value(), 0);
    // Two reads pin the roll's length: after about 2 seconds it must still be under way, and after
    // about 4 it must rest on exactly 1234567.
    Seconds(2);
    EXPECT_GT(gold->Value(), 0);
    EXPECT_LT(gold->Value(), 1234567);
    Seconds(2);
    EXPECT_EQ(gold->Value(), 1234567);
    // Five cards made from the template, the template itself kept hidden.
    engine::GameObject* content = engine::GameObject::Find("Canvas/Carousel/Content");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->transform()->childCount(), 5);
    auto* first = content->transform()->GetChild(0)->Find("Label");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->GetComponent<engine::Text>()->text, "第 1 关");

    EXPECT_EQ(TextOf("Canvas/Tip"), "轻点空白处试试");
    // Press and release land on one point, (270, 750), and each gets a frame of its own, so the
    // pair counts as a single tap.
    engine::Input::QueuePointer(0, engine::TouchPhase::Began, {270, 1500 * 0.5f});
    Frames(1);
    engine::Input::QueuePointer(0, engine::TouchPhase::Ended, {270, 1500 * 0.5f});
    Frames(1);
    EXPECT_EQ(TextOf("Canvas/Tip"), "空白处点了 1 下");
}

TEST_F(DemoScenes, TheStateMachineDemoMovesOnByItself) {
    ASSERT_TRUE(BuildStateMachineDemo());
    Frames(1);
    EXPECT_EQ(TextOf("Canvas/Current"), "当前状态：大厅");
    // No input is queued here: 2.6 seconds of running time alone must carry the demo from 大厅 to 对局
    // and log the leaving.
    Seconds(2.6f);
    EXPECT_EQ(TextOf("Canvas/Current"), "当前状态：对局");
    EXPECT_NE(TextOf("Canvas/JournalPanel/Lines").find("离开「大厅」"), std::string::npos);
}

}  // namespace
