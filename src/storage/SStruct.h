#pragma once
// A record of stored values. Each record type lists its fields once, by name,
// in DeclareFields; binding the record makes a fresh value for every stored
// field and binds it under "<record key>_<field name>":
//
//   struct Profile : SStruct {
//       SInt coins;
//       SString lang;
//       void DeclareFields(SFieldRegistry& r) override {
//           r.Field("coins", coins, SDefAttribute(100));
//           r.Field("lang", lang, SDefAttribute("zh"));
//       }
//   };
//
// A field of any other kind is logged with "<name> no suppot!" and left as it is.
#include <fmt/format.h>

#include <optional>
#include <string>
#include <type_traits>

#include "engine/Log.h"
#include "storage/SBase.h"

namespace KwBasic::Common {

class SFieldRegistry {
  public:
    enum class Pass { Bind, Delete };
    SFieldRegistry(Pass pass, SBase& owner) : pass_(pass), owner_(owner) {}

    template <class M>
    void Field(const char* name, M& member, std::optional<SDefAttribute> def = std::nullopt) {
        if constexpr (std::is_base_of_v<SBase, M>) {
            if (pass_ == Pass::Delete) {
                member.Delete();
                return;
            }
            member = M();
            if (def) {
                if constexpr (std::is_same_v<M, SInt>)
                    member.def = def->intv;
                else if constexpr (std::is_same_v<M, SFloat>)
                    member.def = def->floatv;
                else if constexpr (std::is_same_v<M, SString>)
                    member.def = def->stringv;
            }
            member.Init(owner_.sb, fmt::format("{0}_{1}", owner_.Key(), name));
        } else {
            if (pass_ == Pass::Bind) engine::Debug::LogError(fmt::format("{0} no suppot!", name));
        }
    }

  private:
    Pass pass_;
    SBase& owner_;
};

class SStruct : public SBase {
  public:
    static constexpr const char* ConnctFormat = "{0}_{1}";

    void Read() override {
        if (!sb) return;
        SFieldRegistry r(SFieldRegistry::Pass::Bind, *this);
        DeclareFields(r);
    }
    // Fields write themselves.
    void Write() override {}
    void Delete() override {
        SFieldRegistry r(SFieldRegistry::Pass::Delete, *this);
        DeclareFields(r);
    }

  protected:
    virtual void DeclareFields(SFieldRegistry& r) = 0;
};

}  // namespace KwBasic::Common
