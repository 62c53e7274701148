// The asset loader's extra roots: the generated content is searched after the
// main asset folder, in the order roots were added.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "support/runtime_test.h"
#include "support/scratch_dir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A runtime with no roots: each case sets its own.
class AssetRootsTest : public testsupport::RuntimeTest {
  protected:
    // The default options leave the asset roots unset, so each root in play comes from SetUp or
    // from the case itself.
    AssetRootsTest() : RuntimeTest(engine::RuntimeOptions{}) {}
    void SetUp() override {
        ASSERT_FALSE(temp_.empty()) << "no scratch folder";
        main_ = (temp_ / "main").string();
        a_ = (temp_ / "a").string();
        b_ = (temp_ / "b").string();
        // Each of the three folders gets its Resources folder at once, so a case may add a root it
        // has written nothing to, as the missing-key case does with a_.
        for (auto& d : {main_, a_, b_}) fs::create_directories(fs::path(d) / "Resources");
        Assets::SetRoot(main_);
        // The handler captures this, so TearDown must remove it before the fixture is destroyed.
        // Warnings and plain messages are passed over; a case counts errors alone.
        token_ = Debug::AddLogHandler([this](const std::string& msg, const std::string&, LogType type) {
            if (type == LogType::Error) errors_.push_back(msg);
        });
    }
    void TearDown() override { Debug::RemoveLogHandler(token_); }
    static void Write(const std::string& root, const std::string& below, const std::string& text) {
        fs::path p = fs::path(root) / "Resources" / below;
        fs::create_directories(p.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before a load can read it.
        std::ofstream(p, std::ios::binary) << text;
    }
    // The text of a key, or "" when it does not load.
    static std::string TextOf(const std::string& key) {
        // A miss also logs an error, which lands in errors_. A file that exists but is empty gives
        // "" as well, so the cases write some text into each file.
        auto t = Assets::Load<TextAsset>(key);
        return t ? t->text : "";
    }

    // Must stay declared before temp_, because members are initialised in that order and temp_
    // takes its path from here.
    testsupport::ScratchDir scratch_{"asset-roots"};
    const fs::path temp_ = scratch_.path();
    std::string main_, a_, b_;
    std::vector<std::string> errors_;
    int token_ = 0;
};

TEST_F(AssetRootsTest, MainRootFirstThenAddedRootsInOrder) {
    Write(main_, "Game/only_main.txt", "main");
    Write(a_, "Game/only_a.txt", "a");
    Write(main_, "Game/both.txt", "main");
    Write(a_, "Game/both.txt", "a");
    Write(a_, "Game/ab.txt", "a");
    Write(b_, "Game/ab.txt", "b");
    Write(b_, "Game/only_b.txt", "b");
    EXPECT_EQ(TextOf("Game/only_a"), "");  // not searched before it is added
    // The miss just above has logged its error. Dropping it here lets the later check on errors_
    // speak for the loads after the roots were added.
    errors_.clear();
    Assets::AddRoot(a_);
    Assets::AddRoot(b_);
    struct Case {
        const char* key;
        const char* from;
    } cases[] = {
        {"Game/only_main", "main"}, {"Game/only_a", "a"},
        {"Game/only_b", "b"},       {"Game/both", "main"},  // the main root wins
        {"Game/ab", "a"},                                   // the root added first wins
    };
    // "Game/only_a" failed a moment ago, so this also shows that an earlier miss is not remembered
    // once a root is added.
    for (auto& c : cases) EXPECT_EQ(TextOf(c.key), c.from) << c.key;
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(Assets::Roots(), (std::vector<std::string>{main_, a_, b_}));
}

TEST_F(AssetRootsTest, MissingKeyNamesEveryRootSearched) {
    Assets::AddRoot(a_);
    EXPECT_FALSE(Assets::Exists("Game/nothing"));
    EXPECT_EQ(Assets::Load<TextAsset>("Game/nothing"), nullptr);
    // One error from two calls: Exists answers no without logging, and only Load reports the miss.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find((fs::path(main_) / "Resources").string()), std::string::npos) << errors_[0];
    EXPECT_NE(errors_[0].find((fs::path(a_) / "Resources").string()), std::string::npos) << errors_[0];
}

TEST_F(AssetRootsTest, LaterRootThatFitsTheTypeWinsOverEarlierThatCannot) {
    Write(main_, "Game/Thing.txt", "notes");
    Write(a_, "Game/Thing.prefab", R"({"name": "Thing"})");
    Assets::AddRoot(a_);
    // The main root comes first but has only Thing.txt, which cannot be a PrefabAsset, so the
    // search goes on to Thing.prefab in a_.
    auto prefab = Assets::Load<PrefabAsset>("Game/Thing");
    ASSERT_NE(prefab, nullptr);
    ASSERT_NE(prefab->root, nullptr);
    EXPECT_EQ(prefab->root->name(), "Thing");
    EXPECT_EQ(TextOf("Game/Thing"), "notes");
}

TEST_F(AssetRootsTest, AddingTwiceOrTheMainRootChangesNothing) {
    Assets::AddRoot(a_);
    Assets::AddRoot(a_);
    Assets::AddRoot(main_);
    Assets::AddRoot("");
    EXPECT_EQ(Assets::Roots(), (std::vector<std::string>{main_, a_}));
}

TEST_F(AssetRootsTest, SetRootKeepsAddedRootsAndClearRootsForgetsThem) {
    Write(a_, "Game/gen.txt", "a");
    Write(b_, "Game/other.txt", "b");
    Assets::AddRoot(a_);
    // Replaces main_ with b_ as the main root while a_ stays behind it, so both keys below load.
    Assets::SetRoot(b_);
    EXPECT_EQ(TextOf("Game/gen"), "a");
    EXPECT_EQ(TextOf("Game/other"), "b");
    Assets::ClearRoots();
    EXPECT_EQ(Assets::Roots(), (std::vector<std::string>{b_}));
    EXPECT_FALSE(Assets::Exists("Game/gen"));
    EXPECT_EQ(TextOf("Game/other"), "b");
}

TEST_F(AssetRootsTest, ChangingRootsNeverServesTheOldFileFromTheCache) {
    Write(a_, "Game/skin.txt", "old");
    Write(b_, "Game/skin.txt", "new");
    Assets::AddRoot(a_);
    auto held = Assets::Load<TextAsset>("Game/skin");  // still held: the cache keeps it alive
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->text, "old");
    Assets::ClearRoots();
    Assets::AddRoot(b_);
    EXPECT_EQ(TextOf("Game/skin"), "new");
    EXPECT_EQ(held->text, "old");  // what was handed out stays as it was
}

TEST_F(AssetRootsTest, AsynchronousLoadsSearchAddedRoots) {
    Write(a_, "Game/later.txt", "from a");
    Assets::AddRoot(a_);
    std::string got;
    bool called = false;
    Assets::LoadAsync<TextAsset>("Game/later", [&](std::shared_ptr<TextAsset> t) {
        called = true;
        if (t) got = t->text;
    });
    // The wait only gets the file read. The callback runs inside the Step that follows, so both
    // calls are needed, in this order.
    Assets::WaitForWorker();
    Scene::Current().Step(1.0f / 60.0f);
    EXPECT_TRUE(called);
    EXPECT_EQ(got, "from a");
}

}  // namespace
