#include "platform/core/assets.h"

#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/core/json_file.h"

namespace sh {

using nlohmann::json;

bool isPlainAssetName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ' ' || c == '#';
        if (!ok) return false;
    }
    return name.find("..") == std::string::npos;
}

namespace {

void requirePlain(const std::string& kind, const std::string& name) {
    if (!isPlainAssetName(name)) throw DataError(kind + " name \"" + name + "\" is not a plain name");
}

uint32_t be32(const unsigned char* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

bool fileExists(const std::string& f) { return std::ifstream(f).good(); }

std::vector<ClipFormat>& clipFormats() {
    static std::vector<ClipFormat> formats;
    return formats;
}

// A list of lo..hi numbers that 32-bit floats hold; `what` names the file, the entry and the key.
std::vector<float> numbers(const json& j, size_t lo, size_t hi, const std::string& what) {
    const std::string need = std::to_string(lo) + (lo == hi ? "" : " or " + std::to_string(hi));
    if (!j.is_array() || j.size() < lo || j.size() > hi) throw DataError(what + " needs a list of " + need + " numbers");
    std::vector<float> out;
    for (const json& e : j) {
        if (!e.is_number()) throw DataError(what + " needs " + need + " numbers, found " + e.dump());
        out.push_back(e.get<float>());
        if (!std::isfinite(out.back())) throw DataError(what + " holds " + e.dump() + ", beyond what a 32-bit float holds");
    }
    return out;
}

// Reads a PNG's size from its header; false when the file is not a PNG.
bool pngSize(const std::string& file, int& w, int& h) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), 24)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(head, sig, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    w = static_cast<int>(be32(head + 16));
    h = static_cast<int>(be32(head + 20));
    return w > 0 && h > 0;
}

struct WavInfo {
    int channels = 0, rate = 0, bits = 0;
    std::streamoff dataPos = 0;
    uint32_t dataBytes = 0;
};

bool readWav(const std::string& file, WavInfo& info) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[12];
    if (!in.read(reinterpret_cast<char*>(h), 12) || std::memcmp(h, "RIFF", 4) || std::memcmp(h + 8, "WAVE", 4))
        return false;
    unsigned char ch[8];
    while (in.read(reinterpret_cast<char*>(ch), 8)) {
        const uint32_t size = le32(ch + 4);
        if (!std::memcmp(ch, "fmt ", 4)) {
            unsigned char f[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(f), 16)) return false;
            if (le16(f) != 1) return false;  // PCM only
            info.channels = le16(f + 2);
            info.rate = static_cast<int>(le32(f + 4));
            info.bits = le16(f + 14);
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (!std::memcmp(ch, "data", 4)) {
            info.dataPos = in.tellg();
            info.dataBytes = size;
            return info.channels > 0 && info.rate > 0 && info.bits == 16;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return false;
}

}  // namespace

void registerClipFormat(const ClipFormat& format) { clipFormats().push_back(format); }

AssetDb::AssetDb(std::string dataDir) : dataDir_(std::move(dataDir)) {}

Texture* AssetDb::texture(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second.get();
    requirePlain("texture", name);
    auto t = std::make_unique<Texture>();
    t->name = name;
    t->file = path("art/" + name + ".png");
    if (!fileExists(t->file)) throw DataError(t->file + ": texture \"" + name + "\" is missing");
    if (!pngSize(t->file, t->width, t->height)) throw DataError(t->file + ": not a readable PNG file");
    Texture* raw = t.get();
    textures_[name] = std::move(t);
    return raw;
}

void AssetDb::loadMaterials() {
    if (materialsLoaded_) return;
    materialsLoaded_ = true;
    const std::string file = path("materials.json");
    std::optional<json> defs = readJsonFileIfPresent(file);
    if (!defs) return;  // optional: plain texture names work without it
    materialDefs_ = std::move(*defs);
    if (!materialDefs_.is_object()) throw DataError(file + ": expected an object of materials");
}

