// The languages: the string tables as shipped, how a language is chosen (the
// stored "language", the system's tags, English when neither serves), what a
// missing entry falls back to, and the settings panel's language button.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "front_end/settings_keys.h"
#include "platform/core/assets.h"
#include "platform/core/text_table.h"
#include "platform/core/world.h"
#include "platform/render/render.h"
#include "platform/system/system_calls.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"
#include "support/run_binary.h"

namespace sh {
namespace {

const std::string kStrings = STACKHOUSE_DATA_DIR "/strings";

std::set<std::string> places(const std::string& text) {
    std::set<std::string> out;
    static const std::regex place(R"(\{\d\})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), place); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

std::string labelText(Engine& e, const std::string& path) {
    GameObject* o = e.world().findByPath(path);
    if (!o) return "<no " + path + ">";
    if (const auto* t = o->get<UiText>()) return t->text;
    if (const auto* t = o->get<TextMesh>()) return t->text;
    return "<no label on " + path + ">";
}

// Every table has the ids of English, no more, and the same places to fill: a text that
// drops a number, or one from a language that fell behind, is caught here, not by a player.
TEST(Languages, EveryShippedTableHasEnglishsIdsAndPlaces) {
    TextTable texts;
    texts.load(kStrings);
    ASSERT_EQ(texts.languages(), (std::vector<std::string>{"en", "es", "pt-BR", "fr", "de", "it"}));
    const auto english = TextTable::readTable(kStrings + "/en.json");
    // The guide's names and the web page's words may leave a place out (German says
    // "Wird gebrüht..." without naming the coffee); every other text keeps all of them.
    auto mayDropPlaces = [](const std::string& id) { return id.rfind("guide.", 0) == 0; };
    for (const std::string& tag : texts.languages()) {
        const auto table = TextTable::readTable(kStrings + "/" + tag + ".json");
        for (const auto& [id, text] : english) {
            auto it = table.find(id);
            if (it == table.end()) {
                ADD_FAILURE() << tag << ".json lacks \"" << id << "\"";
                continue;
            }
            EXPECT_FALSE(it->second.empty()) << tag << ": \"" << id << "\" is empty";
            const auto want = places(text), got = places(it->second);
            if (mayDropPlaces(id)) {
                for (const auto& p : got) EXPECT_TRUE(want.count(p)) << tag << ": \"" << id << "\" fills " << p;
            } else {
                EXPECT_EQ(got, want) << tag << ": \"" << id << "\" is \"" << it->second << "\"";
            }
        }
        for (const auto& [id, text] : table)
            EXPECT_TRUE(english.count(id)) << tag << ".json has \"" << id << "\", which English lacks";
    }
}

// Each label's id names an English entry, and that entry is the scene's own text: English
// shows exactly what the scenes say.
TEST(Languages, EverySceneTextIdIsInEnglishAsTheSceneWritesIt) {
    const auto english = TextTable::readTable(kStrings + "/en.json");
    int ids = 0;
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& objects,
                                                                              const std::string& file) {
        for (const auto& o : objects) {
            for (const auto& c : o.value("components", nlohmann::json::array())) {
                const auto fields = c.value("fields", nlohmann::json::object());
                if (!fields.contains("textId")) continue;
                ++ids;
                const std::string id = fields["textId"];
                auto it = english.find(id);
                if (it == english.end()) {
                    ADD_FAILURE() << file << ": \"" << id << "\" is not in en.json";
                    continue;
                }
                EXPECT_EQ(it->second, fields.value("text", std::string())) << file << ": \"" << id << "\"";
            }
            walk(o.value("children", nlohmann::json::array()), file);
        }
    };
    for (const char* dir : {"/scenes", "/scenes/parts", "/templates"})
        for (const auto& entry : std::filesystem::directory_iterator(STACKHOUSE_DATA_DIR + std::string(dir)))
            if (entry.path().extension() == ".json") {
                std::ifstream in(entry.path());
                const auto doc = nlohmann::json::parse(in);
                walk(doc.value("objects", nlohmann::json::array({doc})), entry.path().filename().string());
            }
    EXPECT_GT(ids, 60);
    // The house ads' words are the build settings' in English, found by each card's art.
    std::ifstream in(STACKHOUSE_DATA_DIR "/build.json");
    const auto build = nlohmann::json::parse(in);
    for (const auto& card : build["houseAds"]["cards"]) {
        auto it = english.find("ads.card." + card["art"].get<std::string>());
        ASSERT_NE(it, english.end()) << card["art"];
        EXPECT_EQ(it->second, card["text"].get<std::string>());
    }
}

TEST(Languages, SystemTagsFindTheBestShippedLanguage) {
    TextTable texts;
    texts.load(kStrings);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"fr_FR.UTF-8"}, "fr"},    {{"de_AT@euro"}, "de"},
        {{"pt_BR.UTF-8"}, "pt-BR"}, {{"pt-br"}, "pt-BR"},
        {{"pt_PT"}, "pt-BR"},  // the one Portuguese the build ships
        {{"es-MX"}, "es"},          {{"it"}, "it"},
        {{"en_GB.UTF-8"}, "en"},    {{"ja-JP", "it-IT", "fr"}, "it"},  // the first wanted that ships
        {{"C.UTF-8"}, ""},          {{"POSIX"}, ""},
        {{"ja_JP.UTF-8"}, ""},      {{}, ""},
    };
    for (const auto& [wanted, expect] : cases) {
        std::string all;
        for (const auto& w : wanted) all += w + " ";
        EXPECT_EQ(texts.match(wanted), expect) << all;
    }
}

