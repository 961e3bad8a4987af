#include "ui/window/layout_builder.h"

#include <tinyxml2.h>

#include <map>
#include <vector>

#include "ui/control/box.h"
#include "ui/control/button.h"
#include "ui/control/check_box.h"
#include "ui/control/combo.h"
#include "ui/control/label.h"
#include "ui/control/progress.h"
#include "ui/control/rich_edit.h"
#include "ui/control/slider.h"
#include "ui/core/global_manager.h"
#include "ui/core/language_table.h"
#include "ui/core/resource_files.h"

namespace ui {
namespace {

std::wstring Attr(const tinyxml2::XMLElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? Utf8ToWide(v) : std::wstring();
}

bool IsWindowDefinition(const std::string& tag) {
  return tag == "Class" || tag == "Font" || tag == "TextColor" || tag == "Color" || tag == "Default";
}

class Builder {
 public:
  explicit Builder(const LayoutBuilder::Factory& custom) : custom_(custom) {}

  void ReadDefinition(const tinyxml2::XMLElement* e) {
    std::string tag = e->Name();
    if (tag == "Class") {
      local_classes_[Attr(e, "name")] = Attr(e, "value");
    } else if (tag == "TextColor" || tag == "Color") {
      Colour c = 0;
      if (ParseColourLiteral(Attr(e, "value"), &c)) GlobalManager::AddColour(Attr(e, "name"), c);
    } else if (tag == "Default") {
      local_defaults_[Attr(e, "name")] = Attr(e, "value");
    }
  }

  std::unique_ptr<Control> BuildControl(const tinyxml2::XMLElement* e) {
    std::wstring tag = Utf8ToWide(e->Name());
    Control* made = custom_ ? custom_(tag) : nullptr;
    if (!made) made = LayoutBuilder::CreateBuiltIn(tag);
    if (!made && GlobalManager::GlobalControlFactory()) made = GlobalManager::GlobalControlFactory()(tag);
    if (!made) made = new Control();  // an unknown tag still takes its place in the layout
    std::unique_ptr<Control> control(made);
    ApplyAttributes(control.get(), tag, e);
    auto* box = dynamic_cast<Box*>(control.get());
    auto* combo = dynamic_cast<Combo*>(control.get());
    for (auto* child = e->FirstChildElement(); child; child = child->NextSiblingElement()) {
      if (IsWindowDefinition(child->Name())) continue;
      std::unique_ptr<Control> built = BuildControl(child);
      if (box && built) box->AddChild(built.release());
      else if (combo && built) combo->AddItem(built.release());
    }
    if (auto* tab = dynamic_cast<TabBox*>(control.get())) tab->FinishLayout();
    return control;
  }

 private:
  void ApplyList(Control* control, const std::wstring& list) {
    for (const auto& [key, value] : ParseAttributeList(list)) ApplyOne(control, key, value);
  }

  void ApplyOne(Control* control, const std::wstring& key, const std::wstring& value) {
    if (key == L"class") {
      auto local = local_classes_.find(value);
      if (local != local_classes_.end()) {
        ApplyList(control, local->second);
      } else if (const std::wstring* global = GlobalManager::ClassAttributes(value)) {
        ApplyList(control, *global);
      }
      return;
    }
    control->ApplyAttribute(key, value);
  }

  void ApplyAttributes(Control* control, const std::wstring& tag, const tinyxml2::XMLElement* e) {
    if (const std::wstring* defaults = GlobalManager::TagDefaults(tag)) ApplyList(control, *defaults);
    auto local = local_defaults_.find(tag);
    if (local != local_defaults_.end()) ApplyList(control, local->second);
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
      ApplyOne(control, Utf8ToWide(a->Name()), Utf8ToWide(a->Value()));
    }
  }

  const LayoutBuilder::Factory& custom_;
  std::map<std::wstring, std::wstring> local_classes_;
  std::map<std::wstring, std::wstring> local_defaults_;
};

}  // namespace

Control* LayoutBuilder::CreateBuiltIn(const std::wstring& tag) {
  if (tag == L"Control") return new Control();
  if (tag == L"Box") return new Box();
  if (tag == L"HBox" || tag == L"HorizontalLayout") return new HBox();
  if (tag == L"VBox" || tag == L"VerticalLayout") return new VBox();
  if (tag == L"TabBox") return new TabBox();
  if (tag == L"Label" || tag == L"Text") return new Label();
  if (tag == L"Button") return new Button();
  if (tag == L"CheckBox") return new CheckBox();
  if (tag == L"Option") return new Option();
  if (tag == L"Progress") return new Progress();
  if (tag == L"Slider") return new Slider();
  if (tag == L"Combo") return new Combo();
  if (tag == L"ListLabelElement") return new Label();
  if (tag == L"RichEdit" || tag == L"Edit") return new RichEdit();
  return nullptr;
}

std::unique_ptr<Control> LayoutBuilder::BuildFromXml(const std::wstring& relative, const Factory& custom,
                                                     std::wstring* error) {
  std::string xml;
  if (!ResourceFiles::Read(relative, &xml)) {
    if (error) *error = L"layout not found: " + ResourceFiles::FullPath(relative);
    return nullptr;
  }
  return Build(xml, custom, nullptr, error);
}

std::unique_ptr<Control> LayoutBuilder::Build(const std::string& utf8_xml, const Factory& custom,
                                              WindowLayoutInfo* info, std::wstring* error) {
  tinyxml2::XMLDocument doc;
  if (doc.Parse(utf8_xml.data(), utf8_xml.size()) != tinyxml2::XML_SUCCESS) {
    if (error) *error = L"layout is not well-formed XML: " + Utf8ToWide(doc.ErrorStr() ? doc.ErrorStr() : "");
    return nullptr;
  }
  const tinyxml2::XMLElement* window = doc.RootElement();
  if (!window) {
    if (error) *error = L"layout has no element";
    return nullptr;
  }
  WindowLayoutInfo local_info;
  WindowLayoutInfo& wi = info ? *info : local_info;
  Builder builder(custom);
  const tinyxml2::XMLElement* root_element = window;
  if (std::string(window->Name()) == "Window") {
    wi.size = ParseSize(Attr(window, "size"));
    wi.min_size = ParseSize(Attr(window, "mininfo"));
    wi.max_size = ParseSize(Attr(window, "maxinfo"));
    wi.caption = ParseEdges(Attr(window, "caption"));
    wi.sizebox = ParseEdges(Attr(window, "sizebox"));
    wi.round_corner = ParseSize(Attr(window, "roundcorner")).cx;
    wi.shadow_attached = ParseBool(Attr(window, "shadowattached"), true);
    wi.title = Attr(window, "text");
    std::wstring title_id = Attr(window, "textid");
    if (!title_id.empty()) wi.title = TextForId(title_id);
    root_element = nullptr;
    for (auto* child = window->FirstChildElement(); child; child = child->NextSiblingElement()) {
      if (IsWindowDefinition(child->Name())) {
        builder.ReadDefinition(child);
      } else if (!root_element) {
        root_element = child;
      }
    }
    if (!root_element) {
      if (error) *error = L"layout has no control";
      return nullptr;
    }
  }
  return builder.BuildControl(root_element);
}

}  // namespace ui
