/*
 * Mirrors a stored chain in memory: Read follows the next keys from the origin and rebuilds the
 * nodes, and later edits go through setters that change memory and store together. The vector owns
 * the nodes, while the links, first_ and last_ give the order. Callers get T pointers into the
 * nodes; these survive reordering and die when the element is removed or the list is read again or
 * deleted. Adding needs a bound list.
 */
#pragma once
// A doubly linked list that lives in the store. For a list bound under K:
//   K_Origin   key of the first element (absent when empty)
//   K_MaxId    next element id (absent means 0); ids are never reused
//   K_i        element i's own data (written by the element type)
//   E_n / E_p  key of the next / previous element of element E
// Every change writes only the keys it touches, at once.
#include <fmt/format.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "storage/SBase.h"

namespace KwBasic::Common {

template <class T>
class SLinkList : public SBase {
    static_assert(std::is_base_of_v<SBase, T>, "list elements are stored values");

  public:
    static constexpr const char* OriginStrFormat = "{0}_Origin";
    static constexpr const char* MaxIdFormat = "{0}_MaxId";
    static constexpr const char* KeyFormat = "{0}_{1}";
    static constexpr const char* NextFormat = "{0}_n";
    static constexpr const char* PreviousFormat = "{0}_p";

    // One element with its in-memory links. The key of Data is also the node's identity and the
    // stem of its two link keys.
    class Node {
      public:
        std::shared_ptr<StorageBase> sb;
        T Data;
        const std::string& Key() const { return Data.Key(); }
        Node* Next() const { return _Next; }
        Node* Previous() const { return _Previous; }
        // Write-through link setters; setting the same node writes nothing.
        void SetNext(Node* n) {
            if (n == _Next) return;
            _Next = n;
            // Deleting the key marks the end of the chain: Read gets an empty string for it and
            // stops.
            if (n)
                sb->SetSrting(NextKey(), n->Key());
            else
                sb->Delete(NextKey());
        }
        void SetPrevious(Node* p) {
            if (p == _Previous) return;
            _Previous = p;
            if (p)
                sb->SetSrting(PreviousKey(), p->Key());
            else
                sb->Delete(PreviousKey());
        }
        // Reading back: links that are already stored.
        void InitNext(Node* n) { _Next = n; }
        void InitPrevious(Node* p) { _Previous = p; }
        std::string NextKey() const { return fmt::format(NextFormat, Key()); }
        std::string PreviousKey() const { return fmt::format(PreviousFormat, Key()); }

      private:
        Node* _Next = nullptr;
        Node* _Previous = nullptr;
    };

    SLinkList() = default;
    // Nodes sit behind unique_ptr, so their addresses survive a move and the raw links stay valid
    // in the target. SFieldRegistry depends on move assignment to reset a field before binding it.
    SLinkList(SLinkList&&) = default;
    SLinkList& operator=(SLinkList&&) = default;

    int Count() const { return count_; }
    Node* First() const { return first_; }
    Node* Last() const { return last_; }
    int MaxId() const { return maxid; }

    void Read() override {
        nodes_.clear();
        first_ = last_ = nullptr;
        count_ = 0;
        if (!sb) return;
        originkey = fmt::format(OriginStrFormat, key);
        MaxIDKey = fmt::format(MaxIdFormat, key);
        m_origin = sb->GetSrting(originkey, "");
        maxid = sb->GetInt(MaxIDKey, 0);
        std::set<std::string> seen;  // a damaged store must not loop us forever
        Node* prev = nullptr;
        // Only next keys are followed; previous links are rebuilt from this walk. With origin K_0,
        // K_0_n holding K_2 and no K_2_n, the list becomes K_0, K_2 with a count of 2.
        for (std::string k = m_origin; !k.empty();) {
            // A stored chain K_0, K_1, K_0 stops here, keeping the two elements already read.
            if (!seen.insert(k).second) {
                engine::Debug::LogError("SLinkList " + key + ": the stored chain returns to " + k);
                break;
            }
            Node* n = MakeNode(k);
            if (prev) {
                prev->InitNext(n);
                n->InitPrevious(prev);
            } else {
                first_ = n;
            }
            prev = n;
            ++count_;
            k = sb->GetSrting(n->NextKey(), "");
        }
        last_ = prev;
    }
    // Elements write themselves.
    void Write() override {}

    // On a fresh list under K, two calls create K_0 and K_1: the origin is K_0, K_0_n holds K_1,
    // K_1_p holds K_0 and K_MaxId is 2.
    T* AddLast() {
        Node* n = NewNode();
        if (!last_) {
            SetFirst(n);
            last_ = n;
        } else {
            last_->SetNext(n);
            n->SetPrevious(last_);
            last_ = n;
        }
        ++count_;
        return &n->Data;
    }
    T* AddFirst() {
        Node* n = NewNode();
        if (!first_) {
            last_ = n;
        } else {
            first_->SetPrevious(n);
            n->SetNext(first_);
        }
        // Comes after the linking above, which still needs the old first_.
        SetFirst(n);
        ++count_;
        return &n->Data;
    }

    void Remove(const T* d) {
        Node* n = FindNode(d);
        if (!n) return;
        Unlink(n);
        --count_;
        n->Data.Delete();
        // Unlink deletes only link keys whose in-memory link was set. After Read cuts a looping
        // chain, the last node has no next in memory but still has one stored, so both keys are
        // deleted here regardless.
        sb->Delete(n->NextKey());
        sb->Delete(n->PreviousKey());
        // Frees the node last; if d points into it, d is dangling from here on.
        std::erase_if(nodes_, [n](const std::unique_ptr<Node>& p) { return p.get() == n; });
    }