// The desktop asks the locale of messages as the C library does: LC_ALL over LC_MESSAGES over
// LANG, an empty one skipped; the whole chain leads to the language shown.
TEST(Languages, TheDesktopReadsTheLocaleOfMessages) {
    struct Case {
        const char *all, *messages, *lang, *expect;
    };
    const std::vector<Case> cases = {
        {nullptr, nullptr, "fr_FR.UTF-8", "fr"},
        {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "de"},
        {"it_IT.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "it"},
        {"", "", "pt_BR.UTF-8", "pt-BR"},
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    TextTable texts;
    texts.load(kStrings);
    std::vector<std::pair<const char*, std::string>> saved;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        saved.emplace_back(name, v ? v : "\x01");
    }
    auto put = [](const char* name, const char* v) {
        if (v)
            setenv(name, v, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        put("LC_ALL", c.all);
        put("LC_MESSAGES", c.messages);
        put("LANG", c.lang);
        EXPECT_EQ(texts.match(system_calls::preferredLanguages()), c.expect) << (c.lang ? c.lang : "(no LANG)");
    }
    // A headless run does not ask: it reads the same on every machine.
    put("LANG", "fr_FR.UTF-8");
    auto e = test::makeEngine();
    test::loadGameScene(*e, "mode");
    EXPECT_EQ(e->texts().language(), "en");
    EXPECT_EQ(labelText(*e, "ModeMenu/Btn-Career/Label"), "Career");
    for (const auto& [name, v] : saved) put(name, v == "\x01" ? nullptr : v.c_str());
}

TEST(Languages, PlacesAreFilledInOrderAndBracesKept) {
    std::string out;
    TextTable::fill(out, "Win level {0} to open level {1}", {"29", "30"});
    EXPECT_EQ(out, "Win level 29 to open level 30");
    TextTable::fill(out, "{1} / {0} {{x}", {"a", "b"});
    EXPECT_EQ(out, "b / a {x}");
    TextTable::fill(out, "missing {2} stays empty", {"a"});
    EXPECT_EQ(out, "missing  stays empty");
}

// The stored language shows in every scene's labels and in the texts the game writes.
TEST(Languages, AStoredLanguageShowsInLabelsAndWrittenTexts) {
    auto e = test::makeEngine();
    e->settings().setString(Engine::kLanguageKey, "de");
    test::loadGameScene(*e, "Menu-vx");
    test::runFrames(*e, 2);
    EXPECT_EQ(e->texts().language(), "de");
    EXPECT_EQ(labelText(*e, "MainMenu/Btn-Play/Label"), "Spielen");
    EXPECT_EQ(labelText(*e, "SettingPanel/Btn-Language/Label"), "Deutsch");
    EXPECT_EQ(labelText(*e, "PlayerMoney"), "Münzen: $100");

    e->settings().setInt(keys::kUserLevelAdvance, 3);
    test::loadGameScene(*e, "LevelSelection-vx");
    test::runFrames(*e, 2);
    EXPECT_EQ(labelText(*e, "MapHolder/Page1/Title"), "Mittagstheke - Level 1 bis 10");
}

// An unshipped stored tag shows English, says so once, and leaves the stored value alone.
TEST(Languages, AnUnknownStoredLanguageShowsEnglishWithAWarning) {
    auto e = test::makeEngine();
    e->settings().setString(Engine::kLanguageKey, "tlh");
    test::loadGameScene(*e, "Menu-vx");
    test::runFrames(*e, 2);
    test::loadGameScene(*e, "mode");
    test::runFrames(*e, 2);
    EXPECT_EQ(e->texts().language(), "en");
    EXPECT_EQ(labelText(*e, "ModeMenu/Btn-Career/Label"), "Career");
    EXPECT_EQ(test::linesLogged(
                  *e, "warning: stored \"language\" is \"tlh\", which this build does not ship: English is shown"),
              1);
    EXPECT_EQ(e->settings().getString(Engine::kLanguageKey), "tlh");

    // A number stored as the language is no language: it reads as none (the store warns).
    auto n = test::makeEngine();
    n->settings().setInt(Engine::kLanguageKey, 3);
    test::loadGameScene(*n, "mode");
    EXPECT_EQ(n->texts().language(), "en");
    EXPECT_EQ(test::timesInLog(*n, "which this build does not ship"), 0);
}

// A table that lacks an id (a text added after the translation) shows that one text in
// English and the rest in its own language; an id no table has shows the scene's text.
TEST(Languages, AMissingEntryFallsBackToEnglish) {
    const std::string dir = test::tempPath("strings_missing");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream(dir + "/languages.json") << R"(["en", "fr"])";
        auto fr = TextTable::readTable(kStrings + "/fr.json");
        fr.erase("Menu-vx/MainMenu/Btn-Play/Label");
        fr.erase("Menu-vx/coins");
        auto en = TextTable::readTable(kStrings + "/en.json");
        en.erase("Menu-vx/MainMenu/Btn-Exit/Label");
        fr.erase("Menu-vx/MainMenu/Btn-Exit/Label");
        std::ofstream(dir + "/en.json") << nlohmann::json(en).dump();
        std::ofstream(dir + "/fr.json") << nlohmann::json(fr).dump();
    }
    auto e = test::makeEngine();
    e->texts().load(dir);
    e->settings().setString(Engine::kLanguageKey, "fr");
    test::loadGameScene(*e, "Menu-vx");
    test::runFrames(*e, 2);
    EXPECT_EQ(labelText(*e, "MainMenu/Btn-Play/Label"), "Play");
    EXPECT_EQ(labelText(*e, "PlayerMoney"), "Coins: $100");
    EXPECT_EQ(labelText(*e, "MainMenu/Btn-Shop/Label"), "Boutique");
    EXPECT_EQ(labelText(*e, "MainMenu/Btn-Exit/Label"), "Exit");  // the scene's own text
    std::filesystem::remove_all(dir);
}

// The settings panel's button steps to the next language: everything on screen follows at
// once (the labels, the coin line, "How to play" once tapped), it is stored, and the next
// scene opens in it.
TEST(Languages, TheLanguageButtonSwitchesEveryTextAtOnce) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Menu-vx");
    test::runFrames(*e, 2);
    test::tapObject(*e, test::byName(*e, "Btn-Settings"));
    test::runFrames(*e, 2);
    test::tapObject(*e, test::byName(*e, "Btn-HowToPlay"));
    test::runFrames(*e, 2);
    ASSERT_EQ(labelText(*e, "SettingPanel/Btn-HowToPlay/Label"), "Guide on: next game");

    const std::vector<std::pair<std::string, std::string>> steps = {
        {"es", "Jugar"}, {"pt-BR", "Jogar"}, {"fr", "Jouer"}, {"de", "Spielen"}, {"it", "Gioca"}, {"en", "Play"}};
    for (const auto& [tag, play] : steps) {
        test::tapObject(*e, test::byName(*e, "Btn-Language"));
        test::runFrames(*e, 2);
        EXPECT_EQ(e->settings().getString(Engine::kLanguageKey), tag);
        EXPECT_EQ(labelText(*e, "MainMenu/Btn-Play/Label"), play) << tag;
        EXPECT_EQ(labelText(*e, "SettingPanel/Btn-Language/Label"), e->texts().text("language.name")) << tag;
        EXPECT_EQ(labelText(*e, "SettingPanel/Btn-HowToPlay/Label"), e->texts().text("Menu-vx/guideOn")) << tag;
        EXPECT_EQ(labelText(*e, "PlayerMoney"), e->texts().format("Menu-vx/coins", {"100"})) << tag;
        EXPECT_EQ(test::linesLogged(*e, "Language: " + tag), 1);
    }
    test::tapObject(*e, test::byName(*e, "Btn-Language"));  // Spanish again
    test::runFrames(*e, 2);
    test::loadGameScene(*e, "mode");
    test::runFrames(*e, 2);
    EXPECT_EQ(labelText(*e, "ModeMenu/Btn-FreePlay/Label"), "Juego libre");
}

