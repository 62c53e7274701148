#pragma once
// Base for plain (non-scene) process-wide singletons such as the player record.
//
// The instance is stored before Init() runs, so code reached from Init() that
// reads Instance() gets the same, partly initialised object instead of
// creating a second one.

template <class T>
class Singletion {
  public:
    Singletion(const Singletion&) = delete;
    Singletion& operator=(const Singletion&) = delete;
    virtual ~Singletion() = default;

    static T& Instance() {
        if (m_instance == nullptr) {
            m_instance = Create();
            // Init is protected in T; call it through the base, where access is ours.
            static_cast<Singletion<T>*>(m_instance)->Init();
        }
        return *m_instance;
    }

    // Tests only: destroys the instance so the next Instance() builds a fresh one.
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
};
