/*
 * Checks that a doubly linked list and its copy in the preference store stay equal through
 * appends, removals, moves and swaps. The tests change a list bound to a key, then look at the
 * live nodes, the rows of the SQLite file, or a second list bound to the same key, which has only
 * the rows to go by. Init comes before the other calls, since it gives the list its store and key.
 * The last test takes the same path through MPlayerData.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Prefs.h"
#include "storage/MPlayerData.h"
#include "storage/SLinkList.h"
#include "storage_fixture.h"
#include "support/case_name.h"

using namespace KwBasic::Common;
using engine::PlayerPrefs;
using KV = std::map<std::string, std::string>;

namespace {

using List = SLinkList<SString>;

class StoredList : public storagetest::StoreTest {
  protected:
    // A list under K with one element per value, in order.
    void Fill(List& l, const std::vector<std::string>& values) {
        l.Init(store, "K");
        for (auto& v : values) l.AddLast()->SetValue(v);
    }
    static std::vector<std::string> Values(const List& l) {
        std::vector<std::string> out;
        for (SString* s : l.ToList()) out.push_back(s->Value());
        return out;
    }
    // Follows the Previous links from the tail, so a wrong backward link shows even when the
    // forward order is right.
    static std::vector<std::string> ValuesBackwards(const List& l) {
        std::vector<std::string> out;
        for (auto* n = l.Last(); n; n = n->Previous()) out.push_back(n->Data.Value());
        return out;
    }
    // What a list freshly bound to K reads from the store.
    std::vector<std::string> Reread() {
        // Shares the store with the list under test but none of its nodes, so a change that
        // reached memory alone is missing here.
        List fresh;
        fresh.Init(store, "K");
        EXPECT_EQ(fresh.Count(), static_cast<int>(Values(fresh).size()));
        return Values(fresh);
    }
    static SString* At(const List& l, size_t i) { return l.ToList().at(i); }
};

TEST_F(StoredList, ThreeAppendsStoreExactlyTheKeysOfTheChain) {
    List l;
    l.Init(store, "K");
    // Binding to an empty key writes nothing; the first rows come with the first element.
    EXPECT_EQ(store->writes, 0);
    for (int i = 0; i < 3; ++i) l.AddLast();
    // The whole map is compared, so a stray row fails too. The ends are marked by absence: no
    // K_0_p and no K_2_n. There are no data rows yet, as no element has been given a value.
    // K_MaxId is the next id to hand out: 3 after ids 0, 1 and 2.
    EXPECT_EQ(Rows(), (KV{{"K_Origin", "string:K_0"},
                          {"K_MaxId", "int:3"},
                          {"K_0_n", "string:K_1"},
                          {"K_1_p", "string:K_0"},
                          {"K_1_n", "string:K_2"},
                          {"K_2_p", "string:K_1"}}));
    // Element data goes under K_i.
    At(l, 0)->SetValue("a");
    At(l, 1)->SetValue("b");
    At(l, 2)->SetValue("c");
    EXPECT_EQ(Rows().at("K_1"), "string:b");

    List back;
    back.Init(store, "K");
    EXPECT_EQ(back.Count(), 3);
    EXPECT_EQ(Values(back), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ValuesBackwards(back), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(back.First()->Key(), "K_0");
    EXPECT_EQ(back.Last()->Key(), "K_2");
    EXPECT_EQ(back.MaxId(), 3);
}

TEST_F(StoredList, RemovingTheMiddleElementRelinksItsNeighboursAndDeletesItsKeys) {
    List l;
    Fill(l, {"a", "b", "c"});
    l.Remove(At(l, 1));
    // K_1, K_1_n and K_1_p are gone, and the neighbours name each other. K_MaxId stays 3, so id 1
    // is not handed out again.
    EXPECT_EQ(Rows(), (KV{{"K_Origin", "string:K_0"},
                          {"K_MaxId", "int:3"},
                          {"K_0", "string:a"},
                          {"K_0_n", "string:K_2"},
                          {"K_2", "string:c"},
                          {"K_2_p", "string:K_0"}}));
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(Reread(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(StoredList, RemovingTheOnlyElementEmptiesTheList) {
    List l;
    Fill(l, {"a"});
    l.Remove(At(l, 0));
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.First(), nullptr);
    EXPECT_EQ(l.Last(), nullptr);
    // The origin row goes with the last element, but the id counter stays behind. Without an
    // origin, a fresh list reads as empty.
    EXPECT_EQ(Rows(), (KV{{"K_MaxId", "int:1"}}));
    EXPECT_TRUE(Reread().empty());
}

TEST_F(StoredList, AnElementOfAnotherListIsIgnored) {
    List l, other;
    Fill(l, {"a", "b"});
    other.Init(store, "L");
    SString* stranger = other.AddLast();
    // Taken after the stranger is added, because that append itself writes rows under L and raises
    // the write count.
    const KV before = Rows();
    const int writes = store->writes;
    l.Remove(stranger);
    l.MoveTo(stranger, 0);
    l.Switch(stranger, At(l, 0));
    l.Remove(nullptr);
    // The count catches what comparing rows cannot: a write that stores the value already there.
    EXPECT_EQ(store->writes, writes);
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Values(l), (std::vector<std::string>{"a", "b"}));
}

TEST_F(StoredList, AfterDeleteTheNextElementGetsAFreshId) {
    List l;
    Fill(l, {"a", "b", "c"});
    // Set past the list, to show that Delete takes the list's own keys and not the whole store.
    PlayerPrefs::SetInt("unrelated", 5);
    l.Delete();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.First(), nullptr);
    EXPECT_EQ(Rows(), (KV{{"unrelated", "int:5"}}));
    SString* d = l.AddLast();
    // Delete removed the K_MaxId row as well, so the 3 comes from the list object, which keeps its
    // counter in memory. The append then stores 4.
    EXPECT_EQ(d->Key(), "K_3");
    EXPECT_EQ(Rows(), (KV{{"K_Origin", "string:K_3"}, {"K_MaxId", "int:4"}, {"unrelated", "int:5"}}));
}

TEST_F(StoredList, AddFirstMakesTheNewElementTheHead) {
    List l;
    Fill(l, {"A", "B"});
    SString* n = l.AddFirst();
    n->SetValue("N");
    KV rows = Rows();
    // Ids follow the order of creation, not position: A is 0, B is 1, and the new head is 2.
    EXPECT_EQ(rows.at("K_Origin"), "string:K_2");
    EXPECT_EQ(rows.at("K_2_n"), "string:K_0");
    EXPECT_EQ(rows.at("K_0_p"), "string:K_2");
    EXPECT_EQ(rows.count("K_2_p"), 0u);
    EXPECT_EQ(Reread(), (std::vector<std::string>{"N", "A", "B"}));

    List single;
    single.Init(store, "S");
    SString* only = single.AddFirst();
    // With nothing to link to, the one new element has to become both head and tail.
    EXPECT_EQ(single.First(), single.Last());
    EXPECT_EQ(single.First()->Key(), only->Key());
}

TEST_F(StoredList, FindForEachAndToListWalkFromTheHead) {
    List l;
    Fill(l, {"a", "b", "c", "b"});
    SString* found = l.Find([](const SString& s) { return s.Value() == "b"; });
    ASSERT_NE(found, nullptr);
    // Both id 1 and id 3 hold "b"; the one nearer the head is returned.
    EXPECT_EQ(found->Key(), "K_1");
    EXPECT_EQ(l.Find([](const SString& s) { return s.Value() == "z"; }), nullptr);
    std::vector<std::string> seen;
    // Returning false ends the walk, after the element that caused it has been visited: two of the
    // four are seen.
    l.ForEach([&](SString& s) {
        seen.push_back(s.Value());
        return s.Value() != "b";
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

// Reordering: memory, backward links and what a fresh read of the store sees agree.
struct Reorder {
    // Becomes part of the test name through CaseName, "switch ends" giving switch_ends, so names
    // must still differ after that change.
    std::string name;
    // Looks its elements up when it runs, as the list does not exist yet when the table is built.
    std::function<void(List&)> op;
    std::vector<std::string> after;
};
// Cases print by name in test listings and failures.
void PrintTo(const Reorder& c, std::ostream* os) {
    *os << c.name;
}

class StoredListReorder : public StoredList, public ::testing::WithParamInterface<Reorder> {};

TEST_P(StoredListReorder, KeepsMemoryAndStoreInStep) {
    List l;
    Fill(l, {"a", "b", "c", "d"});
    GetParam().op(l);
    EXPECT_EQ(Values(l), GetParam().after);
    std::vector<std::string> back(GetParam().after.rbegin(), GetParam().after.rend());
    EXPECT_EQ(ValuesBackwards(l), back);
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(Reread(), GetParam().after);
    EXPECT_EQ(Rows().at("K_Origin"), "string:" + l.First()->Key());
    // A row left over from the old order at either end would claim a neighbour that is not there.
    // The forward re-read would not show a stale backward link at the head.
    EXPECT_EQ(Rows().count(l.First()->PreviousKey()), 0u);
    EXPECT_EQ(Rows().count(l.Last()->NextKey()), 0u);
}

// Does the work of At, which is protected in the fixture and so out of reach for the lambdas in
// the table.
SString* Nth(List& l, size_t i) {
    return l.ToList().at(i);
}

// MoveTo puts the element before the one that holds the index at the time of the call. Moving a to
// 2 in a b c d places it before c, giving b a c d, so it ends at index 1. Index 4 equals the count
// and changes nothing, not even moving the element to the end. Neighbours are switched in both
// argument orders because their links point at each other.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredListReorder,
    ::testing::Values(
        Reorder{"move last to front", [](List& l) { l.MoveTo(Nth(l, 3), 0); }, {"d", "a", "b", "c"}},
        Reorder{"move first before third", [](List& l) { l.MoveTo(Nth(l, 0), 2); }, {"b", "a", "c", "d"}},
        Reorder{"move first before last", [](List& l) { l.MoveTo(Nth(l, 0), 3); }, {"b", "c", "a", "d"}},
        Reorder{"move onto itself", [](List& l) { l.MoveTo(Nth(l, 1), 1); }, {"a", "b", "c", "d"}},
        Reorder{"move past the end", [](List& l) { l.MoveTo(Nth(l, 1), 4); }, {"a", "b", "c", "d"}},
        Reorder{"switch ends", [](List& l) { l.Switch(Nth(l, 0), Nth(l, 3)); }, {"d", "b", "c", "a"}},
        Reorder{"switch neighbours", [](List& l) { l.Switch(Nth(l, 1), Nth(l, 2)); }, {"a", "c", "b", "d"}},
        Reorder{"switch neighbours given backwards",
                [](List& l) { l.Switch(Nth(l, 3), Nth(l, 2)); },
                {"a", "b", "d", "c"}},
        Reorder{
            "switch first and third", [](List& l) { l.Switch(Nth(l, 0), Nth(l, 2)); }, {"c", "b", "a", "d"}},
        Reorder{"switch with itself", [](List& l) { l.Switch(Nth(l, 2), Nth(l, 2)); }, {"a", "b", "c", "d"}}),
    [](const auto& info) { return CaseName(info.param.name); });

TEST_F(StoredList, AStoredChainThatLoopsIsReadOnceRound) {
    // Rows written by hand: K_0 leads to K_1 and K_1 back to K_0. Reading must stop at the first
    // repeated key, keep two elements and log one error.
    PlayerPrefs::SetString("K_Origin", "K_0");
    PlayerPrefs::SetString("K_0_n", "K_1");
    PlayerPrefs::SetString("K_1_n", "K_0");
    PlayerPrefs::SetInt("K_MaxId", 2);
    storagetest::ErrorLog log;
    List l;
    l.Init(store, "K");
    EXPECT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Last()->Key(), "K_1");
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(StoredList, PlayerDataKeepsItsEntriesUnderItsKey) {
    {
        MPlayerData d("players");
        d.AddItem("ann");
        d.AddItem("bo");
        d.AddItem("");  // the new element already holds "": nothing to write
        d.AddItem("cy");
        d.RemoveItem("bo");
        d.RemoveItem("nobody");
        ASSERT_NE(d.GetItem("cy"), nullptr);
        EXPECT_EQ(d.GetItem("bo"), nullptr);
    }
    KV rows = Rows();
    EXPECT_EQ(rows.at("players_playerData_Origin"), "string:players_playerData_0");
    EXPECT_EQ(rows.at("players_playerData_0"), "string:ann");
    // The ids were ann 0, bo 1, the empty name 2 and cy 3. Row 1 is missing because bo was
    // removed, row 2 because its value was never written.
    EXPECT_EQ(rows.count("players_playerData_1"), 0u);
    EXPECT_EQ(rows.count("players_playerData_2"), 0u);
    MPlayerData back("players");
    // The empty entry still counts: its place is kept by the link rows, not by a data row.
    EXPECT_EQ(back.playerData.Count(), 3);
    std::vector<std::string> values;
    for (SString* s : back.playerData.ToList()) values.push_back(s->Value());
    EXPECT_EQ(values, (std::vector<std::string>{"ann", "", "cy"}));
}

}  // namespace
