#pragma once
// A stored list of player entries (strings) under one key.
#include <string>

#include "storage/SLinkList.h"
#include "storage/SStruct.h"

namespace KwBasic::Common {

class MPlayerData : public SStruct {
  public:
    // Binds itself to the preference store under `key`.
    explicit MPlayerData(const std::string& key);

    SString* AddItem(const std::string& v);
    SString* GetItem(const std::string& value) const;
    void RemoveItem(const std::string& v);

    SLinkList<SString> playerData;

  protected:
    void DeclareFields(SFieldRegistry& r) override { r.Field("playerData", playerData); }
};

}  // namespace KwBasic::Common
