#include "ui/core/global_manager.h"

#include <tinyxml2.h>

#include "ui/core/image.h"
#include "ui/core/language_table.h"
#include "ui/core/resource_files.h"

namespace ui {
namespace {

struct SkinState {
  ULONG_PTR gdiplus_token = 0;
  std::vector<std::unique_ptr<Font>> fonts;
  int default_font = -1;
  std::unique_ptr<Font> fallback_font;
  std::map<std::wstring, Colour> colours;
  std::map<std::wstring, std::wstring> classes;
  std::map<std::wstring, std::wstring> tag_defaults;
  ControlFactory factory;
};

SkinState& State() {
  static SkinState state;
  return state;
}

std::wstring Attr(const tinyxml2::XMLElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? Utf8ToWide(v) : std::wstring();
}

}  // namespace

bool GlobalManager::StartGdiplus() {
  if (State().gdiplus_token) return true;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
  State().gdiplus_token = token;
  return true;
}

bool GlobalManager::Startup(const std::wstring& resource_root, ControlFactory factory) {
  ResourceFiles::SetResourceRoot(resource_root);
  State().factory = std::move(factory);
  if (!StartGdiplus()) return false;
  LoadGlobalSkin();
  std::string table;
  if (ResourceFiles::Read(L"gdstrings.ini", &table)) {
    LanguageTable::Instance().LoadFromText(table);
  } else {
    LanguageTable::Instance().Clear();
  }
  return true;
}

void GlobalManager::Shutdown() {
  ImageCache::Clear();
  ReleaseFonts();
  State().fallback_font.reset();
  if (State().gdiplus_token) {
    Gdiplus::GdiplusShutdown(State().gdiplus_token);
    State().gdiplus_token = 0;
  }
}

ULONG_PTR GlobalManager::GdiplusToken() { return State().gdiplus_token; }

bool GlobalManager::LoadGlobalSkin() {
  std::string xml;
  if (!ResourceFiles::Read(L"global.xml", &xml)) return false;
  return LoadGlobalSkinText(xml);
}

bool GlobalManager::LoadGlobalSkinText(const std::string& utf8_xml) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(utf8_xml.data(), utf8_xml.size()) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* root = doc.RootElement();
  if (!root) return false;
  ReleaseFonts();
  State().colours.clear();
  State().classes.clear();
  State().tag_defaults.clear();
  for (auto* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    std::string tag = e->Name();
    if (tag == "Font") {
      FontDesc desc;
      desc.id = Attr(e, "id");
      desc.face = Attr(e, "name");
      desc.size = ParseInt(Attr(e, "size"), 12);
      desc.bold = ParseBool(Attr(e, "bold"), false);
      desc.italic = ParseBool(Attr(e, "italic"), false);
      desc.underline = ParseBool(Attr(e, "underline"), false);
      desc.strikeout = ParseBool(Attr(e, "strikeout"), false);
      int index = AddFont(desc);
      if (index >= 0 && ParseBool(Attr(e, "default"), false)) State().default_font = index;
    } else if (tag == "TextColor" || tag == "Color") {
      Colour c = 0;
      if (ParseColourLiteral(Attr(e, "value"), &c)) AddColour(Attr(e, "name"), c);
    } else if (tag == "Class") {
      AddClass(Attr(e, "name"), Attr(e, "value"));
    } else if (tag == "Default") {
      AddTagDefault(Attr(e, "name"), Attr(e, "value"));
    }
  }
  return true;
}

int GlobalManager::AddFont(const FontDesc& desc) {
  auto font = Font::Create(desc);
  if (!font) {
    // Keep the index numbering of the file even when one font cannot be made.
    FontDesc fallback = desc;
    fallback.face = L"Tahoma";
    font = Font::Create(fallback);
    if (!font) return -1;
  }
  State().fonts.push_back(std::move(font));
  return static_cast<int>(State().fonts.size() - 1);
}

Font* GlobalManager::FontById(const std::wstring& id) {
  if (id.empty()) return DefaultFont();
  for (auto& f : State().fonts) {
    if (f->desc().id == id) return f.get();
  }
  int index = ParseInt(id, -1);
  if (index >= 0 && static_cast<size_t>(index) < State().fonts.size()) return State().fonts[index].get();
  return DefaultFont();
}

Font* GlobalManager::FontAt(size_t index) {
  return index < State().fonts.size() ? State().fonts[index].get() : nullptr;
}

size_t GlobalManager::FontCount() { return State().fonts.size(); }

Font* GlobalManager::DefaultFont() {
  auto& s = State();
  if (s.default_font >= 0 && static_cast<size_t>(s.default_font) < s.fonts.size()) {
    return s.fonts[s.default_font].get();
  }
  if (!s.fonts.empty()) return s.fonts.front().get();
  if (!s.fallback_font) {
    FontDesc desc;
    desc.face = L"Microsoft YaHei";
    desc.size = 12;
    s.fallback_font = Font::Create(desc);
  }
  return s.fallback_font.get();
}

void GlobalManager::ReleaseFonts() {
  State().fonts.clear();
  State().default_font = -1;
}

void GlobalManager::AddColour(const std::wstring& name, Colour colour) {
  if (!name.empty()) State().colours[name] = colour;
}

bool GlobalManager::ResolveColour(const std::wstring& text, Colour* out) {
  if (ParseColourLiteral(text, out)) return true;
  auto it = State().colours.find(TrimSpaces(text));
  if (it == State().colours.end()) return false;
  *out = it->second;
  return true;
}

void GlobalManager::AddClass(const std::wstring& name, const std::wstring& attributes) {
  if (!name.empty()) State().classes[name] = attributes;
}

const std::wstring* GlobalManager::ClassAttributes(const std::wstring& name) {
  auto it = State().classes.find(name);
  return it == State().classes.end() ? nullptr : &it->second;
}

void GlobalManager::AddTagDefault(const std::wstring& tag, const std::wstring& attributes) {
  if (!tag.empty()) State().tag_defaults[tag] = attributes;
}

const std::wstring* GlobalManager::TagDefaults(const std::wstring& tag) {
  auto it = State().tag_defaults.find(tag);
  return it == State().tag_defaults.end() ? nullptr : &it->second;
}

void GlobalManager::SetControlFactory(ControlFactory factory) { State().factory = std::move(factory); }

const ControlFactory& GlobalManager::GlobalControlFactory() { return State().factory; }

}  // namespace ui
