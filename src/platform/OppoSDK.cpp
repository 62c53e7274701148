/*
 * Connects the game to a replaceable platform object: calls go out through Platform(), and answers
 * come back as text messages to the receivers registered in Awake. A receiver takes the key from
 * its message and runs the callback stored under it, where an empty error text means success. The
 * settings, the bridge instance and the platform are kept per engine runtime in g_state. The
 * bridge has to exist before a message can reach it, and Ins() creates it on demand. The code also
 * parses native ad records, chains load, show and reward for rewarded videos, and sends a signed
 * user-info request after login.
 */
#include "platform/OppoSDK.h"

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/CommonTool.h"
#include "core/GameServices.h"
#include "engine/Files.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Messages.h"
#include "engine/Prefs.h"
#include "engine/RuntimeLocal.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "platform/OppoBridge.h"

namespace Debug = engine::Debug;
using nlohmann::json;

namespace {

// Ins() gives the object this name and Awake registers the receivers under it, so a sender has to
// address exactly this text.
constexpr const char* kObjectName = "OppoSDK";

// A receiver argument: the key before the first "_", and the field after it
// (up to the next "_" unless `whole`); no value when there is no "_".
struct Fields {
    std::string key;
    std::optional<std::string> value;
};

// "a_b_c" gives key "a" and value "b", or "b_c" with whole. "a_" gives an empty value, while "a"
// gives no value at all. The cut is at the first underscore, so a key must not contain one.
Fields Split(const std::string& arg, bool whole = false) {
    size_t cut = arg.find('_');
    if (cut == std::string::npos) return {arg, std::nullopt};
    std::string rest = arg.substr(cut + 1);
    // Without a second underscore find returns npos, and substr then keeps the whole rest.
    if (!whole) rest = rest.substr(0, rest.find('_'));
    return {arg.substr(0, cut), std::move(rest)};
}

// An error receiver must never read as success: a missing or empty text
// becomes a reason of its own.
std::string ErrorText(const std::optional<std::string>& value) {
    return value && !value->empty() ? *value : std::string("未知错误");
}

// Runs the callback waiting under the key and tells whether there was an entry. The entry is used
// once: it is moved out and erased before the call, so a callback may store a new one under the
// same key without losing it when this returns. PlayRewardedVideo relies on such nesting, since
// its load callback starts the show for the same id.
template <class Map, class... Args>
bool Deliver(Map& map, const std::string& key, Args&&... args) {
    auto it = map.find(key);
    if (it == map.end()) return false;
    auto callback = std::move(it->second);
    map.erase(it);
    if (callback) callback(std::forward<Args>(args)...);
    return true;
}

void ShowFailure(const std::string& text) {
    if (ITipService* tips = IGameRoot::Root ? IGameRoot::Root->TipService() : nullptr)
        tips->ShowTip(text, 2);
    else
        Debug::LogWarning("rewarded video: " + text);
}

// Returns false when the field is there with the wrong type, and leaves out untouched in that
// case. For an int field, 5 is read, null keeps the default and "5" is refused. A type other than
// string or int is treated as a list of strings.
template <class T>
bool ReadField(const json& j, const char* name, T& out) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return true;  // absent fields keep their defaults
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
    } else if constexpr (std::is_same_v<T, int>) {
        if (!it->is_number_integer()) return false;
    } else {
        if (!it->is_array()) return false;
        for (auto& e : *it)
            if (!e.is_string()) return false;
    }
    out = it->template get<T>();
    return true;
}

}  // namespace

// ---- Native ad records ------------------------------------------------------------

