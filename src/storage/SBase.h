#pragma once
// Typed values bound to keys of a key-value store: a value reads itself when
// it is bound and writes itself whenever it changes, so memory and store stay
// in step without a save step.
#include <memory>
#include <string>
#include <utility>

namespace KwBasic::Common {

// The store the values live in.
class StorageBase {
  public:
    virtual ~StorageBase() = default;
    virtual void SetInt(const std::string& key, int v) = 0;
    virtual void SetFloat(const std::string& key, float v) = 0;
    virtual void SetSrting(const std::string& key, const std::string& v) = 0;
    virtual int GetInt(const std::string& key, int def) = 0;
    virtual float GetFloat(const std::string& key, float def) = 0;
    virtual std::string GetSrting(const std::string& key, const std::string& def) = 0;
    // Nothing when the key is absent.
    virtual void Delete(const std::string& key) = 0;
    virtual void Save() = 0;
};

// The engine's preference store: every set is committed before it returns.
class PrefsStorage : public StorageBase {
  public:
    void SetInt(const std::string& key, int v) override;
    void SetFloat(const std::string& key, float v) override;
    void SetSrting(const std::string& key, const std::string& v) override;
    int GetInt(const std::string& key, int def) override;
    float GetFloat(const std::string& key, float def) override;
    std::string GetSrting(const std::string& key, const std::string& def) override;
    void Delete(const std::string& key) override;
    void Save() override;
};

class SBase {
  public:
    virtual ~SBase() = default;

    // Binds to a store and a key, then reads what is stored there.
    void Init(std::shared_ptr<StorageBase> store, std::string k) {
        sb = std::move(store);
        key = std::move(k);
        OnInit();
    }
    const std::string& Key() const { return key; }
    bool Bound() const { return sb != nullptr; }
    void Save() {
        if (sb) sb->Save();
    }

    virtual void OnInit() { Read(); }
    virtual void Write() = 0;
    virtual void Read() = 0;
    virtual void Delete() = 0;

    std::shared_ptr<StorageBase> sb;

  protected:
    std::string key;
};

// One stored scalar; the store calls differ by type only.
template <class V>
class SValue : public SBase {
  public:
    SValue() = default;
    explicit SValue(V d) : value(d), def(std::move(d)) {}

    const V& Value() const { return value; }
    // A value equal to the current one is not written again.
    void SetValue(const V& v) {
        if (v == value) return;
        value = v;
        Write();
    }
    const V& Def() const { return def; }
    void SetDef(const V& d) { def = d; }

    void Read() override {
        if (!sb) return;
        if constexpr (std::is_same_v<V, int>)
            value = sb->GetInt(key, def);
        else if constexpr (std::is_same_v<V, float>)
            value = sb->GetFloat(key, def);
        else
            value = sb->GetSrting(key, def);
    }
    void Write() override {
        if (!sb) return;
        if constexpr (std::is_same_v<V, int>)
            sb->SetInt(key, value);
        else if constexpr (std::is_same_v<V, float>)
            sb->SetFloat(key, value);
        else
            sb->SetSrting(key, value);
    }
    void Delete() override {
        if (sb) sb->Delete(key);
        value = def;
    }

    V value{};
    V def{};
};

using SInt = SValue<int>;
using SFloat = SValue<float>;
using SString = SValue<std::string>;

// A field's default in a record's field list; one of the three is used, by the field's type.
struct SDefAttribute {
    SDefAttribute() = default;
    SDefAttribute(int v) : intv(v) {}
    SDefAttribute(float v) : floatv(v) {}
    SDefAttribute(const char* v) : stringv(v) {}
    SDefAttribute(std::string v) : stringv(std::move(v)) {}
    int intv = 0;
    float floatv = 0;
    std::string stringv;
};

}  // namespace KwBasic::Common
