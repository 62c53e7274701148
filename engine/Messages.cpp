/*
 * Keeps one receiver per pair of object and method name and calls it when a message for that pair
 * is sent. The table has no lock, so registering and sending must stay on one thread.
 */
#include "engine/Messages.h"

#include <map>

#include "engine/Prefs.h"

namespace engine {
namespace {
struct Entry {
    int token;
    PlatformMessages::Receiver fn;
};
std::map<std::pair<std::string, std::string>, Entry>& Table() {
    static std::map<std::pair<std::string, std::string>, Entry> t;
    return t;
}
int g_next = 1;
}  // namespace

// Replacing a receiver retires its token, so a late Unregister by the former owner finds nothing
// and leaves the new receiver in place.
int PlatformMessages::Register(const std::string& object, const std::string& method, Receiver receiver) {
    int token = g_next++;
    Table()[{object, method}] = {token, std::move(receiver)};
    return token;
}

void PlatformMessages::Unregister(int token) {
    auto& t = Table();
    for (auto it = t.begin(); it != t.end(); ++it)
        if (it->second.token == token) {
            t.erase(it);
            return;
        }
}

bool PlatformMessages::Send(const std::string& object, const std::string& method, const std::string& arg) {
    auto& t = Table();
    auto it = t.find({object, method});
    if (it == t.end() || !it->second.fn) return false;
    auto fn = it->second.fn;            // the receiver may unregister itself
    PlayerPrefs::Transaction together;  // what one message changes is stored as one
    fn(arg);
    return true;
}

std::vector<std::string> PlatformMessages::Methods(const std::string& object) {
    std::vector<std::string> out;
    for (auto& [k, _] : Table())
        if (k.first == object) out.push_back(k.second);
    return out;
}

// The token counter isn't reset, so a token from before the clear can't remove a later
// registration.
void PlatformMessages::Clear() {
    Table().clear();
}

}  // namespace engine
