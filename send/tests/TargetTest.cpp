// The text form of targets and their place in the settings store.
#include "platform/Strings.h"
#include "send/SendStrings.h"
#include "send/SendTarget.h"
#include "send/SitePosition.h"

#include <gtest/gtest.h>

namespace {

using sitesend::Peer;

TEST(Target, TextFormsParseAndPrintBack)
{
    // printed is the full form that FormatTarget gives; it differs from text where the input left
    // something out or used percent codes.
    struct Case {
        const char* text;
        Peer kind;
        const char* host;
        int port;
        const char* device;
        const char* url;
        const char* printed;
    };
    // A missing INDI port becomes 7624 and a missing host the loopback address. %20 is decoded and
    // printed back as a plain space. The brackets of an IPv6 host are dropped in the field and
    // restored in print, where they keep its colons apart from the port. Stellarium fills url and
    // leaves host and port unset.
    const Case cases[] = {
        {"indi://127.0.0.1:7625/Telescope Simulator", Peer::Indi, "127.0.0.1", 7625, "Telescope Simulator", "",
         "indi://127.0.0.1:7625/Telescope Simulator"},
        {"indi://localhost/EQMod%20Mount", Peer::Indi, "localhost", 7624, "EQMod Mount", "",
         "indi://localhost:7624/EQMod Mount"},
        {"indi://[::1]:7000/GPS", Peer::Indi, "::1", 7000, "GPS", "", "indi://[::1]:7000/GPS"},
        {"indi://:7001/Mount", Peer::Indi, "127.0.0.1", 7001, "Mount", "", "indi://127.0.0.1:7001/Mount"},
        {"kstars", Peer::KStars, "", 0, "", "", "kstars"},
        {"stellarium", Peer::Stellarium, "", 0, "", "http://127.0.0.1:8090", "stellarium=http://127.0.0.1:8090"},
        {"stellarium=http://[::1]:8091", Peer::Stellarium, "", 0, "", "http://[::1]:8091",
         "stellarium=http://[::1]:8091"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        const auto t = sitesend::ParseTarget(c.text, &why);
        // Fatal, because the lines below dereference the result.
        ASSERT_TRUE(t) << why;
        EXPECT_EQ(t->kind, c.kind);
        EXPECT_EQ(t->host, c.host);
        EXPECT_EQ(t->port, c.port);
        EXPECT_EQ(t->device, c.device);
        EXPECT_EQ(t->url, c.url);
        EXPECT_EQ(sitesend::FormatTarget(*t), c.printed);
        // Holds for the whole table, including kstars, which names no host at all.
        EXPECT_TRUE(sitesend::IsLoopback(*t));
    }
}

// A refusal must come with a reason, since that text is what a user gets to see.
TEST(Target, BadTextsAreRefusedWithAReason)
{
    // In order: no device, an empty device, ports 0 and 99999 outside 1 to 65535, a port that is
    // no number, a space in the host, a quote in the device, a wrong scheme, no host, a user and
    // password in the URL, no scheme, an unknown program and an empty text.
    for (const char* text : {"indi://127.0.0.1:7624", "indi://127.0.0.1:7624/", "indi://127.0.0.1:0/M",
                             "indi://127.0.0.1:99999/M", "indi://127.0.0.1:x/M", "indi://a b/M", "indi://h/a\"b",
                             "stellarium=ftp://127.0.0.1", "stellarium=http://", "stellarium=http://u:p@127.0.0.1",
                             "stellarium=127.0.0.1:8090", "skysafari", ""}) {
        std::string why;
        EXPECT_FALSE(sitesend::ParseTarget(text, &why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
    // A remote host is a valid target: parsing accepts it, and IsLoopback is what tells it apart.
    const auto remote = sitesend::ParseTarget("indi://192.0.2.7:7624/Mount");
    ASSERT_TRUE(remote);
    EXPECT_FALSE(sitesend::IsLoopback(*remote));
}

// The whole 127 block counts, also in its short and hexadecimal spellings, as do the IPv6 loopback
// with a scope after the percent sign and an IPv4 loopback mapped into IPv6. The near misses
// differ in one number or carry further text after a loopback name or address.
TEST(Target, OnlyAddressesOfThisComputerAreLoopback)
{
    // Names are never looked up: a name that starts like an address is remote.
    const std::pair<const char*, bool> cases[] = {
        {"indi://127.0.0.1:7624/M", true},          {"indi://127.1.2.3:7624/M", true},
        {"indi://127.1/M", true},                   {"indi://0x7f000001/M", true},
        {"indi://localhost/M", true},               {"indi://[::1]:7624/M", true},
        {"indi://[::ffff:127.0.0.1]/M", true},      {"indi://[::1%lo]/M", true},
        {"stellarium=http://127.0.0.2:8090", true}, {"stellarium=http://[::1]:8090", true},
        {"stellarium=http://localhost:8090", true}, {"indi://128.0.0.1/M", false},
        {"indi://[::2]/M", false},                  {"indi://[::ffff:192.0.2.7]/M", false},
        {"indi://127.0.0.1.example.org/M", false}, {"indi://localhost.example.org/M", false},
        {"indi://[::1x]/M", false},                 {"stellarium=http://192.0.2.7:8090", false},
        {"stellarium=http://example.org", false},  {"kstars", true},
    };
    for (const auto& [text, loopback] : cases) {
        const auto t = sitesend::ParseTarget(text);
        // Remote or local, each text here must parse, so a failure points at the syntax and not at
        // the loopback rule.
        ASSERT_TRUE(t) << text;
        EXPECT_EQ(sitesend::IsLoopback(*t), loopback) << text;
    }
}

TEST(Target, ReasonsReadInTheUsersLanguage)
{
    // Japanese is the program's own language, English its translation; every
    // text of the table has both, with the same placeholders.
    sitesend::RegisterSendStrings();
    // Walks the ids of the table itself, so a newly added text is checked without touching this
    // test.
    for (unsigned id : platform::StringIds(sitesend::kStringModule)) {
        EXPECT_TRUE(platform::HasTranslation(platform::kLanguageEnglish, id, sitesend::kStringModule)) << id;
        const std::string own = platform::LoadOwnString(id, sitesend::kStringModule);
        // LoadString follows the language set at the moment of the call, so the switch has to come
        // first.
        platform::SetLanguage(platform::kLanguageEnglish);
        const std::string english = platform::LoadString(id, sitesend::kStringModule);
        // Compares whether a placeholder occurs, not how often or where, so a translation may
        // reorder them.
        for (const char* mark : {"%1", "%2", "%3"})
            EXPECT_EQ(own.find(mark) == std::string::npos, english.find(mark) == std::string::npos) << id << " " << mark;
    }
    struct Case {
        std::string_view language;
        const char* port;
        const char* plausible;
    };
    // The same two mistakes in both languages: a port of 0 and a latitude of 91, one degree past
    // the pole.
    const Case cases[] = {
        {platform::kLanguageJapanese, "ポート番号 (1～65535) として読めません: 0", "緯度が極を越えています"},
        {platform::kLanguageEnglish, "not a port: 0", "the latitude lies beyond the poles"},
    };
    for (const Case& c : cases) {
        platform::SetLanguage(c.language);
        // One string takes both reasons, so each call must replace the text of the call before.
        std::string why;
        EXPECT_FALSE(sitesend::ParseTarget("indi://127.0.0.1:0/M", &why));
        EXPECT_EQ(why, c.port);
        sitesend::SitePosition beyond;
        beyond.latitude = 91;
        EXPECT_FALSE(sitesend::IsPlausible(beyond, &why));
        EXPECT_EQ(why, c.plausible);
    }
    // The language is shared by the whole program, and the other tests compare English messages.
    platform::SetLanguage(platform::kLanguageEnglish);
}

// Saving replaces the stored list as a whole. The steps build on each other: three targets, then
// one, then a refused save that must leave that one in place.
TEST(Target, ConfiguredTargetsLiveInTheSettingsStore)
{
    std::vector<sitesend::Target> targets;
    for (const char* text : {"indi://127.0.0.1:7624/Telescope Simulator", "stellarium", "kstars"}) {
        targets.push_back(*sitesend::ParseTarget(text));
        // The name is not part of the text form, so it is set by hand here and compared separately
        // below.
        targets.back().name = std::string("target ") + text;
    }
    ASSERT_TRUE(sitesend::SaveTargets(targets));
    auto loaded = sitesend::LoadTargets();
    // Fatal, because the loop below indexes three entries.
    ASSERT_EQ(loaded.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded[i].name, targets[i].name);
        EXPECT_EQ(sitesend::FormatTarget(loaded[i]), sitesend::FormatTarget(targets[i]));
    }
    EXPECT_TRUE(sitesend::FindTarget("target kstars"));
    // Fewer targets leave no stale entries behind.
    targets.resize(1);
    // Had the old entries stayed behind, loading would still give three and the lookup of the
    // kstars target would succeed.
    ASSERT_TRUE(sitesend::SaveTargets(targets));
    EXPECT_EQ(sitesend::LoadTargets().size(), 1u);
    EXPECT_FALSE(sitesend::FindTarget("target kstars"));
    // A name with a tab would break the stored form.
    targets[0].name = "a\tb";
    EXPECT_FALSE(sitesend::SaveTargets(targets));
    // The refused save has not emptied the store.
    EXPECT_EQ(sitesend::LoadTargets().size(), 1u);
}

} // namespace
