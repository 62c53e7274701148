#pragma once
// The game's economy in one place: match rewards, experience and grade, box
// unlocks, the win-unlock brick skin attempt, double gold and the dial's
// awards. Screens call these at their moments; every value is written through
// the player record at once, the transient ones live on the game root.
#include <ctime>
#include <functional>
#include <string>

#include "engine/RuntimeLocal.h"

class GameMain;

class Progression {
  public:
    // Prop kinds by hall and dial index.
    enum PropKind { Delete = 0, Change = 1, Choose = 2 };

    // What a match result paid.
    struct MatchReward {
        int gold = 0;
        // The prop won, by the result screen's picture index (0 change, 1 choose,
        // 2 delete), or -1 when the chance missed.
        int propPicture = -1;
    };

    // Local wall clock; tests replace it (until their runtime ends).
    static engine::RuntimeLocalValue<std::function<std::time_t()>> Now;
    // Uniform whole number in [lo, hi]; tests replace it. Defaults to engine::Random.
    static engine::RuntimeLocalValue<std::function<int(int lo, int hi)>> RandomRange;

    // Pays the win or loss reward once: gold (doubled in double gold), goldNum,
    // experience, box unlocks, and the prop chance.
    static MatchReward PayMatchReward(bool won);
    // The result screen's video bonus: the match gold ten-fold in all.
    static void PayResultVideoBonus();
    // Experience award with at most one grade per award, then box unlocks.
    static void AwardExperience(int gain);
    // Need of the current grade (the table's last entry at its end); 0 without a table.
    static int CurrentNeed();
    static int NeedOf(int grade);
    static int GradeTableLength();
    // The grade number, or "MAX" at the table's end.
    static std::string GradeText();
    static std::string GradeText(int grade);
    static void UnlockBoxesByGrade();
    // The shape key of the first box still to unlock (in unLockLevel order), or "".
    static std::string NextBoxToUnlock();

    // Win-unlock attempt at the result of a match (tips included).
    static void WinUnlockOnResult(bool won);

    // Double gold. Adding while it runs extends the stored total; the time
    // left counts from the first start of the period.
    static void AddDoubleGold(int seconds);
    // Recomputes isCountDown from the stored texts; returns the whole seconds left (0 when off).
    static int RecomputeDoubleGold();
    // The stored start time text for a moment, and back (false when it does not parse).
    static std::string FormatDateTime(std::time_t t);
    static bool ParseDateTime(const std::string& text, std::time_t& out);

    // Dial: today's key ("2024/3/7") and the day roll-over of the spin count.
    static std::string TodayKey();
    static void RollDialDay();
    static int DialSpinsToday();
    static constexpr int kDialSpinsPerDay = 3;

    // Dial awards by sector. Gold and double gold are granted here; a prop
    // award returns its kind and count for the hall's flight (which adds it);
    // sector 5 returns the skin key granted ("" when every rare skin is owned).
    struct DialAward {
        int sector = -1;
        int gold = 0;
        int propKind = -1;
        int propCount = 0;
        int doubleGoldSeconds = 0;
        std::string playerSkin;
        std::string tip;
    };
    static DialAward ApplyDialAward(int sector);

    static void AddProp(int kind, int count);
    static int PropCount(int kind);

    // Skins: false with the tip "没钱了" when gold is short.
    static bool BuyPlayerSkinWithGold(int key, int price);
    static bool BuyBrickSkinWithGold(int key, int price);
};
