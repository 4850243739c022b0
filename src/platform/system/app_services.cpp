/*
 * Opens web, mail and store links through the desktop's opener program, and answers the game's
 * questions about network, languages, screen and data folder. A link passes the scheme and
 * character check, mail links lose unlisted header fields, and the result goes to an installed
 * callback, to the log or to a started process. Process ids of started openers collect in one
 * list, which later calls thin out. Headless runs start no opener and ask the system for neither
 * network state nor languages.
 */
#include "platform/system/app_services.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/services.h"
#include "platform/core/types.h"
#include "platform/system/system_calls.h"

namespace sh {

namespace {
constexpr size_t kMaxUrl = 2048;

bool urlCharacter(unsigned char c) {
    // Unreserved and the delimiters links need; nothing a shell would expand or split on.
    // (strchr finds a NUL byte too, at the list's end: it is no URL character.)
    return std::isalnum(c) || (c != 0 && std::strchr("-._~:/?#[]@&+,=%", c) != nullptr);
}

// Gives 0 to 15, or -1 for anything that is no hex digit; 'F' is lowered first, so 'f' - 'a' + 10
// = 15.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// A header name as the mail program reads it: percent escapes decoded, letters in lower case.
std::string headerName(std::string_view field) {
    std::string name;
    for (size_t i = 0; i < field.size() && field[i] != '='; ++i) {
        // An incomplete or malformed escape stays as written. "%61ttach" gives 6 * 16 + 1 = 97,
        // the letter a, so the name compares as "attach".
        if (field[i] == '%' && i + 2 < field.size() && hexDigit(field[i + 1]) >= 0 && hexDigit(field[i + 2]) >= 0) {
            name += static_cast<char>(hexDigit(field[i + 1]) * 16 + hexDigit(field[i + 2]));
            i += 2;
        } else {
            name += field[i];
        }
    }
    // Lowering comes after decoding, because an escape can itself yield a capital: "%53ubject"
    // becomes "Subject", then "subject".
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// A mail link carries its recipients, a subject and a body. Any other header could have the
// mail program attach a file ("attach=/etc/passwd"), send as someone else or answer another
// mail, so it is dropped (named in `dropped`), as is a field that is no "name=value".
std::string mailHeadersOnly(const std::string& url, std::string& dropped) {
    const size_t query = url.find('?');
    if (query == std::string::npos) return url;
    static const char* kKept[] = {"to", "cc", "bcc", "subject", "body"};
    std::string out = url.substr(0, query);
    char joint = '?';
    for (size_t from = query + 1; from <= url.size();) {
        const size_t end = std::min(url.find('&', from), url.size());
        const std::string_view field(url.data() + from, end - from);
        from = end + 1;
        if (field.empty()) continue;
        const std::string name = headerName(field);
        const bool kept = field.find('=') != std::string_view::npos &&
                          std::any_of(std::begin(kKept), std::end(kKept), [&](const char* k) { return name == k; });
        if (!kept) {
            dropped += (dropped.empty() ? "\"" : ", \"") + std::string(field.substr(0, field.find('='))) + "\"";
            continue;
        }
        // The joint turns to '&' only after a kept field, so dropping the first field still leaves
        // a single leading '?'.
        out += joint;
        out += field;
        joint = '&';
    }
    return out;
}
}  // namespace

AppServices::AppServices(Services& e, bool headless) : engine_(e), headless_(headless) {
    if (!headless_) opener_ = "xdg-open";
}

AppServices::~AppServices() { reapOpeners(false); }

bool AppServices::isSafeUrl(const std::string& url) {
    static const char* kSchemes[] = {"http://", "https://", "mailto:", "market://"};
    bool schemeOk = false;
    // The match is case-sensitive and needs at least one character after the scheme, so a bare
    // "mailto:" is refused.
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
            // The high four bits come first: a space, 0x20, becomes "%20". Text is encoded byte by
            // byte, so a UTF-8 character of two bytes yields two escapes.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool AppServices::openUrl(const std::string& link) {
    reapOpeners(false);
    std::string dropped;
    const std::string url = isSafeUrl(link) && link.rfind("mailto:", 0) == 0 ? mailHeadersOnly(link, dropped) : link;
    // Checked again after filtering, since "mailto:?attach=x" shrinks to a bare "mailto:", which
    // is refused here.
    if (!isSafeUrl(url)) {
        // Quoted escaped: the warning stays one line whatever the address holds.
        engine_.log().warning("refused to open \"" + printable(link) +
                              "\": not a plain http, https, mailto or store address");
        return false;
    }
    if (!dropped.empty())
        engine_.log().warning("dropped " + dropped + " from the mail link " + url +
                              ": a mail link carries only to, cc, bcc, subject and body");
    // Recorded before any attempt to open, so links whose opener fails are listed too.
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
    // With `wait` false, ids of programs still running stay in the list for a later call.
    std::erase_if(openerPids_, [wait](int pid) { return system_calls::programFinished(pid, wait); });
}

void AppServices::waitForOpeners() { reapOpeners(true); }

void AppServices::quit() { engine_.requestQuit(); }

bool AppServices::networkReachable() const {
    // A value set in `network_` wins over everything, even in headless runs; without one, headless
    // counts as connected.
    const bool up = network_ ? *network_ : headless_ || system_calls::networkInterfaceUp();
    if (networkWatch_) networkWatch_(up);
    return up;
}

void AppServices::saveReplay() {
    if (canSaveReplay()) replaySaver_(replaySource_());
}

std::vector<std::string> AppServices::systemLanguages() const {
    if (headless_) return {};
    return system_calls::preferredLanguages();
}

void AppServices::keepScreenOn(bool on) {
    // The wish is stored even when no keeper is installed to act on it.
    screenOn_ = on;
    if (keeper_) keeper_(on);
}

std::string AppServices::userDataFolder() {
    std::filesystem::path base;
    // A variable set to the empty string counts as unset. With only HOME=/home/u the base is
    // /home/u/.local/share.
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::filesystem::path(h) / ".local/share";
    else
        base = std::filesystem::temp_directory_path();
    std::filesystem::path dir = base / "stackhouse";
    std::error_code ec;
    // The error code overload does not throw on failure, and the path is returned whether or not
    // the folder could be made.
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

}  // namespace sh
