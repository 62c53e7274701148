#pragma once
// One skin of the shop's grid, as the cells show it: a row of the player-skin
// or brick-skin configuration with the player's ownership and selection.
#include <memory>
#include <string>

#include "data/SBGameStatus.h"
#include "engine/Texture.h"

class SkinData {
  public:
    enum class DataType { brickSkin = 0, playerSkin = 1 };

    DataType dataType = DataType::brickSkin;
    int key = 0;
    std::string name;
    std::shared_ptr<engine::Sprite> icon;      // the cell's picture
    std::shared_ptr<engine::Sprite> showIcon;  // the award window's large picture
    bool isChoose = false;
    bool isOwn = false;
    SBGameStatus::UnlockTheWay unlockTheWay = SBGameStatus::UnlockTheWay::goldUnLock;
    SBGameStatus::SkinQuality skinQuality = SBGameStatus::SkinQuality::common;
    int price = 0;
};
