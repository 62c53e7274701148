#pragma once
// Materials: a shader, a blend mode and named properties (colours, textures,
// floats). Materials loaded from files are shared assets: every renderer that
// names "Game/Materials/ColorMaterial/ColorMaterial 0" holds the same object,
// so a change to it (a "_BumpMap" skin) shows on all of them. A renderer's
// `material()` makes it an instance of its own instead.
//
// The .mat file format (JSON, // comments allowed):
//
//   {
//     "shader": "Standard",            // optional, see the shader list below
//     "blend": "Opaque",               // optional: "Opaque" | "Transparent" | "Additive"
//     "renderQueue": 2000,             // optional: draw order between materials
//     "doubleSided": false,            // optional: draw back faces too
//     "color": "#FF6B5A",              // optional: the "_Color" property
//     "colors":   {"_EmissionColor": "#202020"},       // optional, "#RRGGBB[AA]" or [r,g,b(,a)]
//     "textures": {"_MainTex": "Assets/Resources/Game/Textures/x.png",
//                  "_BumpMap": null},                   // optional: resource paths or null
//     "floats":   {"_BumpScale": 1.0, "_Glossiness": 0.6}  // optional
//   }
//
// Shaders and the properties they declare (with defaults). A property a file
// sets must be declared by its shader; anything else fails the load with a
// message naming the file and the property.
//   "Standard"   lit by the scene's directional light, normal mapped:
//                _Color (white), _MainTex (white), _BumpMap (flat), _BumpScale (1),
//                _Glossiness (0.5), _EmissionColor (black), _RimColor (clear),
//                _RimPower (3)
//   "Unlit"      _Color (white), _MainTex (white)
//   "Particles"  _TintColor (0.5, 0.5, 0.5, 0.5; drawn at twice its value, so
//                the default is neutral), _MainTex (a soft round dot)
// Default blend: "Opaque" for Standard and Unlit, "Additive" for Particles.
// Default render queue: 2000 opaque, 3000 transparent and additive.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {

enum class BlendMode { Opaque, Transparent, Additive };

enum class MaterialPropertyType { Color, Texture, Float };

struct MaterialProperty {
    std::string name;
    MaterialPropertyType type;
    Color colorDefault;
    float floatDefault = 0;
};

class Material : public Asset {
  public:
    // A material of a known shader with the shader's defaults. An unknown
    // shader name falls back to "Standard" (and is logged).
    explicit Material(const std::string& shader = "Standard");
    // A copy with the same shader, blend and properties (an instance).
    static std::shared_ptr<Material> Instantiate(const Material& source);

    const std::string& shader() const { return shader_; }
    BlendMode blend = BlendMode::Opaque;
    int renderQueue = 2000;
    bool doubleSided = false;

    // Whether the shader declares the property (of any type).
    bool HasProperty(const std::string& name) const;

    // "_Color".
    Color color() const { return GetColor("_Color"); }
    void set_color(Color c) { SetColor("_Color", c); }
    // Undeclared colour properties read as white and are not added by SetColor
    // (the call is logged).
    Color GetColor(const std::string& name) const;
    void SetColor(const std::string& name, Color c);

    // "_MainTex".
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void set_mainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    // nullptr when unset (the shader's default image is used when drawing).
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> t);
    // Tiling and offset of a texture property (default scale 1, offset 0).
    Vector2 GetTextureScale(const std::string& name) const;
    Vector2 GetTextureOffset(const std::string& name) const;
    void SetTextureScale(const std::string& name, Vector2 scale);
    void SetTextureOffset(const std::string& name, Vector2 offset);

    float GetFloat(const std::string& name) const;
    void SetFloat(const std::string& name, float v);

    // Bumped on every change; the renderer rebinds when it moves.
    unsigned version() const { return version_; }

    // The shader's declared properties, in a stable order.
    static const std::vector<MaterialProperty>* ShaderProperties(const std::string& shader);
    static std::vector<std::string> ShaderNames();

    // Reads a .mat document. Throws LoadError naming the offending key.
    static std::shared_ptr<Material> FromJson(const Json& j);
    // Reads the .mat file itself (the asset loader's entry point); nullptr
    // with `error` set ("<file>: unknown property '_Foo' for shader Unlit").
    static std::shared_ptr<Material> LoadFile(const std::string& file, std::string& error);

  private:
    struct TexSlot {
        std::shared_ptr<Texture> texture;
        Vector2 scale{1, 1};
        Vector2 offset{0, 0};
    };
    std::string shader_;
    std::map<std::string, Color> colors_;
    std::map<std::string, TexSlot> textures_;
    std::map<std::string, float> floats_;
    unsigned version_ = 1;
    const MaterialProperty* Declared(const std::string& name, MaterialPropertyType type) const;
    friend class RenderSystem;
};

}  // namespace engine
