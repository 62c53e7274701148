/*
 * Awake subscribes OnClickBox to the object's Button; with no Button there, nothing is subscribed.
 */
#include "screens/UI_aBox.h"

#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"

void UI_aBox::Awake() {
    if (auto* button = gameObject()->GetComponent<engine::Button>())
        button->onClick.Add(this, &UI_aBox::OnClickBox);
}

void UI_aBox::OnClickBox() {
    changeEvent(myData);
}
