// The state machine demo (stackgame --demo statemachine): three states of a
// keyed machine as cards, the current one lit, a journal of what the machine
// called, and a button that moves it on (it also moves on by itself).
#include <deque>
#include <memory>
#include <string>

#include "app/DemoKit.h"
#include "app/DemoScenes.h"
#include "core/StateMachine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/UI.h"

using namespace engine;
using demokit::AddImage;
using demokit::AddText;
using demokit::Box;
using demokit::Hex;
using demokit::kInk;
using demokit::MakeCanvas;

namespace {

// Matched to the state names in BuildStateMachineDemo by index, so both arrays need the same
// length.
const Color kSeats[3] = {Hex("#FF6B5A"), Hex("#3FA9F5"), Hex("#4CC36A")};

// Keeps the last nine lines and rewrites the whole text on each addition. With ten added, the
// first is gone and lines two to ten are shown.
class Journal {
  public:
    // May still be unset when lines arrive: they are stored all the same and appear with the first
    // Add after it is set.
    Ref<Text> text;
    void Add(const std::string& line) {
        lines_.push_back(line);
        while (lines_.size() > 9) lines_.pop_front();
        if (!text) return;
        std::string all;
        // The line break goes in front of each line but the first, so the text does not end in an
        // empty line.
        for (auto& l : lines_) all += (all.empty() ? "" : "\n") + l;
        text->text = all;
    }

  private:
    std::deque<std::string> lines_;
};

// A state that lights its card while it is current.
class CardState : public StateBase<std::string> {
  public:
    // The journal is held by reference and must outlive the state. Here the machine that holds the
    // states and the journal are members of the same MachineDriver.
    CardState(std::string id, Image* card, Journal& journal) : card_(card), journal_(journal) {
        // Id belongs to the base class, so it cannot be set in the initializer list.
        Id = std::move(id);
    }
    void OnEnter() override {
        if (card_) card_->transform()->set_localScale({1.08f, 1.08f, 1});
        if (card_) card_->color.a = 1;
        journal_.Add("进入「" + Id + "」");
        // Counting starts anew on each entry, so OnEnd reports the frames of this visit and not a
        // running total.
        updates_ = 0;
    }
    void OnUpdate() override { ++updates_; }
    // Puts back the look that BuildStateMachineDemo gives a card at the start (scale 0.92, alpha
    // 0.45). Change both places together, or a card left once differs from one not yet entered.
    void OnEnd() override {
        if (card_) card_->transform()->set_localScale({0.92f, 0.92f, 1});
        if (card_) card_->color.a = 0.45f;
        journal_.Add("离开「" + Id + "」，更新了 " + std::to_string(updates_) + " 帧");
    }

  private:
    Ref<Image> card_;
    Journal& journal_;
    int updates_ = 0;
};

// Owns the machine, the journal its states write to and the order they are visited in. Update and
// the button both move on through Next.
class MachineDriver : public Component {
  public:
    StateMachine<std::string> machine;
    Journal journal;
    std::vector<std::string> order;
    Ref<Text> current;
    // Goes to the entry after the current one and wraps round: from index 2 of three, (2 + 1) % 3
    // = 0. If the current id matches no entry, `at` stays 0 and the first state is entered.
    // `order` must not be empty.
    void Next() {
        size_t at = 0;
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == machine.StateId()) at = (i + 1) % order.size();
        machine.GoState(order[at]);
        if (current) current->text = "当前状态：" + machine.StateId();
        // Restarted on every move, so a press of the button also gives the new state its full 2.5
        // seconds.
        left_ = 2.5f;
    }
    void Update() override {
        // Runs before the timer check, so the state about to be left still gets its update for
        // this frame.
        machine.OnUpdate();
        left_ -= Time::deltaTime;
        if (left_ <= 0) Next();
    }

  private:
    float left_ = 2.5f;
};

}  // namespace

// Checks for a font before creating any object, so a false return leaves no half-built scene
// behind.
bool BuildStateMachineDemo() {
    RegisterUIComponents();
    if (!Font::Default()) {
        Debug::LogError("state machine demo: no font to draw the texts with");
        return false;
    }
    Transform* root = MakeCanvas("状态机演示", Hex("#E6DAFF"), Hex("#B7A3F5"));
    auto* driver = root->gameObject()->AddComponent<MachineDriver>();
    const char* names[3] = {"大厅", "对局", "结算"};
    for (int i = 0; i < 3; ++i) {
        // Centres lie at -320, 0 and 320. A lit card is 280 * 1.08 = 302.4 wide and an unlit one
        // 257.6, which leaves 40 between the two.
        GameObject* card =
            Box(names[i], root, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {(i - 1) * 320.0f, -360}, {280, 280});
        Image* img = AddImage(card, UIShapes::RoundedRect(44, 8, 0.85f), kSeats[i]);
        img->color.a = 0.45f;
        card->transform()->set_localScale({0.92f, 0.92f, 1});
        GameObject* label = Box("Label", card->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
        Text* lt = AddText(label, names[i], 64, Color::white(), TextAnchor::MiddleCenter);
        lt->outlineWidth = 4;
        lt->outlineColor = {0, 0, 0, 0.25f};
        // The same string is the state's id and its entry in `order`; Next compares the two to
        // find its place.
        driver->machine.AddState(std::make_shared<CardState>(names[i], img, driver->journal));
        driver->order.push_back(names[i]);
    }

    GameObject* cur = Box("Current", root, {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -580}, {900, 80});
    driver->current = AddText(cur, "", 52, kInk, TextAnchor::MiddleCenter);

    GameObject* panel = Box("JournalPanel", root, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -660}, {960, 760});
    AddImage(panel, UIShapes::RoundedRect(36, 6, 0.88f), {1, 1, 1, 0.92f});
    GameObject* heading = Box("Heading", panel->transform(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -28}, {-96, 64});
    AddText(heading, "调用记录", 44, kInk, TextAnchor::MiddleLeft);
    // Stretched over the 960 x 760 panel less 96 and 140, so 864 x 620: it starts 110 below the
    // panel's top, under the heading, and ends 30 above its bottom.
    GameObject* lines = Box("Lines", panel->transform(), {0, 0}, {1, 1}, {0.5f, 1}, {0, -110}, {-96, -140});
    driver->journal.text = AddText(lines, "", 40, kInk, TextAnchor::UpperLeft);

    GameObject* btn = Box("NextButton", root, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 260}, {560, 150});
    UIShapes::RoundedRectStyle st;
    // Half the button's height of 150, which makes the ends full half circles.
    st.radius = 75;
    st.top = Hex("#FF8A3D");
    st.bottom = Hex("#FF6A2B");
    st.rimWidth = 6;
    st.rimShade = 0.85f;
    Image* bi = AddImage(btn, UIShapes::RoundedRect(st), Color::white());
    bi->raycastTarget = true;
    auto* button = btn->AddComponent<Button>();
    GameObject* bl = Box("Text", btn->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    Text* blt = AddText(bl, "下一个状态", 52, Color::white(), TextAnchor::MiddleCenter);
    blt->outlineWidth = 4;
    blt->outlineColor = {0.72f, 0.27f, 0.08f, 0.9f};
    button->onClick.Add(driver, [driver] { driver->Next(); });

    // Enters the first state. It comes last because it writes to the journal and the current-state
    // text, which have to be connected by then.
    driver->Next();
    return true;
}