std::shared_ptr<NativeAdRes> NativeAdRes::Parse(const std::string& text) {
    // The false argument turns exceptions off, so broken text comes back as a discarded value and
    // is tested on the next line.
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return nullptr;
    auto res = std::make_shared<NativeAdRes>();
    if (!ReadField(j, "code", res->code) || !ReadField(j, "msg", res->msg)) return nullptr;
    auto list = j.find("adList");
    // A missing or null adList is accepted and gives a record without ads; a value of another type
    // fails the whole parse.
    if (list != j.end() && !list->is_null()) {
        if (!list->is_array()) return nullptr;
        for (auto& a : *list) {
            if (!a.is_object()) return nullptr;
            NativeAdItem item;
            bool ok = ReadField(a, "adId", item.adId) && ReadField(a, "clickBtnTxt", item.clickBtnTxt) &&
                      ReadField(a, "creativeType", item.creativeType) && ReadField(a, "desc", item.desc) &&
                      ReadField(a, "iconUrlList", item.iconUrlList) && ReadField(a, "icon", item.icon) &&
                      ReadField(a, "interactionType", item.interactionType) &&
                      ReadField(a, "logoUrl", item.logoUrl) && ReadField(a, "title", item.title) &&
                      ReadField(a, "imgUrlList", item.imgUrlList);
            // One bad entry rejects the whole record, so a caller gets either the complete list or
            // null.
            if (!ok) return nullptr;
            res->adList.push_back(std::move(item));
        }
    }
    return res;
}

// ---- The immediate platform form ----------------------------------------------------

void ImmediateOppoPlatform::LoadVideo(OppoSDK&, const std::string&, OppoResult OnLoadOver) {
    // Answers before returning, so the caller's callback runs inside its own call. With this
    // platform PlayRewardedVideo goes through load, show and reward in one call stack.
    if (OnLoadOver) OnLoadOver("");
}
void ImmediateOppoPlatform::ShowVideo(OppoSDK&, const std::string&, OppoResult OnShowOver) {
    if (OnShowOver) OnShowOver("");
}
void ImmediateOppoPlatform::LoadInterstitial(OppoSDK&, const std::string&, float, OppoResult callback) {
    if (callback) callback("");
}
void ImmediateOppoPlatform::ShowInterstitial(OppoSDK&, const std::string&, OppoResult callback) {
    if (callback) callback("");
}
void ImmediateOppoPlatform::ReportNativeClick(OppoSDK&, const std::string& id, const std::string& adId) {
    Debug::Log("ReportNativeClick:" + id + "_" + adId);
}
// Reports an empty result without opening a game.
void ImmediateOppoPlatform::JumpToGame(OppoSDK&, const std::string&, OppoResult OnResult) {
    if (OnResult) OnResult("");
}

// ---- Settings -------------------------------------------------------------------

namespace {

// Overwrites just the fields the JSON names, so the others keep the values that s came in with.
void ApplySettingsJson(OppoSDK::Settings& s, const json& j) {
    // An integer is taken as text, so an id written as 123 becomes "123". Other types, null
    // included, leave the field unchanged and log a warning.
    auto take = [&](const char* name, std::string& out) {
        auto it = j.find(name);
        if (it == j.end()) return;
        if (it->is_string())
            out = it->get<std::string>();
        else if (it->is_number_integer())
            out = std::to_string(it->get<long long>());
        else
            Debug::LogWarning(std::string("OppoSDK settings: '") + name + "' is not a text");
    };
    take("ApkName", s.ApkName);
    take("AppKey", s.AppKey);
    take("AppSecret", s.AppSecret);
    take("AppId", s.AppId);
    take("UserInfoHost", s.UserInfoHost);
    take("NATIVE_BANNERID", s.NATIVE_BANNERID);
    take("NATIVE_IMAGEID", s.NATIVE_IMAGEID);
    take("VIDEOID", s.VIDEOID);
    take("INTERSTITIALID", s.INTERSTITIALID);
    take("BANNERID", s.BANNERID);
    auto t = j.find("UserInfoTimeout");
    // Unlike the texts above, a timeout of the wrong type is passed over without a warning.
    if (t != j.end() && t->is_number()) s.UserInfoTimeout = t->get<float>();
}

// A variable that is set wins even when its text is empty, so an empty STACKGAME_OPPO_USERINFOHOST
// switches the user-info request off. The timeout has no variable here.
void ApplyEnvironment(OppoSDK::Settings& s) {
    auto take = [](const char* var, std::string& out) {
        if (const char* v = std::getenv(var)) out = v;
    };
    take("STACKGAME_OPPO_APKNAME", s.ApkName);
    take("STACKGAME_OPPO_APPKEY", s.AppKey);
    take("STACKGAME_OPPO_APPSECRET", s.AppSecret);
    take("STACKGAME_OPPO_APPID", s.AppId);
    take("STACKGAME_OPPO_USERINFOHOST", s.UserInfoHost);
    take("STACKGAME_OPPO_NATIVE_BANNERID", s.NATIVE_BANNERID);
    take("STACKGAME_OPPO_NATIVE_IMAGEID", s.NATIVE_IMAGEID);
    take("STACKGAME_OPPO_VIDEOID", s.VIDEOID);
    take("STACKGAME_OPPO_INTERSTITIALID", s.INTERSTITIALID);
    take("STACKGAME_OPPO_BANNERID", s.BANNERID);
}

// What the bridge keeps between calls, one per engine runtime: a new runtime
// reads the settings of its own data folder and starts with the immediate form.
struct BridgeState {
    // Empty until settings() is first called, which is what triggers the read.
    std::optional<OppoSDK::Settings> settings;
    engine::Ref<OppoSDK> instance;
    std::unique_ptr<IOppoPlatform> platform = std::make_unique<ImmediateOppoPlatform>();
};
engine::RuntimeLocal<BridgeState> g_state;

}  // namespace