Material* AssetDb::material(const std::string& name) {
    if (auto it = materials_.find(name); it != materials_.end()) return it->second.get();
    requirePlain("material", name);
    loadMaterials();
    auto m = std::make_unique<Material>();
    m->name = name;
    if (materialDefs_.contains(name)) {
        const json& d = materialDefs_[name];
        const std::string where = path("materials.json") + ": material \"" + name + "\"";
        if (!d.is_object()) throw DataError(where + ": must be an object {\"color\", \"texture\", \"offset\", \"tiling\"}");
        if (d.contains("color")) {
            auto c = numbers(d["color"], 3, 4, where + ": \"color\"");
            m->color = Color{c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f};
        }
        if (d.contains("texture") && !d["texture"].is_null()) {
            if (!d["texture"].is_string()) throw DataError(where + ": \"texture\" must be a texture name");
            m->texture = texture(d["texture"].get<std::string>());
        }
        if (d.contains("offset")) {
            auto o = numbers(d["offset"], 2, 2, where + ": \"offset\"");
            m->textureOffset = Vec2(o[0], o[1]);
        }
        if (d.contains("tiling")) {
            auto o = numbers(d["tiling"], 2, 2, where + ": \"tiling\"");
            m->textureScale = Vec2(o[0], o[1]);
        }
    } else {
        // A plain texture name is a white material showing that texture.
        try {
            m->texture = texture(name);
        } catch (const DataError&) {
            throw DataError("material \"" + name + "\" is neither in " + path("materials.json") +
                            " nor a texture in " + path("art/"));
        }
    }
    Material* raw = m.get();
    materials_[name] = std::move(m);
    return raw;
}

AudioClip* AssetDb::clip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    requirePlain("sound clip", name);
    auto c = std::make_unique<AudioClip>();
    c->name = name;
    const std::string wav = path("sound/" + name + ".wav");
    if (fileExists(wav)) {
        WavInfo info;
        if (!readWav(wav, info)) throw DataError(wav + ": not a readable 16-bit PCM WAV file");
        c->file = wav;
        c->channels = info.channels;
        c->sampleRate = info.rate;
        c->length = static_cast<double>(info.dataBytes) / (2.0 * info.channels * info.rate);
    } else {
        std::string tried = ".wav";
        for (const ClipFormat& format : clipFormats()) {
            const std::string file = path("sound/" + name + format.extension);
            tried += std::string(" or ") + format.extension;
            if (!fileExists(file)) continue;
            c->file = file;
            c->format = &format;
            format.readInfo(*c);
            break;
        }
        if (!c->format) throw DataError(wav + ": sound clip \"" + name + "\" is missing (no " + tried + ")");
    }
    AudioClip* raw = c.get();
    clips_[name] = std::move(c);
    return raw;
}

void AssetDb::loadSamples(AudioClip& clip) {
    if (!clip.samples.empty()) return;
    if (clip.format) {
        clip.format->readSamples(clip);
        return;
    }
    WavInfo info;
    if (!readWav(clip.file, info)) throw DataError(clip.file + ": not a readable 16-bit PCM WAV file");
    std::ifstream in(clip.file, std::ios::binary);
    in.seekg(info.dataPos);
    clip.samples.resize(info.dataBytes / 2);
    in.read(reinterpret_cast<char*>(clip.samples.data()), static_cast<std::streamsize>(clip.samples.size() * 2));
}

Template* AssetDb::getTemplate(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    requirePlain("template", name);
    std::string file;
    for (const std::string& dir : templateDirs_)
        if (fileExists(dir + "/" + name + ".json")) {
            file = dir + "/" + name + ".json";
            break;
        }
    if (file.empty()) file = path("templates/" + name + ".json");
    auto t = std::make_unique<Template>();
    t->name = name;
    t->file = file;
    t->root = readJsonFile(file, "template \"" + name + "\" is missing");
    if (!t->root.is_object()) throw DataError(file + ": a template is one object description");
    Template* raw = t.get();
    templates_[name] = std::move(t);
    return raw;
}

}  // namespace sh
