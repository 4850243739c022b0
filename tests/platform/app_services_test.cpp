// App services: links reach the system opener as one argument and only when
// they are plain http, https, mailto or store addresses; reachability follows
// --network; quitting, keeping the screen on and the data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/app/options.h"
#include "platform/system/app_services.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// An opener that writes its argument count and arguments, one a line, to a file.
struct RecordingOpener {
    std::string program, record;
    explicit RecordingOpener(const std::string& name) {
        program = test::tempPath(name + ".sh");
        record = test::tempPath(name + ".args");
        // The script appends, so a record from an earlier run would mix with this one. Removing it
        // also lets a test take a missing file as proof that the opener never ran.
        std::filesystem::remove(record);
        // The script writes its argument count and then each argument on its own line, so one
        // intact address gives "1", then the address. An address split on its way would show a
        // higher count. The temporary stream closes at the end of this statement, so the script is
        // complete before it is made executable.
        std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << record << "'\n";
        ::chmod(program.c_str(), 0755);
    }
    // Gives an empty string when there is no record, since nothing can be read from a file that
    // did not open.
    std::string recorded() const {
        std::stringstream ss;
        ss << std::ifstream(record).rdbuf();
        return ss.str();
    }
};

TEST(PlatformApp, SafeLinksReachTheOpenerAsOneArgument) {
    auto e = test::makeEngine();
    RecordingOpener opener("opener_ok");
    e->app().setOpener(opener.program);
    const std::vector<std::string> links = {
        "https://play.google.com/store/apps/details?id=com.stackhouse.diner",
        "mailto:support@stackhouse.example.org?subject=" + AppServices::percentEncode("Hi there & more") +
            "&body=" + AppServices::percentEncode("Line one\nLine two"),
        "market://details?id=com.stackhouse.diner",
        "http://example.org/a-b_c~d/%7E#top",
    };
    std::string expected;
    for (const std::string& url : links) {
        EXPECT_TRUE(e->app().openUrl(url)) << url;
        e->app().waitForOpeners();  // one at a time, so the record keeps their order
        expected += "1\n" + url + "\n";
    }
    EXPECT_EQ(opener.recorded(), expected);
    EXPECT_EQ(e->app().openedUrls(), links);
    // Pins the encoding itself: a space becomes %20, an ampersand %26 and a newline %0A. A bare
    // ampersand in the subject would otherwise start a new header.
    EXPECT_EQ(links[1],
              "mailto:support@stackhouse.example.org?subject=Hi%20there%20%26%20more&body=Line%20one%0ALine%20two");
}

TEST(PlatformApp, UnsafeLinksRunNothing) {
    auto e = test::makeEngine();
    RecordingOpener opener("opener_refused");
    e->app().setOpener(opener.program);
    // The marker and the record catch different failures: the marker appears if a shell runs the
    // touch inside an address, the record if the opener is started at all.
    const std::string marker = test::tempPath("opener_refused.marker");
    std::filesystem::remove(marker);
    // The entries cover shell syntax, quotes, blanks and control characters, then schemes outside
    // the accepted ones, then addresses with nothing after the scheme, and last one of 20 + 3000 =
    // 3020 characters.
    const std::vector<std::string> refused = {
        "https://example.org/$(touch " + marker + ")",
        "https://example.org/`touch " + marker + "`",
        "https://example.org/;touch " + marker,
        "https://example.org/a|touch",
        "https://example.org/a'b",
        "https://example.org/a\"b",
        "https://example.org/a b",
        "https://example.org/a\nb",
        "https://example.org/a>b",
        "https://example.org/a\\b",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org/file",
        "intent://scan/#Intent;scheme=zxing;end",
        "https://",
        "mailto:",
        "",
        "https://example.org/" + std::string(3000, 'a'),
    };
    for (const std::string& url : refused) {
        EXPECT_FALSE(AppServices::isSafeUrl(url)) << url;
        EXPECT_FALSE(e->app().openUrl(url)) << url;
    }
    // An opener started by mistake must have finished before its traces are looked for, or the
    // checks below could pass too early.
    e->app().waitForOpeners();
    EXPECT_FALSE(std::filesystem::exists(opener.record)) << opener.recorded();
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_TRUE(e->app().openedUrls().empty());
    const std::string& log = e->log().captured();
    size_t warnings = 0;
    for (size_t at = log.find("refused to open"); at != std::string::npos; at = log.find("refused to open", at + 1))
        ++warnings;
    // Every address went through both isSafeUrl and openUrl, yet one warning each is expected:
    // asking alone logs nothing.
    EXPECT_EQ(warnings, refused.size());
}

