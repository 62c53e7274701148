// The platform bridge: its persistent object, the receivers and their
// argument splitting, the native-ad records and the immediate platform form.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "core/CommonTool.h"
#include "engine/GameObject.h"
#include "engine/Http.h"
#include "platform/KwSDK.h"
#include "platform/OppoBridge.h"
#include "platform_fixture.h"
#include "support/start_scene.h"

using engine::GameObject;

namespace {

// Sends receiver messages to the bridge by name and checks what the waiting callbacks are given. A
// callback is stored under a unit id or package name; a message carries that key, often followed
// by an underscore and more fields, and the receiver finds the callback, removes it and calls it.
// For videos, interstitials and jumps an empty result text means success. Banner callbacks differ
// in that they stay stored. The other tests cover the JSON parser by itself, the immediate form,
// which answers inside the call, and the way from the game root to the bridge and the phone
// queries.
class OppoBridgeTest : public PlatformTest {};

TEST_F(OppoBridgeTest, InsIsOnePersistentObjectMadeAgainAfterDestruction) {
    OppoSDK* a = OppoSDK::Ins();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(OppoSDK::Ins(), a);
    EXPECT_EQ(a->gameObject()->name(), "OppoSDK");
    EXPECT_EQ(GameObject::Find("OppoSDK"), a->gameObject());
    // A scene change keeps it.
    engine::Scene::Current().Clear();
    EXPECT_EQ(OppoSDK::Existing(), a);
    // No callback waits for unit 1, so true only says that a receiver was found, not that anyone
    // was told.
    EXPECT_TRUE(Send("OnVideoLoad", "1"));

    engine::DestroyImmediate(a->gameObject());
    // Existing() only looks, while Ins() would make a new bridge at once and hide that the old one
    // is gone.
    EXPECT_EQ(OppoSDK::Existing(), nullptr);
    EXPECT_FALSE(Send("OnVideoLoad", "1")) << "a destroyed bridge leaves no receiver behind";
    OppoSDK* b = OppoSDK::Ins();
    ASSERT_NE(b, nullptr);
    // A new object may get the address of the destroyed one, so the check asks IsAlive() instead
    // of comparing b with a.
    EXPECT_TRUE(b->IsAlive());
    EXPECT_TRUE(Send("OnVideoLoad", "1"));
}

TEST_F(OppoBridgeTest, EveryReceiverIsReachableByName) {
    // The receivers come and go with the bridge object, so it has to exist before its methods are
    // listed.
    OppoSDK::Ins();
    // Messages find their receiver by text, so these spellings, OnVideoErro and OnJumpGameResulte
    // included, must match the registered names exactly.
    for (const char* m : {"OnLoginSuccess", "OnLoginFail", "OnBannerClose", "OnVideoLoad", "OnVideoErro",
                          "OnVideoClose", "OnInterstitiaLoad", "OnInterstitiaErro", "OnInterstitiaClose",
                          "OnNativeLoad", "OnNativeError", "OnJumpGameResulte"}) {
        auto methods = engine::PlatformMessages::Methods("OppoSDK");
        EXPECT_NE(std::find(methods.begin(), methods.end(), m), methods.end()) << m;
    }
}

// One receiver call against a pending callback under `key`.
struct ReceiverCase {
    const char* method;
    const char* arg;
    const char* key;                       // where the callback waits
    std::optional<std::string> delivered;  // the result text it gets, or none: not called
    const char* logLine;                   // nullptr: nothing logged
};

// GoogleTest finds this overload by the argument's type and uses it to name the case in a failure
// message, in place of raw bytes.
void PrintTo(const ReceiverCase& c, std::ostream* os) {
    *os << c.method << "(\"" << c.arg << "\")";
}

class ReceiverSplitting : public OppoBridgeTest, public ::testing::WithParamInterface<ReceiverCase> {};

TEST_P(ReceiverSplitting, DeliversTheRightFieldToTheRightKey) {
    const ReceiverCase& c = GetParam();
    OppoSDK* sdk = OppoSDK::Ins();
    // Stays without a value until the callback runs, so one comparison with delivered covers both
    // the text and the case of no call.
    std::optional<std::string> got;
    int calls = 0;
    OppoResult cb = [&](const std::string& e) {
        got = e;
        ++calls;
    };
    std::string method = c.method;
    // rfind with position 0 is a starts-with test. Load, error and close messages of one kind
    // share a map, so the prefix of the method name is enough to pick it.
    if (method.rfind("OnVideo", 0) == 0)
        sdk->_videoCallDic[c.key] = cb;
    else if (method.rfind("OnInterstitia", 0) == 0)
        sdk->_InterstitialCallDic[c.key] = cb;
    else
        sdk->_jumpgameCallDic[c.key] = cb;

    // Capture starts after Ins() and the registration, so the count of lines below covers the
    // receiver alone.
    LogCapture log;
    ASSERT_TRUE(Send(c.method, c.arg));
    EXPECT_EQ(got, c.delivered);
    if (c.delivered) {
        EXPECT_EQ(calls, 1);
        // Only one map was filled, so all three must be empty whichever method the case uses.
        EXPECT_TRUE(sdk->_videoCallDic.empty() && sdk->_InterstitialCallDic.empty() &&
                    sdk->_jumpgameCallDic.empty())
            << "a delivered callback is removed";
    }
    if (c.logLine) {
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0], c.logLine);
    } else {
        EXPECT_TRUE(log.lines().empty());
    }
}

