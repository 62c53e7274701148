#pragma once
// One match: the arena of the current task, the player and three bots in seat
// order, the hand-over of the turn from seat to seat, and the victory sequence
// once a single competitor is left.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "data/GameConfigs.h"
#include "engine/Component.h"
#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "game/Party.h"

class FactoryMgr;
class KovPlayer;
class KovPlayBase;

class GameLogic : public engine::Component {
  public:
    // A new match object "GameLogic" under the scene object "GameScene".
    static GameLogic* Creat();
    // The match of the game root, or nullptr.
    static GameLogic* Current();

    engine::Ref<KovPlayer> Player;
    std::unique_ptr<::FactoryMgr> FactoryMgr;
    TaskStruct currentTaskCfg;
    engine::Ref<engine::GameObject> sceneObj;
    engine::Ref<engine::GameObject> bgObj;
    int turnIndex = 0;
    std::vector<engine::Vector3> SeatPos;

    // What the match read from the record when it began. A replay gets them
    // from its tape, so it draws the same seats, shapes and locks.
    struct Facts {
        int numGames = 0;
        int grade = 0;
        std::vector<int> ownedRows;  // shape rows the player owned
        PartySetup party;
        bool replay = false;
        bool Owns(int row) const;
    };
    Facts facts;
    // From the player record (and the coming party) as they are now.
    static Facts CurrentFacts(const PartySetup& party);
    bool InParty() const { return facts.party.On(); }
    // The match's own draws (seats, shapes, the bots' aim), apart from the
    // windows' and the autoplay's, so a seeded match repeats whatever the
    // screens around it do. Seeded when the match begins.
    std::mt19937 random;
    // Integers from lo up to hi exclusive, floats both ends included; from
    // the engine's generator when no match runs.
    static int RandomRange(int lo, int hi);
    static float RandomRange(float lo, float hi);
    // Makes the player's competitor again, as the hall first made it: the
    // hall's frames (as many as the person stayed there) leave no trace on
    // the match.
    void RemakePlayer();
    // Seats in the order they went out.
    std::vector<int> outOrder;

    // Bricks released in this match, and whether the victory routine has run
    // to its end (both for the headless runner and the automation).
    int releasedCount = 0;
    bool victoryDone = false;
    // A competitor is out (called once, while its object still stands).
    engine::Delegate<void(KovPlayBase*)> competitorOutEvent;

    GameLogic();
    ~GameLogic() override;

    // What the game root calls as it enters, plays and leaves the match.
    engine::GameObject* MatchObject() { return gameObject(); }
    void OnEnter(const TaskStruct& task);
    void OnExit();
    void CreatPlayer();
    void CreatTask();
    void CreatBots();
    void SetAllPlayerSeat();
    // Competitor transforms in seat order; the player's is first while it lives.
    std::vector<engine::Transform*> CompetitorTransforms();
    engine::Transform* PlayerTransform();
    void DisablePlayerAnimation();
    // The player's competitor has been knocked out of this match.
    bool PlayerOut() const;

    void StartTimeTurn();
    void UpdatyeSeatWhenPlayersDead();
    engine::Routine IEOver();

    // The human player while it is still in the match (not just being
    // eliminated).
    KovPlayer* LivePlayer() const;
    // The person whose turn it is (in a party any human seat), or nullptr.
    KovPlayer* HumanWithTurn() const;
    // Seats by place: the winner (the last one standing) first.
    std::vector<int> Places() const;
    // Competitors left in the match, in seat order.
    std::vector<KovPlayBase*> Competitors() const;
    // The player is out or a single competitor is left: nothing the player does counts any more.
    bool Decided() const;

  private:
    // Index of the brick-skin row a bot of this match offers, or -1.
    int FindOfferRow() const;
};