// Reads the settings on first use and then returns the same changeable object, so later edits to
// the file or the environment are not picked up within this runtime.
OppoSDK::Settings& OppoSDK::settings() {
    std::optional<Settings>& s = g_state.Get().settings;
    if (!s) s = ReadSettings(SettingsPath());
    return *s;
}

// Puts the settings file beside the preferences: "/data/prefs" gives "/data/settings.json", and a
// path without a slash gives "./settings.json". With no preferences path the result is empty.
std::string OppoSDK::SettingsPath() {
    std::string prefs = engine::PlayerPrefs::Path();
    if (prefs.empty()) return {};
    size_t slash = prefs.find_last_of('/');
    return (slash == std::string::npos ? std::string(".") : prefs.substr(0, slash)) + "/settings.json";
}

// Applies three layers in order: built-in defaults, then the file, then the environment, with the
// later one winning. A broken file costs a warning and its own layer, and the environment is still
// applied.
OppoSDK::Settings OppoSDK::ReadSettings(const std::string& file) {
    Settings s;
    if (std::optional<std::string> text = engine::files::ReadOptional(file, "OppoSDK settings")) {
        // The last argument lets the file contain comments.
        json j = json::parse(*text, nullptr, false, true);
        if (j.is_discarded() || !j.is_object())
            Debug::LogWarning("OppoSDK settings: " + file + " is not a JSON object");
        else {
            auto section = j.find("OppoSDK");
            // The values may sit in an "OppoSDK" object or directly at the top level; when the
            // section is an object, the top level is not read.
            ApplySettingsJson(s, section != j.end() && section->is_object() ? *section : j);
        }
    }
    ApplyEnvironment(s);
    return s;
}

// ---- The bridge object ------------------------------------------------------------

OppoSDK* OppoSDK::Ins() {
    // A reference into the runtime's state, so the assignment below stores the new bridge for
    // later calls. When the stored one is gone, get() gives null and another is created.
    engine::Ref<OppoSDK>& instance = g_state.Get().instance;
    if (OppoSDK* sdk = instance.get()) return sdk;
    engine::GameObject* go = engine::GameObject::Create(kObjectName);
    // Keeps the bridge, with its receivers and waiting callbacks, across scene changes.
    engine::DontDestroyOnLoad(go);
    instance = engine::Ref<OppoSDK>(go->AddComponent<OppoSDK>());
    return instance.get();
}

// Uses Find instead of Get and Ins, so asking creates neither the state nor a bridge; code that
// must not bring the bridge to life can use it.
OppoSDK* OppoSDK::Existing() {
    BridgeState* state = g_state.Find();
    return state ? state->instance.get() : nullptr;
}

// Returned by reference so that a caller can install another platform. The outgoing methods call
// through it directly, so it must hold one whenever they run.
std::unique_ptr<IOppoPlatform>& OppoSDK::Platform() {
    return g_state.Get().platform;
}

