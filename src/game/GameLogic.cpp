/*
 * Runs one match: sets up its scene and competitors, passes the turn round, and settles the end.
 * OnEnter creates the factory and fixes the facts of the match, either from the player's record or
 * from a replay, so it must come before the Creat methods and the seating. Later steps read those
 * facts instead of the live record, and draws go through the match's own generator, which lets a
 * replay follow the same course. Turns walk the factory's competitor list by turnIndex, and when
 * one entry is left IEOver finishes the match. OnExit tears down the scene, the competitors and
 * the factory.
 */
#include "game/GameLogic.h"

#include <algorithm>

#include "core/GameBgControl.h"
#include "core/Saturating.h"
#include "data/UserData.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/FactoryMgr.h"
#include "game/GameMain.h"
#include "game/IdleSway.h"
#include "game/KovBot.h"
#include "game/KovPlayer.h"

using Status = SBGameStatus::GameStatus;

namespace {
constexpr int kBots = 3;
constexpr float kRecolourGap = 0.2f;
constexpr const char* kOfferTip = "该局胜利可开启解锁新皮肤";
}  // namespace

GameLogic::GameLogic() = default;
GameLogic::~GameLogic() = default;

GameLogic* GameLogic::Creat() {
    engine::GameObject* scene = engine::GameObject::Find("GameScene");
    engine::GameObject* g = engine::GameObject::Create("GameLogic", scene ? scene->transform() : nullptr);
    return g->AddComponent<GameLogic>();
}

GameLogic* GameLogic::Current() {
    return GameMain::Ins ? GameMain::Ins->GameLogic.get() : nullptr;
}

// The upper bound is excluded, so (0, 4) gives 0 to 3. Inside a match each draw advances the
// match's generator: adding, removing or reordering a draw changes what later ones return, and
// with it what a replay shows.
int GameLogic::RandomRange(int lo, int hi) {
    GameLogic* match = Current();
    if (!match) return engine::Random::Range(lo, hi);
    // An empty range returns lo without drawing; the distribution requires its lower bound not to
    // exceed the upper.
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi - 1)(match->random);
}

float GameLogic::RandomRange(float lo, float hi) {
    GameLogic* match = Current();
    if (!match) return engine::Random::Range(lo, hi);
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(match->random);
}

bool GameLogic::Facts::Owns(int row) const {
    return std::find(ownedRows.begin(), ownedRows.end(), row) != ownedRows.end();
}

// Takes a copy of what the match depends on. Owned boxes are kept as row positions in polyStructs,
// not as keys, because the task lists name shapes by row. The record must be loaded, or Get
// throws.
GameLogic::Facts GameLogic::CurrentFacts(const PartySetup& party) {
    Facts f;
    UserData& ud = UserData::Instance();
    f.numGames = ud.Get(GameInfo::NumGames);
    f.grade = ud.Get(GameInfo::Grade);
    f.party = party;
    GameMain* gm = GameMain::Ins;
    if (gm && gm->polyPathCfg) {
        const auto& rows = gm->polyPathCfg->polyStructs;
        for (size_t i = 0; i < rows.size(); ++i) {
            auto it = ud.ownBox.find(rows[i].key);
            if (it != ud.ownBox.end() && it->second) f.ownedRows.push_back(static_cast<int>(i));
        }
    }
    return f;
}

void GameLogic::OnEnter(const TaskStruct& task) {
    currentTaskCfg = task;
    FactoryMgr = std::make_unique<::FactoryMgr>();
    // Overrides the list that the factory's constructor took from the game root's current task.
    FactoryMgr->polyIndexs = task.polyIndexs;
    GameMain* gm = GameMain::Ins;
    const MatchRecord* replay = gm ? gm->Tape.Replay() : nullptr;
    if (!replay) {
        facts = CurrentFacts({});
        return;
    }
    // Filled by position, so the values must follow the field order of Facts. The final true marks
    // the match as a replay, which keeps it from changing the player's record.
    facts = {replay->numGames, replay->grade, replay->ownedRows, replay->party, true};
}

void GameLogic::OnExit() {
    if (sceneObj) engine::DestroyImmediate(sceneObj.get());
    if (bgObj) engine::DestroyImmediate(bgObj.get());
    sceneObj.reset();
    bgObj.reset();
    // The competitors' objects are destroyed here; dropping the factory alone would only release
    // its references to them.
    if (FactoryMgr) FactoryMgr->ClearAll();
    FactoryMgr.reset();
}