// Receivers cut the argument at every underscore and use the first two fields. 123_bad_thing
// becomes 123, bad and thing, so only bad is delivered. A video close counts as watched only if
// the second field is exactly 1: 123_1_0 gives 1 and an empty result, while 123_10 gives 10 and
// the result noover. A key that nobody waits under is still logged but calls nothing. The jump
// receiver logs nothing in either case.
INSTANTIATE_TEST_SUITE_P(
    Table, ReceiverSplitting,
    ::testing::Values(
        ReceiverCase{"OnVideoLoad", "123", "123", "", "OnVideoLoad:123"},
        ReceiverCase{"OnVideoLoad", "999", "123", std::nullopt, "OnVideoLoad:999"},
        ReceiverCase{"OnVideoErro", "123_bad_thing", "123", "bad", "OnVideoErro:123_bad_thing"},
        ReceiverCase{"OnVideoErro", "123_网络错误", "123", "网络错误", "OnVideoErro:123_网络错误"},
        // No error text must still read as a failure.
        ReceiverCase{"OnVideoErro", "123", "123", "未知错误", "OnVideoErro:123"},
        ReceiverCase{"OnVideoErro", "123_", "123", "未知错误", "OnVideoErro:123_"},
        ReceiverCase{"OnVideoClose", "123_1", "123", "", "OnVideoClose:123_1"},
        ReceiverCase{"OnVideoClose", "123_0", "123", "noover", "OnVideoClose:123_0"},
        ReceiverCase{"OnVideoClose", "123_x", "123", "noover", "OnVideoClose:123_x"},
        ReceiverCase{"OnVideoClose", "123_1_0", "123", "", "OnVideoClose:123_1_0"},
        ReceiverCase{"OnVideoClose", "123_10", "123", "noover", "OnVideoClose:123_10"},
        ReceiverCase{"OnVideoClose", "123", "123", "noover", "OnVideoClose:123"},
        ReceiverCase{"OnInterstitiaLoad", "77", "77", "", "OnInterstitiaLoad:77"},
        ReceiverCase{"OnInterstitiaErro", "77_no_fill", "77", "no", "OnInterstitiaErro:77_no_fill"},
        ReceiverCase{"OnInterstitiaErro", "77", "77", "未知错误", "OnInterstitiaErro:77"},
        ReceiverCase{"OnInterstitiaClose", "77", "77", "", "OnInterstitiaClose:77"},
        ReceiverCase{"OnJumpGameResulte", "com.a.b", "com.a.b", "", nullptr},
        ReceiverCase{"OnJumpGameResulte", "com.a.b_not installed_x", "com.a.b", "not installed", nullptr},
        ReceiverCase{"OnJumpGameResulte", "com.other", "com.a.b", std::nullopt, nullptr}));

TEST_F(OppoBridgeTest, ASecondAnswerForTheSameUnitDoesNothing) {
    OppoSDK* sdk = OppoSDK::Ins();
    int calls = 0;
    sdk->_videoCallDic["5"] = [&](const std::string&) { ++calls; };
    Send("OnVideoLoad", "5");
    Send("OnVideoLoad", "5");
    // Load and close look in the same map, so the first load answer has already used up the
    // callback that this message would need.
    Send("OnVideoClose", "5_1");
    EXPECT_EQ(calls, 1);
}

