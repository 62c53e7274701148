/*
 * Checks single stored values and records made of them, from default to stored row and back. A
 * value is bound to a store and key by Init, reads its default while the key is absent, and writes
 * when it changes. A record passes its key down to its declared fields, joined by underscores, and
 * nested records do the same. The counting store shows how many writes were made, the rows show
 * what reached the database, and newly bound objects show what can be read back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine/Prefs.h"
#include "storage/SBase.h"
#include "storage/SStruct.h"
#include "storage_fixture.h"

using namespace KwBasic::Common;
using engine::PlayerPrefs;
using storagetest::StoreTest;

namespace {

struct Options : SStruct {
    SString lang;
    void DeclareFields(SFieldRegistry& r) override { r.Field("lang", lang, SDefAttribute("zh")); }
};

// Holds one field of each stored type, a plain int and a nested record. Bound to P, the language
// inside opts gets the key P_opts_lang.
struct Profile : SStruct {
    SInt coins;
    SFloat speed;
    SString name;
    int plain = 7;  // not a stored value: skipped
    Options opts;
    void DeclareFields(SFieldRegistry& r) override {
        r.Field("coins", coins, SDefAttribute(100));
        r.Field("speed", speed, SDefAttribute(1.5f));
        r.Field("plain", plain);
        r.Field("name", name);
        r.Field("opts", opts);
    }
};

using StoredValues = StoreTest;

TEST_F(StoredValues, AnAbsentKeyReadsTheDefaultAndWritesNothingUntilTheValueChanges) {
    SInt v;
    // Set before Init, so that the default is in place when binding finds no row.
    v.def = 9;
    v.Init(store, "gold");
    EXPECT_EQ(v.Value(), 9);
    EXPECT_EQ(store->writes, 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("gold"));

    v.SetValue(9);  // what it already holds
    EXPECT_EQ(store->writes, 0);
    EXPECT_FALSE(PlayerPrefs::HasKey("gold"));

    v.SetValue(12);
    EXPECT_EQ(store->writes, 1);
    EXPECT_EQ(Rows().at("gold"), "int:12");

    // Compared with the current 12, not the default 9, so the count stays at 1.
    v.SetValue(12);
    EXPECT_EQ(store->writes, 1);
}

TEST_F(StoredValues, EachTypeReadsBackWhatItWrote) {
    {
        SInt i;
        SFloat f;
        SString s;
        i.Init(store, "i");
        f.Init(store, "f");
        s.Init(store, "s");
        i.SetValue(-4);
        f.SetValue(0.25f);
        s.SetValue("方块");
        // Repeats of what is already held. Five sets are made in all, but three writes are
        // counted.
        f.SetValue(0.25f);
        s.SetValue("方块");
        EXPECT_EQ(store->writes, 3);
    }
    // New objects with no memory of the earlier sets, so the values must come from the store.
    SInt i;
    SFloat f;
    SString s;
    i.Init(store, "i");
    f.Init(store, "f");
    s.Init(store, "s");
    EXPECT_EQ(i.Value(), -4);
    EXPECT_FLOAT_EQ(f.Value(), 0.25f);
    EXPECT_EQ(s.Value(), "方块");
    EXPECT_EQ(Rows(), (std::map<std::string, std::string>{
                          {"f", "float:0.25"}, {"i", "int:-4"}, {"s", "string:方块"}}));
}

TEST_F(StoredValues, UnboundValuesTouchNoStore) {
    SInt v;
    v.SetValue(5);
    // With no store bound, Read leaves the 5 alone instead of falling back to the default.
    v.Read();
    EXPECT_EQ(v.Value(), 5);
    EXPECT_TRUE(PlayerPrefs::Keys().empty());
}

TEST_F(StoredValues, DeleteRemovesTheKeyAndFallsBackToTheDefault) {
    SString s;
    s.def = "none";
    s.Init(store, "who");
    s.SetValue("ann");
    ASSERT_TRUE(PlayerPrefs::HasKey("who"));
    s.Delete();
    EXPECT_FALSE(PlayerPrefs::HasKey("who"));
    EXPECT_EQ(s.Value(), "none");
    s.SetDef("other");  // a default alone touches no store
    EXPECT_FALSE(PlayerPrefs::HasKey("who"));
}

TEST_F(StoredValues, ARecordBindsItsFieldsUnderItsKeyAndSkipsPlainOnes) {
    // Must exist before Init, because the message about the plain field is logged while the fields
    // are being bound.
    storagetest::ErrorLog log;
    Profile p;
    p.Init(store, "P");
    EXPECT_EQ(log.lines, std::vector<std::string>{"plain no suppot!"});
    EXPECT_EQ(p.coins.Value(), 100);
    EXPECT_FLOAT_EQ(p.speed.Value(), 1.5f);
    EXPECT_EQ(p.opts.lang.Value(), "zh");
    EXPECT_EQ(p.plain, 7);
    EXPECT_EQ(store->writes, 0);

    p.coins.SetValue(3);
    p.opts.lang.SetValue("en");
    p.name.SetValue("k");
    // Only changed fields get a row: speed still holds its default of 1.5 and has none.
    EXPECT_EQ(Rows(), (std::map<std::string, std::string>{
                          {"P_coins", "int:3"}, {"P_name", "string:k"}, {"P_opts_lang", "string:en"}}));

    Profile again;
    again.Init(store, "P");
    EXPECT_EQ(again.coins.Value(), 3);
    EXPECT_EQ(again.opts.lang.Value(), "en");
    EXPECT_EQ(again.name.Value(), "k");
}

TEST_F(StoredValues, RecordsUnderDifferentKeysShareNoKeys) {
    Profile a, b;
    a.Init(store, "A");
    b.Init(store, "B");
    a.coins.SetValue(1);
    b.coins.SetValue(2);
    a.opts.lang.SetValue("x");
    EXPECT_EQ(a.coins.Value(), 1);
    EXPECT_EQ(b.coins.Value(), 2);
    // Only A_opts_lang was written, so the same field under B still reads its default.
    EXPECT_EQ(b.opts.lang.Value(), "zh");
    EXPECT_EQ(Rows(), (std::map<std::string, std::string>{
                          {"A_coins", "int:1"}, {"A_opts_lang", "string:x"}, {"B_coins", "int:2"}}));
}

TEST_F(StoredValues, DeletingARecordDeletesEveryStoredFieldNestedOnesToo) {
    Profile p;
    p.Init(store, "P");
    p.coins.SetValue(3);
    p.opts.lang.SetValue("en");
    PlayerPrefs::SetInt("other", 1);
    p.Delete();
    EXPECT_EQ(Rows(), (std::map<std::string, std::string>{{"other", "int:1"}}));
    // The live record falls back to its defaults at once, without being bound again.
    EXPECT_EQ(p.coins.Value(), 100);
    EXPECT_EQ(p.opts.lang.Value(), "zh");
}

// A set is on disk when it returns: a process killed right after it loses nothing.
TEST_F(StoredValues, ASetSurvivesAKillRightAfterIt) {
    // An SQLite connection must not be carried across a fork, so it is closed first and each
    // process opens its own.
    PlayerPrefs::Close();
    const std::string folder = dir().string();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Leaves by _exit, so the child does not run the test program's exit handlers or go on
        // with the parent's tests.
        if (!PlayerPrefs::Open(folder)) ::_exit(3);
        Profile p;
        p.Init(std::make_shared<PrefsStorage>(), "P");
        p.coins.SetValue(41);
        p.opts.lang.SetValue("fr");
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells the intended kill apart from an ordinary exit, such as code 3 when the child could not
    // open the store.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    // The child was killed without closing its store, so the values read below can only come from
    // what its sets had already handed over.
    ASSERT_TRUE(PlayerPrefs::Open(folder));
    Profile back;
    back.Init(store, "P");
    EXPECT_EQ(back.coins.Value(), 41);
    EXPECT_EQ(back.opts.lang.Value(), "fr");
}

}  // namespace