void GameLogic::CreatTask() {
    GameMain* gm = GameMain::Ins;
    if (!gm) return;
    sceneObj = gm->CreateGameObjectPath(currentTaskCfg.ScenePath);
    if (gm->gbc && !currentTaskCfg.bgTexture.empty()) gm->gbc->ChangeBg(currentTaskCfg.bgTexture);
}

void GameLogic::CreatPlayer() {
    if (!FactoryMgr) return;
    KovPlayer* p = FactoryMgr->CreatPlayer();
    Player = p;
    if (!p) return;
    p->ChangeSkin(-1);
    if (p->bodyRig) p->bodyRig->set_position({0, 2, 0});
}

// Call this before the bots exist. The new player goes to the end of the list and takes its index
// from the count: alone it gets 0 again, but with three bots left it would get 3, the index the
// last bot already has.
void GameLogic::RemakePlayer() {
    if (!FactoryMgr) return;
    if (KovPlayer* old = Player.get()) {
        FactoryMgr->RemoveBot(old);
        engine::DestroyImmediate(old->gameObject());
    }
    Player.reset();
    CreatPlayer();
    // The first match's lock holds from the start, before the new figure's first frame.
    if (KovPlayer* p = Player.get(); p && facts.numGames == 0) p->isContral = false;
}

void GameLogic::CreatBots() {
    if (!FactoryMgr) return;
    if (InParty()) {
        // The people after the first take the next seats, the bots the rest.
        for (int i = 1; i < facts.party.people; ++i)
            if (KovPlayer* p = FactoryMgr->CreatPlayer()) p->ChangeSkin(-1);
        for (int i = facts.party.people; i < facts.party.Seats(); ++i) FactoryMgr->CreatBot();
        return;
    }
    // An ordinary match has three bots. Some matches go on to give one bot a skin that the player
    // can win.
    for (int i = 0; i < kBots; ++i) FactoryMgr->CreatBot();
    UserData& ud = UserData::Instance();
    GameMain* gm = GameMain::Ins;
    int numGames = facts.numGames;
    if (numGames == 0 || !gm || !gm->brickSkinCfg) return;
    int period = gm->brickSkinCfg->gamesNumShow;
    // With a period of 5, the offer comes when numGames is 5, 10, 15 and so on. Zero is tested
    // first, because the remainder by zero is undefined.
    if (period == 0 || numGames % period != 0) return;
    auto& list = FactoryMgr->kovPlayBases;
    // The draw repeats until it names a bot; it ends because the list holds bots.
    bool anyBot = std::any_of(list.begin(), list.end(), [](auto& c) { return c && !c->IsPlayer(); });
    if (!anyBot) return;
    KovPlayBase* carrier = nullptr;
    // The list also holds the player, so a draw may miss and be repeated. These draws come from
    // the match's generator, so a replay has to make them too, before it returns below.
    while (!carrier) {
        KovPlayBase* c = list[static_cast<size_t>(RandomRange(0, static_cast<int>(list.size())))].get();
        if (c && !c->IsPlayer()) carrier = c;
    }
    int row = FindOfferRow();
    // A replay draws the same carrier but offers nothing again.
    if (row < 0 || facts.replay) return;
    std::string key = std::to_string(gm->brickSkinCfg->brickSkin[static_cast<size_t>(row)].key);
    // Stores the row after this one, so the next search moves on: after row 2 it starts at 3. If
    // that is past the end, FindOfferRow starts at 0.
    ud.SeveInfo(GameInfo::skinUnLockIndex, row + 1, false);
    carrier->set_BrickSkinKey(key);
    gm->UnLockNewSkin = key;
    if (ud.GetStr(GameInfoStr::toUnLockBrickSkin).empty()) {
        ud.SeveInfo(GameInfo::isShowTip, 1, false);
        if (gm->Tips) gm->Tips->ShowTip(kOfferTip, 2.0f);
    }
}