void OppoSDK::Awake() {
    auto add = [this](const char* method, void (OppoSDK::*receiver)(const std::string&)) {
        // The handler keeps a Ref instead of a bare pointer, so a message that comes after the
        // bridge is destroyed is ignored.
        engine::Ref<OppoSDK> self(this);
        receiverTokens_.push_back(
            engine::PlatformMessages::Register(kObjectName, method, [self, receiver](const std::string& arg) {
                if (OppoSDK* s = self.get()) (s->*receiver)(arg);
            }));
    };
    // The strings are the names a sender has to match letter for letter, odd spellings included.
    // Renaming a receiver method must leave its string as it is.
    add("OnLoginSuccess", &OppoSDK::OnLoginSuccess);
    add("OnLoginFail", &OppoSDK::OnLoginFail);
    add("OnBannerClose", &OppoSDK::OnBannerClose);
    add("OnVideoLoad", &OppoSDK::OnVideoLoad);
    add("OnVideoErro", &OppoSDK::OnVideoErro);
    add("OnVideoClose", &OppoSDK::OnVideoClose);
    add("OnInterstitiaLoad", &OppoSDK::OnInterstitiaLoad);
    add("OnInterstitiaErro", &OppoSDK::OnInterstitiaErro);
    add("OnInterstitiaClose", &OppoSDK::OnInterstitiaClose);
    add("OnNativeLoad", &OppoSDK::OnNativeLoad);
    add("OnNativeError", &OppoSDK::OnNativeError);
    add("OnJumpGameResulte", &OppoSDK::OnJumpGameResulte);
}

void OppoSDK::OnDestroy() {
    // Tokens of receivers a newer bridge has replaced are already gone.
    for (int token : receiverTokens_) engine::PlatformMessages::Unregister(token);
    receiverTokens_.clear();
}

// ---- Outgoing ----------------------------------------------------------------------

void OppoSDK::Init() {
    // Like the calls below, this hands the bridge itself to the platform, which can then work with
    // the instance the call was made on.
    Platform()->Init(*this);
}
void OppoSDK::LoadVideo(const std::string& id, OppoResult OnLoadOver) {
    Platform()->LoadVideo(*this, id, std::move(OnLoadOver));
}
void OppoSDK::ShowVideo(const std::string& id, OppoResult OnShowOver) {
    Platform()->ShowVideo(*this, id, std::move(OnShowOver));
}
void OppoSDK::LoadInterstitial(const std::string& id, float durtime, OppoResult callback) {
    Platform()->LoadInterstitial(*this, id, durtime, std::move(callback));
}
void OppoSDK::ShowInterstitial(const std::string& id, OppoResult callback) {
    Platform()->ShowInterstitial(*this, id, std::move(callback));
}
void OppoSDK::LoadBanner(const std::string& id, int top, int left, int width, int height,
                         std::function<void()> OnHide) {
    Platform()->LoadBanner(*this, id, top, left, width, height, std::move(OnHide));
}
void OppoSDK::HideBanner(const std::string& id) {
    Platform()->HideBanner(*this, id);
}
void OppoSDK::LoadNative(const std::string& id, NativeResult callback) {
    Platform()->LoadNative(*this, id, std::move(callback));
}
void OppoSDK::ReportNativeShow(const std::string& id, const std::string& adId) {
    Platform()->ReportNativeShow(*this, id, adId);
}
void OppoSDK::ReportNativeClick(const std::string& id, const std::string& adId) {
    Platform()->ReportNativeClick(*this, id, adId);
}
void OppoSDK::JumpToGame(const std::string& pkgName, OppoResult OnResult) {
    Platform()->JumpToGame(*this, pkgName, std::move(OnResult));
}
void OppoSDK::VibrateShort() {
    Platform()->VibrateShort(*this);
}

// Loads the video, shows it, and runs onWatched when both steps report an empty error. A failure
// in either step goes to ShowFailure and ends the chain without a reward. With no slot configured
// nothing is loaded and onWatched is not called.
void OppoSDK::PlayRewardedVideo(std::function<void()> onWatched) {
    std::optional<std::string> slot = IGameRoot::Root ? IGameRoot::Root->RewardedVideoId() : std::nullopt;
    if (!slot) {
        Debug::LogWarning("rewarded video: no game root or ad configuration");
        return;
    }
    std::string id = *slot;
    // The id and the callback are captured by value because the answer may come long after this
    // call has returned. The inner step asks Ins() again, so it works even if the bridge was
    // replaced in between.
    Ins()->LoadVideo(id, [id, onWatched = std::move(onWatched)](const std::string& loadError) {
        if (!loadError.empty()) {
            ShowFailure(loadError);
            return;
        }
        Ins()->ShowVideo(id, [onWatched](const std::string& showError) {
            if (!showError.empty()) {
                ShowFailure(showError);
                return;
            }
            if (!onWatched) return;
            engine::PlayerPrefs::Transaction reward;  // a reward of several keys lands whole
            onWatched();
        });
    });
}

