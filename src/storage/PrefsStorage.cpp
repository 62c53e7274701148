/*
 * Forwards each store call to the engine's PlayerPrefs under the same key. It holds no state, so
 * separate instances see the same data.
 */
#include "engine/Prefs.h"
#include "storage/SBase.h"

namespace KwBasic::Common {

using engine::PlayerPrefs;

void PrefsStorage::SetInt(const std::string& key, int v) {
    PlayerPrefs::SetInt(key, v);
}
void PrefsStorage::SetFloat(const std::string& key, float v) {
    PlayerPrefs::SetFloat(key, v);
}
void PrefsStorage::SetSrting(const std::string& key, const std::string& v) {
    PlayerPrefs::SetString(key, v);
}
int PrefsStorage::GetInt(const std::string& key, int def) {
    return PlayerPrefs::GetInt(key, def);
}
float PrefsStorage::GetFloat(const std::string& key, float def) {
    return PlayerPrefs::GetFloat(key, def);
}
std::string PrefsStorage::GetSrting(const std::string& key, const std::string& def) {
    return PlayerPrefs::GetString(key, def);
}
void PrefsStorage::Delete(const std::string& key) {
    // Keeps the store's rule that deleting an absent key does nothing; SLinkList relies on it when
    // it deletes link keys that may not exist.
    if (PlayerPrefs::HasKey(key)) PlayerPrefs::DeleteKey(key);
}
void PrefsStorage::Save() {
    PlayerPrefs::Save();
}

}  // namespace KwBasic::Common
