// The win-unlock offer: which bot carries which brick skin, and when.
#include "match_fixture.h"

namespace match_test {
namespace {

// Checks at the start of a match whether a brick skin is offered, which one, and that exactly one
// bot wears it. Each case fills the stored record, starts the scene, sets the offer period and
// switches to play, then reads the offer, the saved search row, the competitors' skins and the
// tip. A last test repeats the start with different seeds to show that the carrier is drawn among
// the bots.
struct OfferCase {
    const char* name;
    int numGames;
    int gamesNumShow;
    int startRow;            // skinUnLockIndex in the record
    std::vector<int> owned;  // brick skins already owned
    const char* pending;     // toUnLockBrickSkin
    const char* offer;       // expected key, "" for none
    int savedRow;            // skinUnLockIndex afterwards
    bool tip;
};
// GoogleTest finds this overload by the argument's type and prints the case's name when a test
// fails.
void PrintTo(const OfferCase& c, std::ostream* os) {
    *os << c.name;
}

// Rows of BrickSkinCfg unlocked by winning: 3 (2004), 5 (2006), 8 (2009), 11 (2012), 13 (2014).
const OfferCase kCases[] = {
    {"first winning row", 4, 4, 0, {}, "", "2004", 4, true},
    {"search starts at the stored row", 4, 4, 4, {}, "", "2006", 6, true},
    {"the last row", 4, 4, 13, {}, "", "2014", 14, true},
    {"wraps to the first row", 4, 4, 13, {2014}, "", "2004", 4, true},
    {"a row past the end starts at 0", 4, 4, 14, {}, "", "2004", 4, true},
    {"owned rows are passed over", 4, 4, 0, {2004, 2006}, "", "2009", 9, true},
    {"all owned: no offer", 4, 4, 0, {2004, 2006, 2009, 2012, 2014}, "", "", 0, false},
    {"a pending skin: offer without tip", 4, 4, 0, {}, "2012", "2004", 4, false},
    {"not a multiple", 5, 4, 0, {}, "", "", 0, false},
    {"the next multiple", 8, 4, 0, {}, "", "2004", 4, true},
    {"period 0 never offers", 4, 0, 0, {}, "", "", 0, false},
    {"the first match never offers", 0, 1, 0, {}, "", "", 0, false},
};

class MatchOfferTest : public MatchTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(MatchOfferTest, OfferSearch) {
    const OfferCase& c = GetParam();
    // The record is written before the scene is built, while the period can only be set
    // afterwards, on the configuration that gm holds. Both must be in place before Play.
    Start(c.numGames, [&] {
        engine::PlayerPrefs::SetInt("skinUnLockIndex", c.startRow);
        engine::PlayerPrefs::SetString("toUnLockBrickSkin", c.pending);
        for (int key : c.owned) engine::PlayerPrefs::SetInt("ZelmoraBrickSkin" + std::to_string(key), 1);
    });
    gm->brickSkinCfg->gamesNumShow = c.gamesNumShow;
    Play();
    EXPECT_EQ(gm->UnLockNewSkin, c.offer);
    EXPECT_EQ(Stored(GameInfo::skinUnLockIndex), c.savedRow);
    int carriers = 0;
    for (KovPlayBase* k : Seats()) {
        if (k->IsPlayer()) {
            EXPECT_EQ(k->BrickSkinKey(), "2001") << "the player keeps its own skin";
            continue;
        }
        // When the case has no offer, every bot must wear 2001 too.
        if (*c.offer && k->BrickSkinKey() == c.offer)
            ++carriers;
        else
            EXPECT_EQ(k->BrickSkinKey(), "2001");
    }
    EXPECT_EQ(carriers, *c.offer ? 1 : 0);
    // Other tips may be shown as well, so the list is searched for this text.
    bool tipShown = false;
    for (auto& [text, seconds] : g_seen.tips->shown)
        if (text == "该局胜利可开启解锁新皮肤") {
            tipShown = true;
            EXPECT_FLOAT_EQ(seconds, 2.0f);
        }
    EXPECT_EQ(tipShown, c.tip);
    EXPECT_EQ(Stored(GameInfo::isShowTip), c.tip ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchOfferTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OfferCase>& i) {
                             // Test names may hold only letters, digits and underscores, so "not a
                             // multiple" becomes not_a_multiple. Two names that differ only in
                             // other characters would clash.
                             std::string n = i.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST_F(MatchTest, OfferCarrierIsAlwaysABot) {
    std::set<int> carriers;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        FreshRuntime();
        // The fixture's options fix one seed, so each round sets its own before the match draws a
        // carrier.
        engine::Random::InitState(seed);
        Start(4);
        Play();
        for (KovPlayBase* k : Seats())
            if (k->BrickSkinKey() == gm->UnLockNewSkin) {
                EXPECT_FALSE(k->IsPlayer());
                carriers.insert(k->Index());
            }
    }
    // This also fails when no match makes an offer, so it relies on the configured period giving
    // one after 4 games.
    EXPECT_GT(carriers.size(), 1u) << "the carrier is drawn, not fixed";
}

}  // namespace
}  // namespace match_test