// ---- Receivers ---------------------------------------------------------------------

void OppoSDK::OnLoginSuccess(const std::string& arg) {
    Debug::Log("OnLoginSuccess:");
    // Stored before the routine starts, because UserInfoRoutine takes its copy from here.
    m_token = arg;
    // With no service configured the game talks to nobody.
    if (settings().UserInfoHost.empty()) {
        Debug::Log("OppoSDK: no user-info host is set; the user-info request is not made");
        return;
    }
    StartCoroutine(UserInfoRoutine());
}

void OppoSDK::OnLoginFail(const std::string& arg) {
    Debug::Log("OnLoginFail:" + arg);
}

void OppoSDK::OnBannerClose(const std::string& arg) {
    // Deliver is not used, as it would erase the entry; here a second close of the same banner
    // runs the callback again. The whole argument is the key.
    auto it = _bannerCallDic.find(arg);
    if (it == _bannerCallDic.end()) return;
    auto callback = it->second;  // the entry stays; the callback may change the map
    if (callback) callback();
}

void OppoSDK::OnVideoLoad(const std::string& arg) {
    Debug::Log("OnVideoLoad:" + arg);
    // The whole message is the id, and the empty text tells the callback that the load succeeded.
    Deliver(_videoCallDic, arg, std::string());
}

void OppoSDK::OnVideoErro(const std::string& arg) {
    Debug::Log("OnVideoErro:" + arg);
    Fields f = Split(arg);
    Deliver(_videoCallDic, f.key, ErrorText(f.value));
}

void OppoSDK::OnVideoClose(const std::string& arg) {
    Debug::Log("OnVideoClose:" + arg);
    Fields f = Split(arg);
    // "7_1" counts as watched to the end and gives an empty error. "7_0" gives "noover", and so
    // does a bare "7", since an empty optional does not equal "1".
    Deliver(_videoCallDic, f.key, f.value == "1" ? std::string() : std::string("noover"));
}

void OppoSDK::OnInterstitiaLoad(const std::string& arg) {
    Debug::Log("OnInterstitiaLoad:" + arg);
    Deliver(_InterstitialCallDic, arg, std::string());
}

void OppoSDK::OnInterstitiaErro(const std::string& arg) {
    Debug::Log("OnInterstitiaErro:" + arg);
    Fields f = Split(arg);
    Deliver(_InterstitialCallDic, f.key, ErrorText(f.value));
}

void OppoSDK::OnInterstitiaClose(const std::string& arg) {
    Debug::Log("OnInterstitiaClose:" + arg);
    // Stamped before the callback runs, so code reached from it already sees the time of this
    // close.
    interstitaltimer = static_cast<float>(engine::Time::time);
    Deliver(_InterstitialCallDic, arg, std::string());
}

void OppoSDK::OnNativeLoad(const std::string& arg) {
    Debug::Log("OnNativeLoad:" + arg);
    // The rest is kept whole because the JSON may contain underscores itself: in 5_{"adId":"a_b"}
    // a cut at the second one would break the record.
    Fields f = Split(arg, true);
    // Missing or unreadable JSON gives a null record but is still delivered with an empty error,
    // so a callback has to check the record too, as Native_Banner does.
    std::shared_ptr<NativeAdRes> res = f.value ? NativeAdRes::Parse(*f.value) : nullptr;
    if (_nativeCallDic.count(f.key)) Debug::Log("DoNativeAction");
    Deliver(_nativeCallDic, f.key, std::string(), res);
}

void OppoSDK::OnNativeError(const std::string& arg) {
    Debug::Log("OnNativeError:" + arg);
    Fields f = Split(arg);
    if (_nativeCallDic.count(f.key)) Debug::Log("DoNativeAction");
    Deliver(_nativeCallDic, f.key, ErrorText(f.value), std::shared_ptr<NativeAdRes>());
}

