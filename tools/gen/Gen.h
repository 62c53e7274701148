#pragma once
// The content generator's parts. Each part draws one family of files below
// <out>/Resources/Game and records them with Output.
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "Canvas.h"

namespace gen {

using Json = nlohmann::json;

struct GenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where files go, and the list of what was written (for the manifest).
class Output {
  public:
    Output(std::string assets, std::string out) : assets_(std::move(assets)), out_(std::move(out)) {}
    const std::string& assets() const { return assets_; }  // the folder holding Resources/
    // "Textures/Bg/dawn.png" -> the full path below <out>/Resources/Game, folders made.
    std::string Path(const std::string& rel);
    void Png(const std::string& rel, const Image& img, bool dither = false);
    void Bytes(const std::string& rel, const std::vector<uint8_t>& data);
    void Text(const std::string& rel, const std::string& text);
    std::vector<std::string> Written();

    // A JSON file of the assets (comments allowed), by a path below Resources/Game.
    Json ReadAssetJson(const std::string& rel) const;
    bool AssetExists(const std::string& rel) const;

  private:
    void Record(const std::string& rel);
    std::string assets_, out_;
    std::mutex m_;
    std::vector<std::string> written_;
};

// The resource path the configuration records use -> the part below Resources/Game/.
// "Assets/Resources/Game/Textures/Bg/dawn.png" -> "Textures/Bg/dawn.png".
std::string BelowGame(const std::string& resourcePath);

// The candy colours used where a picture needs one of its own.
RGBA CandyColour(int i);

// Mono samples at 44.1 kHz (within -1..1) as Ogg Vorbis at a VBR quality (-0.1..1).
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& samples, float quality, const char* title);

void MakeBackgrounds(Output& out);
void MakeBrickSkins(Output& out);
void MakePlayerSkins(Output& out);
void MakeShapeIcons(Output& out);
void MakeUISprites(Output& out);
void MakeSkinShopSprites(Output& out);
void MakeSounds(Output& out);
// The background music loop (Ogg Vorbis).
void MakeMusic(Output& out);
void MakeSeatPatterns(Output& out);
void MakePromoIcons(Output& out);
void MakeAppIcons(Output& out);

}  // namespace gen
