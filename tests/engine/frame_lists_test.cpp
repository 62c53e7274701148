// The frame loop's own lists: the update list stays in order as components
// come and go, and every routine resumes once a frame while hosts come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/runtime_test.h"

using namespace engine;

namespace {

// Shared by all Tickers: each Update appends its label, so after one frame the list shows who ran
// and in what order.
std::vector<std::string> g_order;

struct Ticker : Component {
    std::string label;
    void Update() override { g_order.push_back(label); }
};

struct Counter : Component {
    int resumes = 0;
    bool finished = false;
    // The count goes up after each wait, and the last resume also sets finished, so Count(3) is
    // done after three frames.
    Routine Count(int frames) {
        for (int i = 0; i < frames; ++i) {
            co_await NextFrame();
            ++resumes;
        }
        finished = true;
    }
};

class FrameListsTest : public testsupport::RuntimeTest {
  protected:
    void SetUp() override { g_order.clear(); }
    static void Frame() { Scene::Current().Step(1.0f / 60.0f); }
    static std::vector<std::string> OneFrame() {
        g_order.clear();
        Frame();
        return g_order;
    }
    static Ticker* Add(const std::string& label) {
        auto* t = GameObject::Create(label)->AddComponent<Ticker>();
        t->label = label;
        return t;
    }
};

TEST_F(FrameListsTest, UpdatesKeepTheirOrderAsComponentsComeAndGo) {
    Ticker* a = Add("a");
    Ticker* b = Add("b");
    Ticker* c = Add("c");
    Ticker* d = Add("d");
    Ticker* e = Add("e");
    using List = std::vector<std::string>;
    EXPECT_EQ(OneFrame(), (List{"a", "b", "c", "d", "e"}));
    Destroy(b->gameObject());
    // This takes away the component alone, where the line before takes the whole object; both must
    // still update in the coming frame.
    Destroy(d);
    EXPECT_EQ(OneFrame(), (List{"a", "b", "c", "d", "e"})) << "destroyed at the end of the frame";
    EXPECT_EQ(OneFrame(), (List{"a", "c", "e"}));
    Add("f");
    // Removing after the list was compacted takes out the right one.
    c->set_enabled(false);
    EXPECT_EQ(OneFrame(), (List{"a", "e", "f"}));
    DestroyImmediate(a);
    e->set_enabled(false);
    // Enabling again joins the list at its end rather than at the old place: c now runs after f,
    // and e will later run after c.
    c->set_enabled(true);
    EXPECT_EQ(OneFrame(), (List{"f", "c"}));
    e->set_enabled(true);
    EXPECT_EQ(OneFrame(), (List{"f", "c", "e"}));
}

TEST_F(FrameListsTest, EachRoutineResumesOnceAFrameWhileHostsComeAndGo) {
    auto host = [](const char* name) { return GameObject::Create(name)->AddComponent<Counter>(); };
    Counter* first = host("first");
    Counter* second = host("second");
    first->StartCoroutine(first->Count(10));
    second->StartCoroutine(second->Count(3));
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(first->resumes, 3);
    EXPECT_TRUE(second->finished);
    // A host whose routine ended takes a new one; a third host joins.
    second->StartCoroutine(second->Count(4));
    Counter* third = host("third");
    third->StartCoroutine(third->Count(2));
    // Taken while the component is alive, so that its end can be seen later without touching the
    // raw pointer, which dangles once the object is destroyed.
    Ref<Counter> gone(third);
    Frame();
    Frame();
    EXPECT_TRUE(third->finished);
    DestroyImmediate(third->gameObject());
    // With these the frames come to 3 + 2 + 5 = 10, just what the first host's routine needs; the
    // second host's new routine needs 4 of the last 7.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FALSE(gone);
    EXPECT_EQ(first->resumes, 10);
    EXPECT_TRUE(first->finished);
    EXPECT_EQ(second->resumes, 3 + 4);
    EXPECT_EQ(first->RunningCoroutineCount() + second->RunningCoroutineCount(), 0);
}

}  // namespace
