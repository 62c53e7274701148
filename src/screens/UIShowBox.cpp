/*
 * Holds two callbacks and runs the one matching the pressed button before closing; an empty
 * callback still closes, an unknown button name does not.
 */
#include "screens/UIShowBox.h"

void UIShowBox::Init(std::function<void()> gold, std::function<void()> ad) {
    goldAction = std::move(gold);
    adAction = std::move(ad);
}

void UIShowBox::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    PlayClick();
    std::function<void()> action;
    if (buttonName == "sure")
        action = goldAction;
    else if (buttonName == "cancle")
        action = adAction;
    else
        return;
    if (action) action();
    Close();
}