TEST_F(OppoBridgeTest, ACallbackThatRegistersAgainUnderItsKeyIsKept) {
    // Delivery removes first, then calls: a load callback that goes on to
    // show (and so parks a new callback under the same unit) keeps it.
    OppoSDK* sdk = OppoSDK::Ins();
    bool shown = false;
    sdk->_videoCallDic["5"] = [&](const std::string&) {
        // This assignment happens while the outer callback is still running. If that callback were
        // called in place inside the map, it would overwrite its own std::function here.
        sdk->_videoCallDic["5"] = [&](const std::string& e) { shown = e.empty(); };
    };
    Send("OnVideoLoad", "5");
    ASSERT_EQ(sdk->_videoCallDic.count("5"), 1u);
    Send("OnVideoClose", "5_1");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(sdk->_videoCallDic.empty());
}

TEST_F(OppoBridgeTest, BannerCloseCallsTheStoredCallbackAndKeepsIt) {
    OppoSDK* sdk = OppoSDK::Ins();
    int hides = 0;
    sdk->_bannerCallDic["b1"] = [&] { ++hides; };
    LogCapture log;
    Send("OnBannerClose", "b1");
    Send("OnBannerClose", "b1");
    Send("OnBannerClose", "other");
    // Two messages for b1 give two calls because the entry stays; the id other has no entry and
    // adds none.
    EXPECT_EQ(hides, 2);
    EXPECT_EQ(sdk->_bannerCallDic.count("b1"), 1u);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(OppoBridgeTest, InterstitialCloseStampsTheEngineTime) {
    OppoSDK* sdk = OppoSDK::Ins();
    // The lowest float marks that no interstitial has closed yet; a start value of 0 would look
    // like a close at the moment the game began.
    EXPECT_EQ(sdk->interstitaltimer, std::numeric_limits<float>::lowest());
    Frames(30);
    // No callback waits under 77, so the stamp must not depend on finding one.
    Send("OnInterstitiaClose", "77");
    EXPECT_NEAR(sdk->interstitaltimer, engine::Time::time, 1e-4);
    // The thirty frames move the clock past 0.4, so a stamp of zero cannot pass for the current
    // time.
    EXPECT_GT(sdk->interstitaltimer, 0.4f);
}

// Underscores sit in msg, adId, desc, title and the addresses, so a receiver that cut this text at
// every underscore would pass broken JSON to the parser.
constexpr const char* kAdJson =
    R"({"code":0,"msg":"ok_fine","adList":[{"adId":"ad_1","clickBtnTxt":"立即下载","creativeType":3,)"
    R"("desc":"a_b","iconUrlList":["http://x/i_1.png"],"icon":"http://x/icon_1.png","interactionType":2,)"
    R"("logoUrl":"http://x/l.png","title":"Stack_Title","imgUrlList":["http://x/big_1.png","http://x/big_2.png"]}]})";

TEST_F(OppoBridgeTest, NativeLoadHandsTheWholeJsonToTheParser) {
    OppoSDK* sdk = OppoSDK::Ins();
    std::optional<std::string> error;
    std::shared_ptr<NativeAdRes> res;
    sdk->_nativeCallDic["9"] = [&](const std::string& e, std::shared_ptr<NativeAdRes> r) {
        error = e;
        res = r;
    };
    LogCapture log;
    Send("OnNativeLoad", std::string("9_") + kAdJson);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, "");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->msg, "ok_fine");
    ASSERT_EQ(res->adList.size(), 1u);
    const NativeAdItem& ad = res->adList[0];
    EXPECT_EQ(ad.adId, "ad_1");
    EXPECT_EQ(ad.clickBtnTxt, "立即下载");
    EXPECT_EQ(ad.creativeType, 3);
    EXPECT_EQ(ad.desc, "a_b");
    EXPECT_EQ(ad.iconUrlList, std::vector<std::string>{"http://x/i_1.png"});
    EXPECT_EQ(ad.icon, "http://x/icon_1.png");
    EXPECT_EQ(ad.interactionType, 2);
    EXPECT_EQ(ad.logoUrl, "http://x/l.png");
    EXPECT_EQ(ad.title, "Stack_Title");
    EXPECT_EQ(ad.imgUrlList.size(), 2u);
    // The second line is written only when a waiting callback was found; the repeated message
    // below logs just the first.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{std::string("OnNativeLoad:9_") + kAdJson, "DoNativeAction"}));
    EXPECT_TRUE(sdk->_nativeCallDic.empty());

    // No pending load: logged, nothing else.
    log.clear();
    Send("OnNativeLoad", std::string("9_") + kAdJson);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(OppoBridgeTest, NativeLoadWithoutARecordDeliversNoRecordAndNoError) {
    OppoSDK* sdk = OppoSDK::Ins();
    // In turn: an array instead of an object, text that is no JSON, a key with nothing after it,
    // and a field of the wrong type. The error stays empty in all four, so a caller has to check
    // the record as well as the error text.
    for (const char* arg : {"9_[1,2]", "9_not json", "9", "9_{\"code\":\"zero\"}"}) {
        bool called = false;
        // Delivery removes the callback, so each round has to store it again.
        sdk->_nativeCallDic["9"] = [&](const std::string& e, std::shared_ptr<NativeAdRes> r) {
            called = true;
            EXPECT_EQ(e, "") << arg;
            EXPECT_EQ(r, nullptr) << arg;
        };
        Send("OnNativeLoad", arg);
        EXPECT_TRUE(called) << arg;
    }
}