// A mail link carries its recipients, subject and body; any other header (an attachment, a
// reply address, a header spelled in percent escapes) is dropped before the opener sees it.
TEST(PlatformApp, MailLinksCarryOnlyRecipientsSubjectAndBody) {
    auto e = test::makeEngine();
    RecordingOpener opener("opener_mailto");
    e->app().setOpener(opener.program);
    // Each pair is the link given and the link handed on. Header names match in any case and after
    // decoding, so %61ttach is dropped as attach, while %73ubject stays and keeps its spelling.
    // Empty pieces, a body without a value and a value without a name go too. An escaped ampersand
    // inside a body does not split it, and web links keep their whole query.
    const std::pair<std::string, std::string> cases[] = {
        {"mailto:a@b.org?attach=/etc/passwd", "mailto:a@b.org"},
        {"mailto:a@b.org?subject=Hi&attach=/etc/passwd&body=x", "mailto:a@b.org?subject=Hi&body=x"},
        {"mailto:a@b.org?Subject=Hi&ATTACHMENT=/etc/passwd&Body=x", "mailto:a@b.org?Subject=Hi&Body=x"},
        {"mailto:a@b.org?%61ttach=/etc/passwd&%73ubject=Hi", "mailto:a@b.org?%73ubject=Hi"},
        {"mailto:?to=a@b.org&cc=c@d.org&bcc=e@f.org&reply-to=x@y.org&from=z@y.org",
         "mailto:?to=a@b.org&cc=c@d.org&bcc=e@f.org"},
        {"mailto:a@b.org?&&subject=Hi&body&=x", "mailto:a@b.org?subject=Hi"},
        {"mailto:a@b.org?body=a%26attach%3D/etc/passwd", "mailto:a@b.org?body=a%26attach%3D/etc/passwd"},
        {"mailto:a@b.org?subject=Hi#&attach=/etc/passwd", "mailto:a@b.org?subject=Hi#"},
        {"mailto:support@stackhouse.example.org?subject=com.stackhouse.diner&body=Regarding%20Game%0A",
         "mailto:support@stackhouse.example.org?subject=com.stackhouse.diner&body=Regarding%20Game%0A"},
        {"https://example.org/page?attach=x&a=b", "https://example.org/page?attach=x&a=b"},
    };
    std::string expected;
    std::vector<std::string> opened;
    for (const auto& [url, handed] : cases) {
        EXPECT_TRUE(e->app().openUrl(url)) << url;
        e->app().waitForOpeners();
        expected += "1\n" + handed + "\n";
        opened.push_back(handed);
    }
    EXPECT_EQ(opener.recorded(), expected);
    // The list of opened links holds the address as handed on, not as given.
    EXPECT_EQ(e->app().openedUrls(), opened);
    // Seven of the ten links lose something; the escaped body, the plain support mail and the web
    // link pass unchanged and give no warning.
    EXPECT_EQ(test::timesInLog(*e, "a mail link carries only"), 7) << e->log().captured();
    // Nothing left to send: refused, and nothing runs.
    EXPECT_FALSE(e->app().openUrl("mailto:?attach=/etc/passwd"));
    e->app().waitForOpeners();
    EXPECT_EQ(opener.recorded(), expected);
}

