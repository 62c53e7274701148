/*
 * Keeps strings in a preference-backed list whose elements write themselves, and finds them by
 * comparing text.
 */
#include "storage/MPlayerData.h"

#include <memory>

namespace KwBasic::Common {

MPlayerData::MPlayerData(const std::string& key) {
    Init(std::make_shared<PrefsStorage>(), key);
}

SString* MPlayerData::AddItem(const std::string& v) {
    SString* item = playerData.AddLast();
    item->SetValue(v);
    return item;
}

SString* MPlayerData::GetItem(const std::string& value) const {
    return playerData.Find([&](const SString& s) { return s.Value() == value; });
}

void MPlayerData::RemoveItem(const std::string& v) {
    // Duplicates are allowed, so only the first match goes; a missing value changes nothing.
    if (SString* item = GetItem(v)) playerData.Remove(item);
}

}  // namespace KwBasic::Common
