// XML text read by XmlTool into a configuration type registered for ConfigMgr
// (no game type is read from XML yet), one with every kind of field the tool
// reads: numbers of each width, a ranged one, booleans, an enum, strings,
// lists of numbers and strings, a list of lists, records with lists inside,
// and a field kept as JSON text. A refused text gives an error; a record that reads writes
// text that reads back to the same record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigMgr.h"
#include "core/XmlTool.h"
#include "engine/Math.h"
#include "support.h"

namespace {

using KwBasic::Common::CfgAttribute;
using KwBasic::Common::XmlError;
using KwBasic::Common::XmlTool;

enum class Tier { low = 0, mid = 1, high = 5 };

struct Prize {
    std::string name;
    int gold = 0;
    bool rare = false;
    std::vector<float> weights;
    template <class F>
    static void Reflect(F& f) {
        f.Field("name", &Prize::name);
        f.Field("gold", &Prize::gold);
        f.Field("rare", &Prize::rare);
        f.Field("weights", &Prize::weights);
    }
};

struct FuzzRecord {
    int level = 1;
    unsigned count = 0;
    long long big = 0;
    uint8_t small = 0;
    float speed = 0.5f;
    double ratio = 0;
    bool open = false;
    Tier tier = Tier::low;
    std::string title = "none";
    std::vector<int> bricks;
    std::vector<std::string> tags;
    std::vector<double> marks;
    std::vector<std::vector<int>> grid;
    std::vector<Prize> prizes;
    Prize first;
    engine::Vector2 anchor;
    template <class F>
    static void Reflect(F& f) {
        f.Field("level", &FuzzRecord::level, 0, 999);
        f.Field("count", &FuzzRecord::count);
        f.Field("big", &FuzzRecord::big);
        f.Field("small", &FuzzRecord::small);
        f.Field("speed", &FuzzRecord::speed);
        f.Field("ratio", &FuzzRecord::ratio);
        f.Field("open", &FuzzRecord::open);
        f.Field("tier", &FuzzRecord::tier);
        f.Field("title", &FuzzRecord::title);
        f.Field("bricks", &FuzzRecord::bricks);
        f.Field("tags", &FuzzRecord::tags);
        f.Field("marks", &FuzzRecord::marks);
        f.Field("grid", &FuzzRecord::grid);
        f.Field("prizes", &FuzzRecord::prizes);
        f.Field("first", &FuzzRecord::first);
        f.Field("anchor", &FuzzRecord::anchor);
    }
};

const CfgAttribute& Registered() {
    static const CfgAttribute* attr = [] {
        CfgAttribute::Register<FuzzRecord>("Assets/Resources/Cfg/FuzzRecord.xml");
        return CfgAttribute::Of<FuzzRecord>();
    }();
    if (!attr || !attr->fromXml) fuzz::Fail("the record type is not registered");
    return *attr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::unique_ptr<FuzzRecord> rec = XmlTool::TryLoadFromXml<FuzzRecord>(text, error);

    // ConfigMgr's reader of the type agrees with it, throwing the same error.
    std::string thrown;
    try {
        Registered().fromXml(text);
    } catch (const XmlError& e) {
        thrown = e.what();
    }
    if (text.empty()) {
        if (rec || !error.empty()) fuzz::Fail("empty text is not plain nothing");
        return 0;
    }
    if (!rec) {
        if (error.empty()) fuzz::Fail("a refused text without an error");
        if (thrown != error) fuzz::Fail("ConfigMgr's reader refuses otherwise: " + thrown + " / " + error);
        return 0;
    }
    if (!error.empty() || !thrown.empty()) fuzz::Fail("a record read with an error: " + error + thrown);
    if (rec->level < 0 || rec->level > 999) fuzz::Fail("a ranged field out of its range");

    std::optional<std::string> once = XmlTool::SaveToXml(rec.get());
    if (!once) fuzz::Fail("a record read does not write");
    std::unique_ptr<FuzzRecord> back = XmlTool::TryLoadFromXml<FuzzRecord>(*once, error);
    if (!back) fuzz::Fail("a record's own text does not read back: " + error + "\n" + *once);
    std::optional<std::string> twice = XmlTool::SaveToXml(back.get());
    if (twice != once)
        fuzz::Fail("a record does not read back the same:\n" + *once + "\n" + twice.value_or(""));
    return 0;
}