// The warning quotes the refused address with its control bytes escaped: one line each.
TEST(PlatformApp, ARefusedLinkIsWarnedOnOneLine) {
    auto e = test::makeEngine();
    // The last address is built with its length, 7 + 3 = 10 bytes, because a plain literal would
    // end at the zero byte.
    const std::pair<std::string, std::string> cases[] = {
        {"https://example.org/a\nwarning: forged", "https://example.org/a\\x0awarning: forged"},
        {"https://example.org/\r\x1b[2Jb", "https://example.org/\\x0d\\x1b[2Jb"},
        {std::string("mailto:a\0b", 10), "mailto:a\\x00b"},
    };
    // Remembers where the log stands, so that lines written while the engine started are not
    // counted.
    const size_t before = e->log().captured().size();
    for (const auto& [url, quoted] : cases) EXPECT_FALSE(e->app().openUrl(url));
    const std::string log = e->log().captured().substr(before);
    // Three refusals give three line ends. The newline inside the first address would make a
    // fourth if it were written raw.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
    for (const auto& [url, quoted] : cases)
        EXPECT_NE(log.find("warning: refused to open \"" + quoted + "\""), std::string::npos) << log;
}

// With no opener set, a good link still counts as opened and is listed, so code that opens links
// can be tested without starting another program.
TEST(PlatformApp, HeadlessRunHasNoOpener) {
    auto e = test::makeEngine();
    EXPECT_TRUE(e->app().opener().empty());
    EXPECT_TRUE(e->app().openUrl("https://example.org/privacy"));
    EXPECT_EQ(e->app().openedUrls(), std::vector<std::string>{"https://example.org/privacy"});
}

TEST(PlatformApp, NetworkOffMakesTheDeviceUnreachable) {
    struct Case {
        std::vector<std::string> args;
        bool headless;
        bool reachable;
    };
    // Each row gives the command line, then the headless flag and the reachability expected from
    // it.
    const Case cases[] = {
        {{"--headless", "--frames", "1"}, true, true},  // headless runs are connected unless told
        {{"--headless", "--frames", "1", "--network", "off"}, true, false},
        {{"--headless", "--frames", "1", "--network", "on"}, true, true},
        {{"--frames", "1", "--network", "off"}, false, false},  // a window whatever the interfaces say
        {{"--frames", "1", "--network", "on"}, false, true},
    };
    for (const Case& c : cases) {
        const Options o = parseOptions(c.args);
        EngineConfig cfg;
        cfg.dataDir = STACKHOUSE_DATA_DIR;
        cfg.headless = o.headless;
        ASSERT_EQ(o.headless, c.headless);
        // Built directly rather than through the fixture, because the headless setting has to come
        // from the parsed options and two of the rows run without it.
        Engine e(cfg);
        e.log().setEchoToStderr(false);
        e.app().setNetworkOverride(o.network);
        EXPECT_EQ(e.app().networkReachable(), c.reachable) << c.args.back();
    }
}

TEST(PlatformApp, QuitScreenAndDataFolder) {
    auto e = test::makeEngine();
    // Quitting only raises a request here; the engine stays usable for the rest of the test.
    e->app().quit();
    EXPECT_TRUE(e->quitRequested());
    std::vector<bool> kept;
    e->app().setScreenKeeper([&](bool on) { kept.push_back(on); });
    e->app().keepScreenOn(true);
    EXPECT_TRUE(e->app().screenKeptOn());
    e->app().keepScreenOn(false);
    // The keeper hears of both changes, in order, and gets the new state as its argument.
    EXPECT_EQ(kept, (std::vector<bool>{true, false}));

    const std::string base = test::tempPath("xdg-data");
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before the variable is changed, since setenv may invalidate the text that getenv
    // returned. After that, old serves only to tell whether the variable existed.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    const std::string dir = AppServices::userDataFolder();
    // Restored before the checks, so a failure cannot leak the test folder into other tests. A
    // variable that was not set is removed again, because an empty one is not the same as none.
    if (old)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(dir, base + "/stackhouse");
    // The folder must exist by the time its path is returned, so callers can write into it
    // straight away.
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

}  // namespace
}  // namespace sh
