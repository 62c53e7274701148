#pragma once
// A native ad drawn by the game: asks the bridge for a native ad, downloads
// its picture, fills the picture, title, description and button, reports the
// show and the clicks, and loads again every RefreshCD seconds.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Http.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "platform/OppoSDK.h"

class Native_Banner : public engine::Component {
  public:
    // The prefab of the ready-made panel (picture left, title, description, call-to-action).
    static constexpr const char* PanelPath = "Assets/Resources/Game/UI/NativeAdPanel.prefab";

    engine::Ref<engine::GameObject> go_main;  // the ad's view; hidden until an ad is ready
    engine::Ref<engine::RawImage> img_icon;
    engine::Ref<engine::Text> txt_title;
    engine::Ref<engine::Text> txt_des;
    engine::Ref<engine::Button> btn_go;
    engine::Ref<engine::Text> txt_go;       // optional
    engine::Ref<engine::Button> btn_close;  // optional
    bool isOver = false;                    // large-picture variant; loads at once and always refreshes
    float RefreshCD = 15;
    std::string ID;

    std::string m_adid;
    std::shared_ptr<NativeAdRes> m_res;
    std::shared_ptr<engine::Texture> m_icontexture;
    bool isloading = false;
    float refreshtimer = 0;
    std::vector<engine::HttpRequestPtr> __listpool;

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void SDKLoad();
    void OnClickGo();
    void OnClickClose();

    template <class F>
    static void Reflect(F& f) {
        f.Field("go_main", &Native_Banner::go_main);
        f.Field("img_icon", &Native_Banner::img_icon);
        f.Field("txt_title", &Native_Banner::txt_title);
        f.Field("txt_des", &Native_Banner::txt_des);
        f.Field("btn_go", &Native_Banner::btn_go);
        f.Field("txt_go", &Native_Banner::txt_go);
        f.Field("btn_close", &Native_Banner::btn_close);
        f.Field("isOver", &Native_Banner::isOver);
        f.Field("RefreshCD", &Native_Banner::RefreshCD);
        f.Field("ID", &Native_Banner::ID);
    }

  private:
    void OnNativeLoaded(const std::string& error, std::shared_ptr<NativeAdRes> res);
    engine::Routine Download(std::string url);
    void OnDownloaded(const engine::HttpRequestPtr& request);
    void LoadResOver(std::shared_ptr<engine::Texture> texture);
    void AbortDownloads();

    std::shared_ptr<NativeAdRes> pendingRes_;
    int loadSerial_ = 0;  // a load handler of an earlier (cancelled) load is ignored
    int downloadCount_ = 0;
    bool downloadFailed_ = false;
};
