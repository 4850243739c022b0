#pragma once
// Assets named in scene files: textures (data/art/NAME.png, or a registered
// picture format's NAME.EXT where there is no PNG), materials
// (data/materials.json, or a plain texture name), sound clips
// (data/sound/NAME.wav|ogg) and object templates (data/templates/NAME.json).
// Assets are loaded once, on first use, and live as long as the AssetDb.
// A missing or unreadable file is an error naming that file.
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/types.h"

namespace sh {

struct PictureFormat;

struct Texture {
    std::string name;
    std::string file;
    int width = 0, height = 0;
    const PictureFormat* format = nullptr;  // null: a PNG file
    void* gpu = nullptr;                    // owned by the renderer backend
};

// A picture file format besides PNG, registered by the code that decodes it (the web build
// ships its art as vector pictures that the page draws at their own size).
struct PictureFormat {
    const char* extension;  // with its dot: ".svg"
    // Sets the texture's width and height from its file; throws DataError as a PNG header
    // that does not read does ("FILE: texture \"NAME\" cannot be decoded (WHY)").
    void (*readSize)(Texture& texture);
    // The file's pixels as RGBA rows, straight alpha, top row first, in memory from malloc();
    // null with `error` saying why. Called on the thread that draws.
    unsigned char* (*decode)(const std::string& file, int& width, int& height, std::string& error);
};
// Formats are tried in the order they are registered, after ".png".
void registerPictureFormat(const PictureFormat& format);
// The registered format whose extension ends `file`, or null (a PNG).
const PictureFormat* pictureFormatOf(const std::string& file);

struct Material {
    std::string name;
    Color color;
    Texture* texture = nullptr;
    Vec2 textureOffset{0, 0};
    Vec2 textureScale{1, 1};
    bool unlit = true;
};

struct ClipFormat;

struct AudioClip {
    std::string name;
    std::string file;
    double length = 0;  // seconds, read from the file
    int channels = 1, sampleRate = 22050;
    std::vector<int16_t> samples;  // loaded only when a real audio backend asks
    void* backendData = nullptr;
    // A long clip (music) is decoded in pieces as it plays instead of being held in `samples`
    // (audio/audio_stream.h); the format that reads the file decides.
    bool streamed = false;
    const ClipFormat* format = nullptr;  // null: a WAV file
};

// A sound file format besides WAV, registered by the code that decodes it (the audio layer's
// Vorbis reader registers ".ogg"). `readInfo` fills a clip's channels, rate, length and
// `streamed` from its file when the clip is first named; `readSamples` decodes the whole clip
// into `samples`. Both throw DataError naming the file when it cannot be read.
struct ClipFormat {
    const char* extension;  // with its dot: ".ogg"
    void (*readInfo)(AudioClip& clip);
    void (*readSamples)(AudioClip& clip);
};
// Formats are tried in the order they are registered, after ".wav".
void registerClipFormat(const ClipFormat& format);

struct Template {
    std::string name;
    std::string file;
    nlohmann::json root;  // one object description, validated when first loaded
};

template <class T>
struct AssetRef {
    T* ptr = nullptr;
    T* operator->() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
    bool operator==(const AssetRef&) const = default;
};
using TextureRef = AssetRef<Texture>;
using MaterialRef = AssetRef<Material>;
using ClipRef = AssetRef<AudioClip>;
using TemplateRef = AssetRef<Template>;

// Thrown for bad data (scene files, assets): the message names the file and what is wrong.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class AssetDb {
public:
    explicit AssetDb(std::string dataDir);
    const std::string& dataDir() const { return dataDir_; }
    // Extra folders searched for templates before data/templates (test fixtures).
    void addTemplateDir(const std::string& dir) { templateDirs_.insert(templateDirs_.begin(), dir); }

    Texture* texture(const std::string& name);
    Material* material(const std::string& name);
    AudioClip* clip(const std::string& name);
    Template* getTemplate(const std::string& name);
    // Reads a clip's samples (a real audio backend calls this once per clip).
    void loadSamples(AudioClip& clip);

    std::string path(const std::string& rel) const { return dataDir_ + "/" + rel; }
    const std::map<std::string, std::unique_ptr<Texture>>& textures() const { return textures_; }

private:
    void loadMaterials();
    // The picture file of texture `name` (a plain name): its PNG, else the first registered
    // format's file there is.
    std::optional<std::string> pictureFile(const std::string& name) const;
    std::string dataDir_;
    std::vector<std::string> templateDirs_;
    bool materialsLoaded_ = false;
    nlohmann::json materialDefs_;
    std::map<std::string, std::unique_ptr<Texture>> textures_;
    std::map<std::string, std::unique_ptr<Material>> materials_;
    std::map<std::string, std::unique_ptr<AudioClip>> clips_;
    std::map<std::string, std::unique_ptr<Template>> templates_;
};

// Asset names are plain words: letters, digits, '_', '-', '.', never a path.
bool isPlainAssetName(const std::string& name);

}  // namespace sh
