#include "platform/GameJumpIcon.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Selectable.h"

void GameJumpIcon::Awake() {
    if (auto* button = GetComponent<engine::Button>()) button->onClick.Add(this, &GameJumpIcon::OnClick);
}

void GameJumpIcon::OnClick() {
    // The platform bridge's JumpToGame takes over here once it exists.
    engine::Debug::Log("JumpToGame " + pkgname);
}
