/*
 * Keeps one KwSDK component on a persistent object, made on first use and remade after it is
 * destroyed.
 */
#include "platform/KwSDK.h"

#include "engine/GameObject.h"

namespace {
engine::Ref<KwSDK> g_kwsdk;
}

KwSDK* KwSDK::Ins() {
    if (KwSDK* k = g_kwsdk.get()) return k;
    engine::GameObject* go = engine::GameObject::Create("KwSDK");
    engine::DontDestroyOnLoad(go);
    g_kwsdk = engine::Ref<KwSDK>(go->AddComponent<KwSDK>());
    return g_kwsdk.get();
}