    T* Find(const std::function<bool(const T&)>& match) const {
        for (Node* n = first_; n; n = n->Next())
            if (match(n->Data)) return &n->Data;
        return nullptr;
    }
    // Stops when the action returns false.
    void ForEach(const std::function<bool(T&)>& action) const {
        // The action must not remove the element it is given, because Next is read from that node
        // afterwards.
        for (Node* n = first_; n; n = n->Next())
            if (!action(n->Data)) return;
    }
    std::vector<T*> ToList() const {
        // A snapshot of pointers, so a caller can remove elements while walking the result.
        std::vector<T*> out;
        for (Node* n = first_; n; n = n->Next()) out.push_back(&n->Data);
        return out;
    }

    // Moves d to just before the element now at `index`.
    void MoveTo(const T* d, int index) {
        Node* n = FindNode(d);
        // The target is resolved while d is still in the chain. In A B C D, moving A to 2 gives B
        // A C D, and moving D to 1 gives A D B C. An index equal to the count finds no node, so
        // nothing moves.
        Node* at = NodeAt(index);
        if (!n || !at || n == at) return;
        Unlink(n);
        InsertBefore(n, at);
    }

    void Switch(const T* d1, const T* d2) {
        Node* a = FindNode(d1);
        Node* b = FindNode(d2);
        if (!a || !b || a == b) return;
        // From here on, if the two are neighbours, a is the front one.
        if (b->Next() == a) std::swap(a, b);
        if (a->Next() == b) {
            // Neighbours: b goes in front of a.
            Unlink(b);
            InsertBefore(b, a);
            return;
        }
        // Remembers a's place by its follower, which cannot be b here. For A X B Y: A goes before
        // B (X A B Y), B is taken out (X A Y) and put before X (B X A Y). With no follower, a was
        // last, so b goes to the end.
        Node* afterA = a->Next();
        Unlink(a);
        InsertBefore(a, b);
        Unlink(b);
        if (afterA)
            InsertBefore(b, afterA);
        else
            InsertLast(b);
    }

    void Delete() override {
        if (!sb) return;
        for (Node* n = first_; n; n = n->Next()) {
            n->Data.Delete();
            sb->Delete(n->NextKey());
            sb->Delete(n->PreviousKey());
        }
        nodes_.clear();
        first_ = last_ = nullptr;
        count_ = 0;
        m_origin.clear();
        sb->Delete(originkey);
        sb->Delete(MaxIDKey);
    }

    std::string originkey;
    std::string m_origin;
    int maxid = 0;
    std::string MaxIDKey;

  private:
    Node* MakeNode(const std::string& elementKey) {
        auto n = std::make_unique<Node>();
        n->sb = sb;
        // Init also reads the element, so a stored key brings its data back and a new key yields
        // the defaults.
        n->Data.Init(sb, elementKey);
        nodes_.push_back(std::move(n));
        return nodes_.back().get();
    }
    Node* NewNode() {
        std::string k = fmt::format(KeyFormat, key, maxid);
        ++maxid;
        // Stored before the element exists, so an interrupted add wastes an id instead of handing
        // it out twice.
        sb->SetInt(MaxIDKey, maxid);
        return MakeNode(k);
    }
    void SetFirst(Node* n) {
        first_ = n;
        if (n) {
            m_origin = n->Key();
            sb->SetSrting(originkey, m_origin);
        } else {
            m_origin.clear();
            sb->Delete(originkey);
        }
    }
    Node* FindNode(const T* d) const {
        if (!d) return nullptr;
        // Matches by key, not address, so another T bound to the same key finds the node too.
        for (Node* n = first_; n; n = n->Next())
            if (n->Key() == d->Key()) return n;
        return nullptr;
    }
    Node* NodeAt(int index) const {
        if (index < 0 || index >= count_) return nullptr;
        Node* n = first_;
        for (int i = 0; i < index && n; ++i) n = n->Next();
        return n;
    }
    // Takes n out of the chain; its own links become none.
    void Unlink(Node* n) {
        // Leaves count_ alone, since moves put the node back; Remove adjusts it.
        Node* p = n->Previous();
        Node* x = n->Next();
        if (p) p->SetNext(x);
        if (x) x->SetPrevious(p);
        if (first_ == n) SetFirst(x);
        if (last_ == n) last_ = p;
        n->SetNext(nullptr);
        n->SetPrevious(nullptr);
    }
    void InsertBefore(Node* n, Node* at) {
        // Expects n to be unlinked already. at's old neighbour is read before SetPrevious
        // overwrites it, and last_ needs no change because at stays behind n.
        Node* p = at->Previous();
        n->SetPrevious(p);
        n->SetNext(at);
        at->SetPrevious(n);
        if (p)
            p->SetNext(n);
        else
            SetFirst(n);
    }
    void InsertLast(Node* n) {
        if (!last_) {
            SetFirst(n);
        } else {
            last_->SetNext(n);
            n->SetPrevious(last_);
        }
        last_ = n;
    }

    // In creation order, not list order.
    std::vector<std::unique_ptr<Node>> nodes_;
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    int count_ = 0;
};

}  // namespace KwBasic::Common
