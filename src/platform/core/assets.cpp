/*
 * Turns asset names into textures, materials, sound clips and object templates, each owned by a
 * map that hands out raw pointers. A call looks in the map first, then checks the name, finds the
 * file and reads it; the entry is stored last, so a load that throws leaves nothing under that
 * name and the next call tries again. Sample data is fetched separately, through loadSamples. File
 * formats besides PNG and WAV come from two process-wide lists, which must be filled before assets
 * that use them are named.
 */
#include "platform/core/assets.h"

#include <cmath>
#include <string_view>

#include "platform/core/data_file.h"
#include "platform/core/json_file.h"
#include "platform/core/png_file.h"
#include "platform/core/wav_file.h"

namespace sh {

using nlohmann::json;

// Names are pasted into file paths, so slashes are refused, and so are two dots in a row: "rock.2"
// passes, "a..b" and "../x" do not. The test is per byte, so letters outside ASCII fail too.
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
    if (!isPlainAssetName(name)) throw DataError(kind + " name \"" + textExcerpt(name) + "\" is not a plain name");
}

// Kept inside a function so the list is built at its first use: code in other files can then
// register from a static initialiser, whatever order those run in.
std::vector<ClipFormat>& clipFormats() {
    static std::vector<ClipFormat> formats;
    return formats;
}

std::vector<PictureFormat>& pictureFormats() {
    static std::vector<PictureFormat> formats;
    return formats;
}

// A list of lo..hi numbers that 32-bit floats hold; `what` names the file, the entry and the key.
std::vector<float> numbers(const json& j, size_t lo, size_t hi, const std::string& what) {
    const std::string need = std::to_string(lo) + (lo == hi ? "" : " or " + std::to_string(hi));
    if (!j.is_array() || j.size() < lo || j.size() > hi)
        throw DataError(what + " needs a list of " + need + " numbers");
    std::vector<float> out;
    for (const json& e : j) {
        if (!e.is_number()) throw DataError(what + " needs " + need + " numbers, found " + jsonExcerpt(e));
        out.push_back(e.get<float>());
        // 1e39 is a valid JSON number but becomes infinite as a float; refusing it here keeps
        // infinities out of colours and texture offsets.
        if (!std::isfinite(out.back()))
            throw DataError(what + " holds " + jsonExcerpt(e) + ", beyond what a 32-bit float holds");
    }
    return out;
}

}  // namespace

// Loaded clips keep a pointer to their entry in this list, and growing a vector can move its
// elements, so finish registering before the first clip that uses a format is named. Textures
// depend on the picture list in the same way.
void registerClipFormat(const ClipFormat& format) { clipFormats().push_back(format); }

void registerPictureFormat(const PictureFormat& format) { pictureFormats().push_back(format); }

const PictureFormat* pictureFormatOf(const std::string& file) {
    for (const PictureFormat& format : pictureFormats()) {
        const std::string_view ext = format.extension;
        if (file.size() > ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0) return &format;
    }
    return nullptr;
}

std::optional<std::string> AssetDb::pictureFile(const std::string& name) const {
    const std::string png = path("art/" + name + ".png");
    if (dataFileExists(png)) return png;
    for (const PictureFormat& format : pictureFormats())
        if (std::string file = path("art/" + name + format.extension); dataFileExists(file)) return file;
    return std::nullopt;
}

AssetDb::AssetDb(std::string dataDir) : dataDir_(std::move(dataDir)) {}

Texture* AssetDb::texture(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second.get();
    requirePlain("texture", name);
    auto t = std::make_unique<Texture>();
    t->name = name;
    // A missing picture is named as the PNG it would be.
    t->file = pictureFile(name).value_or(path("art/" + name + ".png"));
    t->format = pictureFormatOf(t->file);
    // The extension decides the reader, so a missing picture, named as a .png above, goes to the
    // PNG reader and fails there under that name.
    if (t->format) {
        t->format->readSize(*t);
    } else {
        const PngHeader header = readPngHeader(t->file, name);
        t->width = header.width;
        t->height = header.height;
    }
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
    // Without materials.json materialDefs_ stays a null value, for which contains() is false, so
    // the name is then tried as a texture.
    if (materialDefs_.contains(name)) {
        const json& d = materialDefs_[name];
        const std::string where = path("materials.json") + ": material \"" + name + "\"";
        if (!d.is_object())
            throw DataError(where + ": must be an object {\"color\", \"texture\", \"offset\", \"tiling\"}");
        if (d.contains("color")) {
            auto c = numbers(d["color"], 3, 4, where + ": \"color\"");
            // Three numbers mean opaque: [1, 0.5, 0] gets alpha 1.
            m->color = Color{c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f};
        }
        // An explicit null counts as no texture. A name goes through texture(), so materials
        // naming the same picture share one Texture.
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
        // A plain texture name is a white material showing that texture (what is wrong with
        // a picture that is there is said as it is).
        if (!isPlainAssetName(name) || !pictureFile(name))
            throw DataError("material \"" + name + "\" is neither in " + path("materials.json") + " nor a texture in " +
                            path("art/"));
        m->texture = texture(name);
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
    if (dataFileExists(wav)) {
        const WavInfo info = readWavInfo(wav);
        c->file = wav;
        c->channels = info.channels;
        c->sampleRate = info.rate;
        // Two bytes per sample: 88200 data bytes of mono at 22050 Hz give 88200 / (2 * 1 * 22050)
        // = 2 seconds. The leading 2.0 makes the product a double, so it cannot overflow an int.
        c->length = static_cast<double>(info.dataBytes) / (2.0 * info.channels * info.rate);
    } else {
        std::string tried = ".wav";
        for (const ClipFormat& format : clipFormats()) {
            const std::string file = path("sound/" + name + format.extension);
            tried += std::string(" or ") + format.extension;
            if (!dataFileExists(file)) continue;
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
    // Non-empty samples mark a clip as already read, so a repeated call leaves them as they are.
    if (!clip.samples.empty()) return;
    if (clip.format) {
        clip.format->readSamples(clip);
        return;
    }
    clip.samples = readWavSamples(clip.file);
}

Template* AssetDb::getTemplate(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second.get();
    requirePlain("template", name);
    std::string file;
    // addTemplateDir puts new folders in front, so the one added last wins over earlier ones and
    // over data/templates.
    for (const std::string& dir : templateDirs_)
        if (dataFileExists(dir + "/" + name + ".json")) {
            file = dir + "/" + name + ".json";
            break;
        }
    // The standard path is taken without a check: a missing file is left to readJsonFile, whose
    // error then names that path.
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
