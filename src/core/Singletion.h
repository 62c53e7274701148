#pragma once
// Base for plain (non-scene) singletons such as the player record. There is
// one per engine runtime: it goes when its runtime ends, and a new runtime
// builds its own.
//
// The instance is stored before Init() runs, so code reached from Init() that
// reads Instance() gets the same, partly initialised object instead of
// creating a second one.
#include <memory>

#include "engine/RuntimeLocal.h"

template <class T>
class Singletion {
  public:
    Singletion(const Singletion&) = delete;
    Singletion& operator=(const Singletion&) = delete;
    virtual ~Singletion() = default;

    static T& Instance() {
        if (T* made = instance_.Find()) return *made;
        T& made = instance_.Set(Create());
        // Init is protected in T; call it through the base, where access is ours.
        static_cast<Singletion<T>&>(made).Init();
        return made;
    }

    // Destroys the instance so the next Instance() builds a fresh one.
    static void ResetInstance() { instance_.Reset(); }

  protected:
    Singletion() = default;
    virtual void Init() {}

  private:
    static std::unique_ptr<T> Create() {
        if constexpr (requires { new T(); }) {  // public, or T befriends this base
            return std::unique_ptr<T>(new T());
        } else {
            // T keeps its constructor protected: reach it through a derived shell.
            struct Access final : T {
                Access() = default;
            };
            return std::make_unique<Access>();
        }
    }

    static inline engine::RuntimeLocal<T> instance_;
};
