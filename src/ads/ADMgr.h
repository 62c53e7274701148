#pragma once
// An ad network's manager. Networks plug in by name: the manager class
// "KwBasic.AD.ADMgr_<Network>" and one unit class per kind,
// "KwBasic.AD.<KindBase>_<Network>", each registered with a factory (C++ has
// no lookup of classes by name at run time).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/ADBase.h"
#include "ads/ADCenterConfig.h"
#include "ads/ADTypes.h"

namespace KwBasic::AD {

class ADMgr {
  public:
    virtual ~ADMgr() = default;

    std::function<void(ADMgrType, KwBasic::AD::ADType, const std::string& unitId, int state)> OnStatistic;
    ADMgrType m_type = ADMgrType::ADMOB;
    std::vector<std::shared_ptr<ADBase>> adItems;
    std::shared_ptr<ADConfig> adconfig;
    std::optional<std::map<std::string, KwBasic::AD::ADType>> TypeDic;

    // The manager registered for the network, initialised; null when none is.
    static std::unique_ptr<ADMgr> Creat(ADMgrType type);

    // Makes the unit list and loads the network configuration "<Network>Config_Android".
    virtual void OnInit();
    // Marks every unit for removal and drops them at once (no unload step).
    virtual void Clear();

    KwBasic::AD::ADType GetADType(const std::string& id);
    // A new unit of the kind on a free entry (with that unit id when one is given), loading; null when none.
    std::shared_ptr<ADBase> CreatAD(KwBasic::AD::ADType type, const std::string& id);
    // Runs the main-thread queue, drops units marked for removal, updates the rest.
    void OnUpdate();
    void SendStatistic(int state, KwBasic::AD::ADType adtype, const std::string& id);

    // Registries by full class name, kept by the current runtime.
    using ManagerFactory = std::function<std::unique_ptr<ADMgr>()>;
    using UnitFactory = std::function<std::shared_ptr<ADBase>()>;
    static void RegisterManager(const std::string& fullName, ManagerFactory factory);
    static void RegisterUnit(const std::string& fullName, UnitFactory factory);
    // Registers network `name` under the class names the center looks for:
    // its manager `Mgr` and, for each kind of unit, `Unit<Kind>`.
    template <class Mgr, template <class> class Unit>
    static void RegisterNetwork(const std::string& name) {
        RegisterManager("KwBasic.AD.ADMgr_" + name, [] { return std::make_unique<Mgr>(); });
        RegisterUnit("KwBasic.AD.ADRewardedVideo_" + name,
                     [] { return std::make_shared<Unit<ADRewardedVideo>>(); });
        RegisterUnit("KwBasic.AD.ADInterstitialVideo_" + name,
                     [] { return std::make_shared<Unit<ADInterstitialVideo>>(); });
        RegisterUnit("KwBasic.AD.ADInterstitial_" + name,
                     [] { return std::make_shared<Unit<ADInterstitial>>(); });
        RegisterUnit("KwBasic.AD.ADNative_" + name, [] { return std::make_shared<Unit<ADNative>>(); });
        RegisterUnit("KwBasic.AD.ADBanner_" + name, [] { return std::make_shared<Unit<ADBanner>>(); });
    }

  private:
    std::map<KwBasic::AD::ADType, UnitFactory> ADTypeCache;  // looked up once per kind, found or not
};

}  // namespace KwBasic::AD
