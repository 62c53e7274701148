#pragma once
// Messages from the platform: the native side calls a receiver by scene-object
// name and method name with one string argument. Receivers register here.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class PlatformMessages {
  public:
    using Receiver = std::function<void(const std::string& arg)>;
    // Returns a token for Unregister. A second receiver for the same object and
    // method replaces the first.
    static int Register(const std::string& object, const std::string& method, Receiver receiver);
    static void Unregister(int token);
    // Runs on the calling (main) thread; false when no receiver has that name.
    static bool Send(const std::string& object, const std::string& method, const std::string& arg);
    static std::vector<std::string> Methods(const std::string& object);
    static void Clear();
};

}  // namespace engine
