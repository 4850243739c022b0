#include "platform/system/app_services.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/system/system_calls.h"

namespace sh {

namespace {
constexpr size_t kMaxUrl = 2048;

bool urlCharacter(unsigned char c) {
    // Unreserved and the delimiters links need; nothing a shell would expand or split on.
    return std::isalnum(c) || std::strchr("-._~:/?#[]@&+,=%", c) != nullptr;
}
}  // namespace

AppServices::AppServices(Services& e, bool headless) : engine_(e), headless_(headless) {
    if (!headless_) opener_ = "xdg-open";
}

AppServices::~AppServices() { reapOpeners(false); }

bool AppServices::isSafeUrl(const std::string& url) {
    static const char* kSchemes[] = {"http://", "https://", "mailto:", "market://"};
    bool schemeOk = false;
    for (const char* s : kSchemes)
        if (url.rfind(s, 0) == 0 && url.size() > std::strlen(s)) schemeOk = true;
    if (!schemeOk || url.size() > kMaxUrl) return false;
    return std::all_of(url.begin(), url.end(), [](char c) { return urlCharacter(static_cast<unsigned char>(c)); });
}

std::string AppServices::percentEncode(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool AppServices::openUrl(const std::string& url) {
    reapOpeners(false);
    if (!isSafeUrl(url)) {
        engine_.log().warning("refused to open \"" + url + "\": not a plain http, https, mailto or store address");
        return false;
    }
    opened_.push_back(url);
    if (urlOpener_) return urlOpener_(url);
    if (opener_.empty()) {
        engine_.log().info("Opening " + url);
        return true;
    }
    return launchOpener(url);
}

bool AppServices::launchOpener(const std::string& url) {
    int pid = 0;
    if (!system_calls::startProgram(opener_, url, pid)) {
        engine_.log().warning("could not start the system opener \"" + opener_ + "\" for " + url);
        return false;
    }
    openerPids_.push_back(pid);
    return true;
}

void AppServices::reapOpeners(bool wait) {
    std::erase_if(openerPids_, [wait](int pid) { return system_calls::programFinished(pid, wait); });
}

void AppServices::waitForOpeners() { reapOpeners(true); }

void AppServices::quit() { engine_.requestQuit(); }

bool AppServices::networkReachable() const {
    const bool up = network_ ? *network_ : headless_ || system_calls::networkInterfaceUp();
    if (networkWatch_) networkWatch_(up);
    return up;
}

void AppServices::saveReplay() {
    if (canSaveReplay()) replaySaver_(replaySource_());
}

void AppServices::keepScreenOn(bool on) {
    screenOn_ = on;
    if (keeper_) keeper_(on);
}

std::string AppServices::userDataFolder() {
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::filesystem::path(h) / ".local/share";
    else
        base = std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / "stackhouse";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

}  // namespace sh
