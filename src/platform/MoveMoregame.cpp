/*
 * Drives a scroll list at constant speed: Update sets the velocity every frame, and the list's
 * position callback flips its sign on reaching either end, 0 or 1. Between the ends the direction
 * stays as it was.
 */
#include "platform/MoveMoregame.h"

#include "engine/GameObject.h"

void MoveMoregame::Awake() {
    m_scroll =
        engine::Ref<engine::ScrollRect>(gameObject()->GetComponentInChildren<engine::ScrollRect>(true));
    if (m_scroll) m_scroll->onValueChanged.Add(this, &MoveMoregame::OnValueChanged);
    _speed = {0, -movespeed};
}

void MoveMoregame::Update() {
    if (m_scroll) m_scroll->set_velocity(_speed);
}

void MoveMoregame::OnDestroy() {
    if (m_scroll) m_scroll->onValueChanged.Remove(this, &MoveMoregame::OnValueChanged);
}

void MoveMoregame::OnValueChanged(engine::Vector2 position) {
    if (position.y <= 0)
        _speed.y = -movespeed;
    else if (position.y >= 1)
        _speed.y = movespeed;
}
