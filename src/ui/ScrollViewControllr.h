/*
 * Builds the row of items and turns the content's x position into a page number and back.
 * SetScrollViewItems measures the page first, and the later steps rely on that measure. A drag
 * reports the current page to the items as it moves; its end starts Snap, which waits for the
 * glide to slow, tweens to the nearest page and updates the selection. ScrollToItem takes the same
 * tween without a drag. The tween handle and the routine id are shared, so that a new drag can
 * stop whichever is still moving the content.
 */
#pragma once
// A paged carousel over a horizontal scroll view: items made from a template
// in a row, a drag that glides and then snaps to the nearest page, and
// selection of the page it stops on.
//
// Put it beside the scroll view (it takes the view's drag notifications);
// the content carries a HorizontalLayoutGroup. Item templates are components
// registered with TypeRegistry, so they can be instantiated.
#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "ui/HorizontalLayoutGroup.h"

namespace KwBasic::UI {

// The controller sets index and m_data before it calls UpdataThisRenderItem, so an implementation
// may read either there. UpdataItemIndex receives the page now showing, not the item's own index.
template <class T>
class ScrollViewItem : public engine::Component {
  public:
    T m_data{};
    int index = 0;
    bool isSelected = false;

    virtual void UpdataThisRenderItem(const T& data) = 0;
    virtual void UpdataItemIndex(int index) = 0;
    virtual void SelectedThisItem() = 0;
    virtual void UnSelectedThisItem() = 0;
};

// The arithmetic of the pages, apart from the scene objects.
struct CarouselPages {
    // pageWidth is the step from one page to the next, orginX the distance the content has moved
    // when page 0 shows. With 320 and 370, Target(2) is -1010, and PageOf(-1010) gives (1010 -
    // 370) / 320 = 2.
    float pageWidth = 0;
    float orginX = 0;
    // The content position that shows page i.
    float Target(int i) const { return -(orginX + pageWidth * static_cast<float>(i)); }
    // The page a content position shows: the inverse of Target, halves to even.
    int PageOf(float x, int count) const {
        // The width is 0 until the page has been measured, and dividing by it must not happen.
        if (pageWidth <= 0 || count <= 0) return 0;
        float i = std::nearbyint((std::fabs(x) - orginX) / pageWidth);
        if (i < 0) i = 0;
        // Clamped while still a float, so a far-off position can't overflow the conversion to int.
        if (i > static_cast<float>(count - 1)) i = static_cast<float>(count - 1);
        return static_cast<int>(i);
    }
};

template <class Data, class Item = ScrollViewItem<Data>>
class ScrollViewControllr : public engine::Component,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler,
                            public engine::IEndDragHandler {
  public:
    float m_MaxVelocity = 1;
    engine::Ref<engine::ScrollRect> m_ScrollRect;
    float m_pageWidth = 0;
    float m_durtingTime = 1;
    float m_orginX = 0;
    engine::Ref<Item> m_itemRendererPrefab;
    std::vector<engine::Ref<Item>> scrollViewItems;
    engine::Tween doAnimationTween;

    void SetScrollViewItems(const std::vector<Data>& list) {
        // Runs before the items are made because it also sets the layout's paddings, which Arrange
        // uses below.
        ComputePageWidth();
        scrollViewItems.clear();
        engine::RectTransform* content = Content();
        if (!content || !m_itemRendererPrefab) return;
        for (size_t i = 0; i < list.size(); ++i) {
            Item* item = engine::Instantiate(m_itemRendererPrefab.get(), content);
            if (!item) continue;
            item->gameObject()->SetActive(true);
            item->transform()->set_localScale(engine::Vector3::one());
            item->transform()->set_localPosition({});
            item->index = static_cast<int>(i);
            item->m_data = list[i];
            item->UpdataThisRenderItem(list[i]);
            scrollViewItems.emplace_back(item);
        }
        // Arranged at once instead of waiting for the layout's LateUpdate, so the content's width
        // already fits the new items when this returns.
        if (auto* layout = content->gameObject()->template GetComponent<HorizontalLayoutGroup>())
            layout->Arrange();
        engine::Debug::Log(TypeName() + "初始化***" + std::to_string(list.size()));
    }

    void ScrollToItem(int index) {
        // Two tweens writing the same x would fight, so the running one ends first.
        doAnimationTween.Kill();
        TweenTo(index);
        // An index outside the list still moves the content but selects nothing.
        if (index >= 0 && index < static_cast<int>(scrollViewItems.size()))
            if (Item* it = scrollViewItems[static_cast<size_t>(index)].get()) {
                it->isSelected = true;
                it->SelectedThisItem();
            }
    }

    // The page the content shows now.
    int CurrentPage() const { return Pages().PageOf(ContentX(), static_cast<int>(scrollViewItems.size())); }
    CarouselPages Pages() const { return {m_pageWidth, m_orginX}; }

    void OnBeginDrag(engine::PointerEventData&) override {
        // Both the tween and a waiting Snap would move the content against the pointer, so both
        // end here.
        doAnimationTween.Kill();
        if (snapRoutine_) StopCoroutine(snapRoutine_);
        snapRoutine_ = 0;
    }
    void OnDrag(engine::PointerEventData&) override { UpdateItemsIndex(); }
    void OnEndDrag(engine::PointerEventData&) override {
        if (snapRoutine_) StopCoroutine(snapRoutine_);
        snapRoutine_ = StartCoroutine(Snap());
    }
    void OnDisable() override { snapRoutine_ = 0; }

    std::string TypeName() const override {
        std::string n = engine::Component::TypeName();
        return n.empty() ? "ScrollViewControllr" : n;
    }

  protected:
    engine::RectTransform* Content() const { return m_ScrollRect ? m_ScrollRect->content.get() : nullptr; }
    float ContentX() const {
        engine::RectTransform* c = Content();
        return c ? c->anchoredPosition().x : 0;
    }

    void ComputePageWidth() {
        engine::RectTransform* content = Content();
        if (!content || !m_itemRendererPrefab) return;
        auto* layout = content->gameObject()->template GetComponent<HorizontalLayoutGroup>();
        float spacing = layout ? layout->spacing : 0;
        float canvasWidth = 0;
        if (engine::Canvas* cv = engine::Canvas::Of(gameObject()))
            if (engine::Canvas* root = cv->rootCanvas())
                if (auto* rt = root->rectTransform()) canvasWidth = rt->rect().width;
        auto* tpl = engine::RectTransform::Of(m_itemRendererPrefab->gameObject());
        float w = tpl ? tpl->rect().width : 0;
        // Half the canvas width left over by one item, cut to a whole number, so the first and
        // last items can sit in the middle. A canvas of 1000, an item of 300 and a spacing of 20
        // give a padding of 350, a page width of 320 and an origin of 370.
        int p = static_cast<int>((canvasWidth - w) * 0.5f);
        if (layout) {
            layout->paddingLeft = static_cast<float>(p);
            layout->paddingRight = static_cast<float>(p);
        }
        m_pageWidth = w + spacing;
        m_orginX = spacing + static_cast<float>(p);
    }

    void UpdateItemsIndex() {
        int page = CurrentPage();
        for (auto& r : scrollViewItems)
            if (Item* it = r.get()) it->UpdataItemIndex(page);
    }

    void TweenTo(int i) {
        engine::RectTransform* c = Content();
        if (!c) return;
        engine::Ref<engine::RectTransform> ref(c);
        // The tween holds a Ref and tests it on each step, since the content may go while it runs.
        // Only x is driven; y is read afresh and written back.
        doAnimationTween = engine::To([ref] { return ref ? ref->anchoredPosition().x : 0.0f; },
                                      [ref](float x) {
                                          if (ref) ref->set_anchoredPosition({x, ref->anchoredPosition().y});
                                      },
                                      Pages().Target(i), m_durtingTime)
                               .SetTarget(c);
    }

    engine::Routine Snap() {
        // The glide goes on until its speed is down to m_MaxVelocity. The view is tested again
        // after each frame, as it may be destroyed while the routine waits.
        while (m_ScrollRect && std::fabs(m_ScrollRect->velocity().x) > m_MaxVelocity) {
            UpdateItemsIndex();
            co_await engine::NextFrame();
        }
        snapRoutine_ = 0;
        if (!m_ScrollRect) co_return;
        // Movement stops before the page is read; otherwise leftover speed would go on pushing the
        // content while the tween pulls it to its page.
        m_ScrollRect->StopMovement();
        int i = CurrentPage();
        TweenTo(i);
        for (size_t k = 0; k < scrollViewItems.size(); ++k) {
            Item* it = scrollViewItems[k].get();
            if (!it) continue;
            // The page stopped on gets SelectedThisItem even if it was selected already, while
            // UnSelectedThisItem goes only to items that were selected.
            if (static_cast<int>(k) == i) {
                it->isSelected = true;
                it->SelectedThisItem();
            } else if (it->isSelected) {
                it->isSelected = false;
                it->UnSelectedThisItem();
            }
        }
    }

  private:
    int snapRoutine_ = 0;
};

}  // namespace KwBasic::UI