TEST_F(OppoBridgeTest, NativeErrorDeliversTheFirstFieldOfTheText) {
    OppoSDK* sdk = OppoSDK::Ins();
    std::string error;
    // Starts as true so that false afterwards proves the callback ran and was given a null record.
    bool hadRecord = true;
    sdk->_nativeCallDic["9"] = [&](const std::string& e, std::shared_ptr<NativeAdRes> r) {
        error = e;
        hadRecord = r != nullptr;
    };
    LogCapture log;
    Send("OnNativeError", "9_no ad_today");
    // The argument splits into 9, no ad and today. A space does not separate fields, and the third
    // field is dropped, unlike in OnNativeLoad, which keeps everything after the first underscore.
    EXPECT_EQ(error, "no ad");
    EXPECT_FALSE(hadRecord);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"OnNativeError:9_no ad_today", "DoNativeAction"}));
}

struct ParseCase {
    const char* json;
    bool parses;
};
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.json;
}

// Parse is static and works on text alone, so this fixture uses neither the bridge nor a platform
// form.
class NativeParse : public testsupport::RuntimeTest, public ::testing::WithParamInterface<ParseCase> {};

TEST_P(NativeParse, OnlyNativeRecordsParse) {
    std::shared_ptr<NativeAdRes> r;
    // nlohmann reports bad syntax and wrong types by throwing, so Parse has to turn both into a
    // null result before they reach a receiver.
    ASSERT_NO_THROW(r = NativeAdRes::Parse(GetParam().json));
    EXPECT_EQ(r != nullptr, GetParam().parses) << GetParam().json;
}

// Missing fields are accepted, down to an empty object, but a field that is present must have the
// right type: code may be neither the text 0 nor 1.5. One wrong entry inside a list, such as the
// number in iconUrlList, rejects the whole record rather than just that entry.
INSTANTIATE_TEST_SUITE_P(
    Table, NativeParse,
    ::testing::Values(ParseCase{"{}", true}, ParseCase{R"({"code":1,"msg":"none","adList":[]})", true},
                      ParseCase{R"({"code":0,"adList":[{"adId":"a"}]})", true}, ParseCase{"", false},
                      ParseCase{"null", false}, ParseCase{"\"text\"", false}, ParseCase{"[{}]", false},
                      ParseCase{"42", false}, ParseCase{"{\"code\":", false},
                      ParseCase{R"({"code":"0"})", false}, ParseCase{R"({"msg":5})", false},
                      ParseCase{R"({"adList":{}})", false}, ParseCase{R"({"adList":[5]})", false},
                      ParseCase{R"({"adList":[{"creativeType":"big"}]})", false},
                      ParseCase{R"({"adList":[{"iconUrlList":[1]}]})", false},
                      ParseCase{R"({"adList":[{"imgUrlList":"x"}]})", false},
                      ParseCase{R"({"code":1.5})", false}));

