/*
 * Holds the untyped dispatch, the type lookup and access to the dispatcher of the current runtime.
 */
#include "core/EventDispatch.h"

#include "engine/RuntimeLocal.h"

void Dispatcher::Dispatch(int id, const std::any& data, std::type_index /*type*/) {
    auto it = mReceiverDic.find(id);
    if (it == mReceiverDic.end()) return;
    // Sharing ownership keeps the walk valid if a handler calls Clear(), which only drops the
    // map's reference; the remaining receivers are still called.
    std::shared_ptr<ReceiverList> list = it->second;
    for (size_t i = 0; i < list->size(); ++i) {
        std::shared_ptr<IReceiver> entry = (*list)[i];
        if (entry) entry->Invoke(data);
    }
}

std::optional<std::type_index> Dispatcher::GetType(int id) const {
    auto it = mReceiverTypeDic.find(id);
    if (it == mReceiverTypeDic.end()) return std::nullopt;
    return it->second;
}

void Dispatcher::Clear() {
    mReceiverDic.clear();
    mReceiverTypeDic.clear();
}

namespace {
engine::RuntimeLocal<Dispatcher> g_dispatcher;
}

Dispatcher& EventDispatch::Instance() {
    return g_dispatcher.Get();
}