// Needs the game root and its brick skin configuration; CreatBots checks both before calling.
int GameLogic::FindOfferRow() const {
    GameMain* gm = GameMain::Ins;
    const auto& rows = gm->brickSkinCfg->brickSkin;
    int n = static_cast<int>(rows.size());
    UserData& ud = UserData::Instance();
    int start = ud.Get(GameInfo::skinUnLockIndex);
    if (start < 0 || start >= n) start = 0;
    // A row is offered only if it is unlocked by winning and the record lists it as not owned. A
    // key absent from ownBrickSkin is passed over.
    auto offered = [&](int i) {
        const BirckSkin& s = rows[static_cast<size_t>(i)];
        if (s.unlockTheWay != SBGameStatus::UnlockTheWay::winingUnLock) return false;
        auto it = ud.ownBrickSkin.find(std::to_string(s.key));
        return it != ud.ownBrickSkin.end() && !it->second;
    };
    for (int i = start; i < n; ++i)
        if (offered(i)) return i;
    // Past the last row once: one more walk from the first.
    for (int i = 0; i < n; ++i)
        if (offered(i)) return i;
    return -1;
}

void GameLogic::SetAllPlayerSeat() {
    if (!FactoryMgr || FactoryMgr->kovPlayBases.empty()) return;
    auto& list = FactoryMgr->kovPlayBases;
    int numGames = facts.numGames;
    // The first match always starts with the first seat and makes no draw for it.
    int first = numGames == 0 ? 0 : RandomRange(0, static_cast<int>(list.size()));
    // The first match's control lock holds every person's seat until it ends.
    if (numGames == 0)
        for (auto& c : list)
            if (auto* p = dynamic_cast<KovPlayer*>(c.get())) p->StartCoroutine(p->enumerator());
    // Copies: turning on and seating may not change the list, but a Ref keeps the
    // walk safe.
    std::vector<engine::Ref<KovPlayBase>> seats = list;
    if (KovPlayBase* c = seats[static_cast<size_t>(first)].get()) {
        c->TurnOn();
        c->SpawnPoly(-1);
    }
    // Set after the first competitor has its turn and brick; StartTimeTurn counts on from here.
    turnIndex = first;
    for (size_t i = 0; i < seats.size(); ++i)
        if (static_cast<int>(i) != first)
            if (KovPlayBase* c = seats[i].get()) c->TurnOff(static_cast<int>(i));
}

void GameLogic::StartTimeTurn() {
    if (!FactoryMgr || FactoryMgr->kovPlayBases.empty()) return;
    auto& list = FactoryMgr->kovPlayBases;
    // Wraps at the end: with four seats, 3 becomes 4 and then 0.
    turnIndex += 1;
    if (turnIndex >= static_cast<int>(list.size())) turnIndex = 0;
    if (KovPlayBase* c = list[static_cast<size_t>(turnIndex)].get()) c->TurnOn();
}

// Call this after the competitor has left the list. If it held the turn, turnIndex already names
// the next one, because the list closed up: when seat 1 of four leaves, the old seat 2 is now at
// 1. So the index is not advanced, only wrapped when the last seat was the one that left.
void GameLogic::UpdatyeSeatWhenPlayersDead() {
    if (!FactoryMgr) return;
    auto& list = FactoryMgr->kovPlayBases;
    bool someoneHasTheTurn = std::any_of(list.begin(), list.end(), [](auto& c) {
        return c && (c->status == PlayCtrStatus::TurnOn || c->status == PlayCtrStatus::TurnOning);
    });
    if (!someoneHasTheTurn && !list.empty()) {
        if (turnIndex >= static_cast<int>(list.size())) turnIndex = 0;
        if (KovPlayBase* c = list[static_cast<size_t>(turnIndex)].get()) c->TurnOn();
    }
    if (list.size() == 1) StartCoroutine(IEOver());
}

// The player counts as live only while it is not eliminated and is still in the factory's list;
// the object may exist after either has changed.
KovPlayer* GameLogic::LivePlayer() const {
    KovPlayer* p = Player.get();
    if (!p || p->eliminated || !FactoryMgr) return nullptr;
    for (auto& c : FactoryMgr->kovPlayBases)
        if (c.get() == p) return p;
    return nullptr;
}

KovPlayer* GameLogic::HumanWithTurn() const {
    if (!InParty()) {
        KovPlayer* p = LivePlayer();
        return p && p->HasTheTurn() ? p : nullptr;
    }
    // The cast relies on IsPlayer being true for KovPlayer objects only, which is how CreatPlayer
    // sets it.
    for (KovPlayBase* c : Competitors())
        if (c->IsPlayer() && c->HasTheTurn() && !c->eliminated) return static_cast<KovPlayer*>(c);
    return nullptr;
}

