#pragma once
// Base for plain (non-scene) singletons such as the player record. There is
// one per engine runtime: it goes when its runtime ends, and a new runtime
// builds its own.
//
// The instance is stored before Init() runs, so code reached from Init() that
// reads Instance() gets the same, partly initialised object instead of
// creating a second one.
#include <cstdint>

#include "engine/Runtime.h"

template <class T>
class Singletion {
  public:
    Singletion(const Singletion&) = delete;
    Singletion& operator=(const Singletion&) = delete;
    virtual ~Singletion() = default;

    static T& Instance() {
        engine::Runtime& rt = engine::Runtime::Current();
        if (m_instance != nullptr && m_runtime != rt.id()) ResetInstance();  // an earlier runtime's
        if (m_instance == nullptr) {
            m_instance = Create();
            m_runtime = rt.id();
            rt.AtEnd([id = rt.id()] {
                if (m_runtime == id) ResetInstance();
            });
            // Init is protected in T; call it through the base, where access is ours.
            static_cast<Singletion<T>*>(m_instance)->Init();
        }
        return *m_instance;
    }

    // Destroys the instance so the next Instance() builds a fresh one.
    static void ResetInstance() {
        T* old = m_instance;
        m_instance = nullptr;
        delete old;
    }

  protected:
    Singletion() = default;
    virtual void Init() {}

  private:
    static T* Create() {
        if constexpr (requires { new T(); }) {  // public, or T befriends this base
            return new T();
        } else {
            // T keeps its constructor protected: reach it through a derived shell.
            struct Access final : T {
                Access() = default;
            };
            return new Access();
        }
    }

    static inline T* m_instance = nullptr;
    static inline uint64_t m_runtime = 0;
};
