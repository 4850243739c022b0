#pragma once
// Application and device services: opening outbound links safely, quitting,
// network reachability, keeping the screen awake and the user's data folder.
//
// Links: only http, https, mailto and store (market) addresses made of URL
// characters are opened, handed to the system opener as one argument with no
// shell in between. Anything else is refused with a warning and runs nothing.
// A headless run has no desktop: links are checked and logged, never opened.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sh {

class Engine;

class AppServices {
public:
    explicit AppServices(Engine& e) : engine_(e) {}
    virtual ~AppServices() = default;

    // True when the address was handed to the opener (or, headless, accepted).
    bool openUrl(const std::string& url);
    static bool isSafeUrl(const std::string& url);
    const std::vector<std::string>& openedUrls() const { return opened_; }

    void quit();
    bool networkReachable() const;
    void setNetworkOverride(std::optional<bool> on) { network_ = on; }
    void keepScreenOn(bool on);
    bool screenKeptOn() const { return screenOn_; }
    // Set by a window backend: how the screen is kept awake.
    void setScreenKeeper(std::function<void(bool)> fn) { keeper_ = std::move(fn); }
    // The user's data folder for this game (created when missing).
    static std::string userDataFolder();

protected:
    virtual bool launchOpener(const std::string& url);

private:
    Engine& engine_;
    std::vector<std::string> opened_;
    std::optional<bool> network_;
    bool screenOn_ = false;
    std::function<void(bool)> keeper_;
};

}  // namespace sh