TEST_F(OppoBridgeTest, LoginSuccessKeepsTheTokenAndNeverLogsIt) {
    OppoSDK* sdk = OppoSDK::Ins();
    LogCapture log;
    Send("OnLoginSuccess", "secret-token-123");
    EXPECT_EQ(sdk->m_token, "secret-token-123");
    EXPECT_EQ(engine::Http::Active(), 0u) << "no user-info host is set: nothing may go out";
    ASSERT_FALSE(log.lines().empty());
    // Other receivers log their whole argument after the colon; here the colon must be followed by
    // nothing, because the argument is the token.
    EXPECT_EQ(log.lines()[0], "OnLoginSuccess:");
    EXPECT_FALSE(log.Contains("secret-token-123"));
    Send("OnLoginFail", "user_cancelled");
    EXPECT_TRUE(log.Contains("OnLoginFail:user_cancelled"));
    // A failed login leaves the token of the earlier successful one in place.
    EXPECT_EQ(sdk->m_token, "secret-token-123");
}

TEST_F(OppoBridgeTest, ImmediateFormAnswersAtOnce) {
    OppoSDK* sdk = OppoSDK::Ins();
    std::vector<std::string> results;
    // The brackets make an empty result visible, so five entries of [] mean five calls, each with
    // the success text.
    auto cb = [&](const std::string& e) { results.push_back("[" + e + "]"); };
    sdk->LoadVideo("1", cb);
    sdk->ShowVideo("1", cb);
    sdk->LoadInterstitial("2", 3, cb);
    sdk->ShowInterstitial("2", cb);
    sdk->JumpToGame("com.x", cb);
    EXPECT_EQ(results, std::vector<std::string>(5, "[]"));
    bool nativeCalled = false;
    sdk->LoadNative("3", [&](const std::string&, std::shared_ptr<NativeAdRes>) { nativeCalled = true; });
    // The immediate form has no ad to give: the native callback is neither called nor stored, so a
    // caller must not count on an answer.
    EXPECT_FALSE(nativeCalled);
    EXPECT_TRUE(sdk->_videoCallDic.empty() && sdk->_nativeCallDic.empty());

    // Capture starts after the requests above, so only the calls below are held to the single
    // expected line.
    LogCapture log;
    sdk->ReportNativeClick("3", "ad9");
    sdk->ReportNativeShow("3", "ad9");
    sdk->LoadBanner("4", 0, 0, 540, 60, [] {});
    sdk->HideBanner("4");
    sdk->VibrateShort();
    sdk->Init();
    // The comparison is exact, so showing, banners, vibration and Init must all stay silent in
    // this form.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ReportNativeClick:3_ad9"});
}

TEST_F(OppoBridgeTest, TheRootsBridgeGoesToTheSdk) {
    ParkingPlatform* p = UseParking();
    OppoPlatformBridge bridge;
    bridge.Init();
    bridge.Shake();
    bridge.Shake();
    EXPECT_EQ(p->inits, 1);
    EXPECT_EQ(p->vibrations, 2);
    // Nothing in this test calls Ins(), so the bridge object found here was made by way of
    // OppoPlatformBridge.
    EXPECT_NE(OppoSDK::Existing(), nullptr);
}

// The tools below the game root ask the phone through the root, which asks the utility.
TEST_F(OppoBridgeTest, PhoneQueriesGoThroughTheRootToThePersistentUtility) {
    EXPECT_EQ(KwBasic::Common::CommonTool::GetPhoneBrand(), "Unknown") << "no root, no utility to ask";
    GameMain* gm = FreshStartScene();
    ASSERT_TRUE(gm);
    EXPECT_EQ(IGameRoot::Root, gm);
    // The same call gave Unknown before the scene existed; the root is what connects the tool to
    // KwSDK.
    EXPECT_EQ(KwBasic::Common::CommonTool::GetPhoneBrand(), "pc");
    EXPECT_EQ(KwBasic::Common::CommonTool::GetOperators(), "pc");
    KwSDK* k = KwSDK::Ins();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->gameObject()->name(), "KwSDK");
    EXPECT_EQ(KwSDK::Ins(), k);
    engine::Scene::Current().Clear();
    EXPECT_EQ(KwSDK::Ins(), k) << "it survives a scene change";
    engine::DestroyImmediate(k->gameObject());
    // As with the bridge, destroying the object must not leave Ins() empty-handed for the next
    // caller.
    EXPECT_NE(KwSDK::Ins(), nullptr);
}

}  // namespace