// Best place first: those still in, in list order, then outOrder from its back, so the last one
// out ranks highest. With 1 still in and outOrder 2, 0 the result is 1, 0, 2.
std::vector<int> GameLogic::Places() const {
    std::vector<int> places;
    for (KovPlayBase* c : Competitors())
        if (!c->eliminated) places.push_back(c->Index());
    for (auto it = outOrder.rbegin(); it != outOrder.rend(); ++it) places.push_back(*it);
    return places;
}

std::vector<KovPlayBase*> GameLogic::Competitors() const {
    std::vector<KovPlayBase*> out;
    if (!FactoryMgr) return out;
    for (auto& c : FactoryMgr->kovPlayBases)
        if (KovPlayBase* k = c.get()) out.push_back(k);
    return out;
}

engine::Routine GameLogic::IEOver() {
    victoryDone = false;
    // Leaving here keeps victoryDone false, as no winner was there to settle the match.
    if (!FactoryMgr || FactoryMgr->kovPlayBases.empty() || !FactoryMgr->kovPlayBases[0]) co_return;
    // The colour is read once, before the waits, so it holds even if the winner leaves the list
    // during them.
    int colour = FactoryMgr->kovPlayBases[0]->MaterialIndex();
    // The last entry of the list is never visited.
    for (size_t i = 0; FactoryMgr && i + 1 < FactoryMgr->PolyResFactory.ActiveList.size(); ++i) {
        // Fetched anew on each pass, because the list can change during a wait. The loop condition
        // tests FactoryMgr again for the same reason: OnExit may have dropped it.
        PolyObjectRes* b = FactoryMgr->PolyResFactory.ActiveList[i].get();
        if (!b || b->getMatrial() == colour) continue;
        engine::Vector3 at = b->transform()->position();
        FactoryMgr->SpawnEffect(::FactoryMgr::RecolourEffect, {at.x, at.y, -0.3f});
        b->SetMaterials(colour);
        co_await engine::Wait(kRecolourGap);
    }
    // A party ends with its last one standing, whoever it is; nobody's streak moves.
    if (InParty()) {
        if (GameMain::Ins && GameMain::Ins->GameStatus == Status::Play)
            GameMain::Ins->SwitchToGameStatus(Status::OverLoading);
    } else if (LivePlayer()) {
        // An eliminated player is still alive until the end of its frame; it did not
        // win.
        engine::PlayerPrefs::Transaction together;  // the result and the streak land together
        if (GameMain::Ins) GameMain::Ins->SwitchToGameStatus(Status::OverLoading);
        UserData& ud = UserData::Instance();
        // A replayed win leaves the streak alone. The sum saturates, so a streak at the largest
        // int stays there.
        if (!facts.replay) ud.SeveInfo(GameInfo::winNum, SaturatingAdd(ud.Get(GameInfo::winNum), 1), false);
        engine::Debug::Log("胜利");
    }
    // Reached whether or not the player won; it says that the closing sequence has run.
    victoryDone = true;
}

// A party is decided when at most one competitor remains. An ordinary match is decided as soon as
// the player is out, even with several bots left.
bool GameLogic::Decided() const {
    if (InParty()) return Competitors().size() <= 1;
    return PlayerOut() || !LivePlayer() || Competitors().size() <= 1;
}

// A match whose player was never made, or is already destroyed, counts as out too.
bool GameLogic::PlayerOut() const {
    KovPlayer* p = Player.get();
    return !p || p->eliminated;
}

std::vector<engine::Transform*> GameLogic::CompetitorTransforms() {
    std::vector<engine::Transform*> out;
    for (KovPlayBase* c : Competitors()) out.push_back(c->transform());
    return out;
}

engine::Transform* GameLogic::PlayerTransform() {
    KovPlayer* p = Player.get();
    return p ? p->transform() : nullptr;
}

// Switches off the idle movement on the player's own figure; other people in a party keep theirs.
void GameLogic::DisablePlayerAnimation() {
    if (KovPlayer* p = Player.get())
        if (auto* anim = p->GetComponent<IdleSway>()) anim->set_enabled(false);
}