void OppoSDK::OnJumpGameResulte(const std::string& arg) {
    Fields f = Split(arg);
    Deliver(_jumpgameCallDic, f.key, f.value.value_or(std::string()));
}

// ---- The signed user-info request ---------------------------------------------------

std::string OppoSDK::TimeStampNow() {
    // Milliseconds since the system clock's epoch, as decimal text.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return std::to_string(ms.count());
}

// Builds the text to be hashed, in the form appKey=K&appSecret=S&pkgName=P&timeStamp=T&token=N.
// The order is part of the result, as swapping two pairs would change the signature. Values go in
// unescaped, unlike in UserInfoUrl.
std::string OppoSDK::SignText(const std::string& timeStamp, const std::string& token) {
    const Settings& s = settings();
    const std::pair<const char*, const std::string*> params[] = {{"appKey", &s.AppKey},
                                                                 {"appSecret", &s.AppSecret},
                                                                 {"pkgName", &s.ApkName},
                                                                 {"timeStamp", &timeStamp},
                                                                 {"token", &token}};
    std::string text;
    for (auto& [key, value] : params) {
        if (!text.empty()) text += '&';
        text += key;
        text += '=';
        text += *value;
    }
    return text;
}

std::string OppoSDK::Sign(const std::string& signText) {
    std::string hex = KwBasic::Common::CommonTool::GetMD5String(signText);
    // Upper-cases the hex digits, so "9a0b" becomes "9A0B". The cast to unsigned char is needed
    // because toupper is undefined for negative values.
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

std::string OppoSDK::UserInfoUrl(const std::string& timeStamp, const std::string& token,
                                 const std::string& sign) {
    auto esc = &engine::Http::EscapeQueryValue;
    // The scheme is added here, so UserInfoHost must be given without one. The app secret goes
    // into the signature and is not a parameter of its own.
    return "https://" + settings().UserInfoHost +
           "/instant-game-open/userInfo?pkgName=" + esc(settings().ApkName) + "&timeStamp=" + esc(timeStamp) +
           "&token=" + esc(token) + "&sign=" + esc(sign) + "&version=1.0.0";
}

engine::Routine OppoSDK::UserInfoRoutine() {
    // Taken once and used for both the signature and the address; a second reading could differ by
    // a millisecond and the two would no longer agree.
    std::string stamp = TimeStampNow();
    std::string token = m_token;
    std::string url = UserInfoUrl(stamp, token, Sign(SignText(stamp, token)));
    auto request = std::make_shared<engine::HttpRequest>();
    request->url = url;
    request->headers.emplace_back("Content-Type", "application/json");
    // A silent server must not hold the routine for ever.
    request->timeout = settings().UserInfoTimeout;
    engine::Http::Send(request);
    // Ending early (the bridge destroyed) stops the transfer too.
    struct AbortOnExit {
        // A reference to the routine's own pointer, so once request is reset below the guard finds
        // null and does nothing.
        engine::HttpRequestPtr& r;
        ~AbortOnExit() {
            if (r && !r->isDone) r->Abort();
        }
    } guard{request};
    while (true) {
        // Tested before the wait, so a request that is already finished is handled without losing
        // a frame.
        if (request->isDone) {
            bool answered = request->ok();
            std::string body = request->text();
            // The answer and the body are copied out first, because the request may be gone after
            // this line.
            request.reset();
            if (!answered) {
                Debug::Log("OppoSDK: the user-info request failed");
                co_return;
            }
            // A broken reply that happens to name the key is no answer.
            bool hasUser = body.find("userInfo") != std::string::npos && nlohmann::json::accept(body);
            if (hasUser && OnUserInfoBack) OnUserInfoBack();
            co_return;
        }
        co_await engine::NextFrame();
    }
}

// ---- The game root's bridge ----------------------------------------------------------

void OppoPlatformBridge::Init() {
    // Ins() creates the bridge if there is none yet, so start-up also brings it into being before
    // the platform's Init runs.
    OppoSDK::Ins()->Init();
}
void OppoPlatformBridge::Shake() {
    // One line per request, at the detail level: a match asks hundreds of times.
    engine::Debug::Log("vibrate", engine::Debug::Detail::Fine);
    OppoSDK::Ins()->VibrateShort();
}
