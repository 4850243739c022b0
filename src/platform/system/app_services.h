#pragma once
// Application and device services: opening outbound links safely, quitting,
// network reachability, keeping the screen awake and the user's data folder.
//
// Links: only http, https, mailto and store (market) addresses are opened, and
// only when every character is a URL character that no shell reads specially
// (query marks ? = & and percent escapes are fine; spaces, quotes, $ ; | < >
// ( ) ` \ ! * are not). The address goes to the system opener as one argument,
// started directly, never through a shell. Anything else is refused with a
// warning (the address quoted with its control bytes escaped) and runs nothing.
// A mail link keeps only its to, cc, bcc, subject and body headers; any other
// ("attach", "from", ...) is dropped, with a warning, before the opener sees it.
// A headless engine has no opener: links are checked and logged, never opened
// (setOpener installs one).
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sh {

class Services;

class AppServices {
public:
    // What a port installs (app/platform.h): its way of opening an address that passed
    // isSafeUrl (true when it was handed on), and of keeping the screen awake (true) or not.
    using UrlOpener = std::function<bool(const std::string&)>;
    using ScreenKeeper = std::function<void(bool)>;

    // headless: no opener (links are logged), and the network counts as up unless overridden.
    AppServices(Services& e, bool headless);
    virtual ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // True when the address (a mail link without its other headers) was handed to the
    // opener (or, with no opener, accepted).
    bool openUrl(const std::string& url);
    static bool isSafeUrl(const std::string& url);
    // Percent-encodes text for a query value ("?subject=" + percentEncode("Hi there")).
    static std::string percentEncode(const std::string& text);
    const std::vector<std::string>& openedUrls() const { return opened_; }

    // A platform's own opener (the browser's window.open), used instead of the program
    // below; it receives only addresses that passed isSafeUrl.
    void setUrlOpener(UrlOpener fn) { urlOpener_ = std::move(fn); }

    // The program that opens links ("xdg-open" in a window, none when headless);
    // it is run as `PROGRAM ADDRESS`. Empty: no opener.
    void setOpener(std::string program) { opener_ = std::move(program); }
    const std::string& opener() const { return opener_; }
    // Waits for the openers started so far to finish (they are reaped without
    // waiting otherwise).
    void waitForOpeners();

    void quit();
    bool networkReachable() const;
    // The languages the system asks for, most wanted first (none when headless: a headless
    // run reads the same on every machine).
    std::vector<std::string> systemLanguages() const;
    void setNetworkOverride(std::optional<bool> on) { network_ = on; }
    // Told every answer networkReachable gives (a recording of the session keeps them).
    void setNetworkWatch(std::function<void(bool)> fn) { networkWatch_ = std::move(fn); }

    // A replay of the session being kept (--record): its text so far, and the port's way of
    // handing it to the player (the browser's download). The game offers "Save replay"
    // only when both are there.
    void setReplaySource(std::function<std::string()> fn) { replaySource_ = std::move(fn); }
    void setReplaySaver(std::function<void(const std::string&)> fn) { replaySaver_ = std::move(fn); }
    bool canSaveReplay() const { return replaySource_ && replaySaver_; }
    void saveReplay();
    void keepScreenOn(bool on);
    bool screenKeptOn() const { return screenOn_; }
    // Set by a window backend: how the screen is kept awake.
    void setScreenKeeper(ScreenKeeper fn) { keeper_ = std::move(fn); }
    // The user's data folder for this game (created when missing).
    static std::string userDataFolder();

protected:
    virtual bool launchOpener(const std::string& url);

private:
    void reapOpeners(bool wait);

    Services& engine_;
    bool headless_;
    std::vector<std::string> opened_;
    std::string opener_;
    std::vector<int> openerPids_;
    std::optional<bool> network_;
    bool screenOn_ = false;
    ScreenKeeper keeper_;
    UrlOpener urlOpener_;
    std::function<void(bool)> networkWatch_;
    std::function<std::string()> replaySource_;
    std::function<void(const std::string&)> replaySaver_;
};

}  // namespace sh