// The game scene's written texts: the end panel of a won career level and a floating
// "Wrong order", in Italian.
TEST(Languages, TheEndPanelSpeaksTheLanguage) {
    auto e = test::makeEngine();
    SettingsStore& s = e->settings();
    s.setString(Engine::kLanguageKey, "it");
    s.setInt(keys::kGuideDone, 1);
    s.setString(keys::kGameMode, keys::kModeCareer);
    s.setInt(keys::kCareerLevelId, 4);
    s.setInt(keys::kCareerGoalBallance, 0);
    s.setInt(keys::kCareerAvailableTime, 60);
    test::loadGameScene(*e, "Game-vx");
    test::runFrames(*e, 5);
    EXPECT_EQ(labelText(*e, "EndGamePanel/EndTitle"), "Livello 4 superato");
    EXPECT_EQ(labelText(*e, "EndGamePanel/EndMoney"), "$0 su un obiettivo di $0");
    EXPECT_EQ(labelText(*e, "HUD/GoalCaption"), "Obiettivo");
}

// The texts the settings panel, the pause panel and the goal card write in code, in German:
// music at 0 on a fresh store, so its button offers the sound back.
TEST(Languages, TextsWrittenInCodeSpeakTheLanguage) {
    auto e = test::makeEngine();
    SettingsStore& s = e->settings();
    s.setString(Engine::kLanguageKey, "de");
    test::loadGameScene(*e, "Menu-vx");
    test::runFrames(*e, 2);
    test::tapObject(*e, test::byName(*e, "Btn-Settings"));
    test::runFrames(*e, 2);
    EXPECT_EQ(labelText(*e, "SettingPanel/Btn-MuteMusic/Label"), "Ton an");
    EXPECT_EQ(labelText(*e, "SettingPanel/Btn-MuteEffects/Label"), "Stumm");
    EXPECT_EQ(labelText(*e, "SettingPanel/Btn-TapToMove/Label"), "Tippen zum Bewegen: Aus");
    test::tapObject(*e, test::byName(*e, "Btn-TapToMove"));
    test::runFrames(*e, 2);
    EXPECT_EQ(labelText(*e, "SettingPanel/Btn-TapToMove/Label"), "Tippen zum Bewegen: An");

    s.setInt(keys::kGuideDone, 1);
    s.setString(keys::kGameMode, keys::kModeCareer);
    s.setInt(keys::kCareerLevelId, 3);
    s.setInt(keys::kCareerGoalBallance, 80);
    s.setInt(keys::kCareerAvailableTime, 120);
    test::loadGameScene(*e, "Game-vx");
    test::runFrames(*e, 2);
    EXPECT_EQ(labelText(*e, "GoalCardHolder/GoalCard/GoalCardText"), "Level 3: $80 in 2:00 verdienen");
    EXPECT_EQ(labelText(*e, "PausePanel/PauseSound/MusicLabel"), "Musik");
    EXPECT_EQ(labelText(*e, "PausePanel/PauseSound/EffectsLabel"), "Effekte");
    EXPECT_EQ(labelText(*e, "PausePanel/PauseSound/Btn-MuteEffects/Label"), "Stumm");
    EXPECT_EQ(labelText(*e, "PausePanel/PauseSound/Btn-MuteMusic/Label"), "Ton an");
}

// Through the real binary: --set language=s:fr shows French in the dump, and a plain run
// (headless: the system's language is not asked) is English.
TEST(Languages, SetLanguageOnTheCommandLineShowsInTheDump) {
    for (const auto& [set, play, title] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {"language=s:fr", "Jouer", "Réglages"}, {"coin=i:5", "Play", "Settings"}}) {
        const std::string dump = test::tempPath("lang_dump.json"), store = test::tempPath("lang_store.db");
        std::filesystem::remove(store);
        const auto r = test::runGame(
            {"--headless", "--settings", store, "--scene", "Menu-vx", "--frames", "2", "--set", set, "--dump", dump});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto doc = nlohmann::json::parse(test::readFile(dump));
        std::map<std::string, std::string> texts;
        for (const auto& o : doc["frames"][0]["objects"])
            for (const auto& c : o["components"])
                if (c["type"] == "UiText" || c["type"] == "TextMesh") texts[o["path"]] = c["fields"]["text"];
        EXPECT_EQ(texts["MainMenu/Btn-Play/Label"], play) << set;
        EXPECT_EQ(texts["SettingPanel/Title"], title) << set;
        std::filesystem::remove(dump);
        std::filesystem::remove(store);
    }
}

}  // namespace
}  // namespace sh
