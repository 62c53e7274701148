/*
 * Opens the quit question and handles the answer: "OkBtn" asks for the quit, and every button
 * closes the window.
 */
#include "screens/UIQuit.h"

#include "engine/Reflection.h"
#include "game/QuitRequest.h"

UIQuit* UIQuit::Open() {
    return OpenWindow<UIQuit>(Path);
}

void UIQuit::OnButtonClickCallBack(const std::string& buttonName, engine::Button*) {
    PlayClick();
    if (buttonName == "OkBtn") QuitRequest::Instance().Ask();
    Close();
}
