#include "ui/control/combo.h"

#include "ui/core/render.h"
#include "ui/window/window.h"

namespace ui {

namespace {

constexpr int kMaxDropHeight = 320;

// The list of items: a column that highlights the item under the mouse.
class ComboList : public VBox {
 public:
  int hot_index = -1;
  Colour hot_colour = 0xFFDDE8F8;

 protected:
  void PaintStateImages(Painter& painter) override {
    Control* hot = hot_index >= 0 ? ChildAt(static_cast<size_t>(hot_index)) : nullptr;
    if (hot && hot->IsShown()) painter.FillRect(hot->Bounds(), hot_colour);
  }
};

}  // namespace

// The dropped list: a topmost popup owned by the combo's window that holds the list while it
// shows, and gives it back when it is gone.
class ComboDropWindow : public Window {
 public:
  explicit ComboDropWindow(Combo* combo) : combo_(combo) {}

  // Takes the list only when the window exists.
  bool Open(std::unique_ptr<Box>& list, const RECT& screen_rect, HWND owner) {
    HWND hwnd = CreateWindowWithClass(L"KitComboDrop", CS_DBLCLKS, owner, L"", WS_POPUP,
                                      WS_EX_TOOLWINDOW | WS_EX_TOPMOST, false, screen_rect);
    if (!hwnd) return false;
    SetShadowAttached(false);
    SetRoot(std::move(list));
    ShowWindow(hwnd, SW_SHOW);
    SetCapture(hwnd);
    return true;
  }

  // The combo is going away: nothing is handed back.
  void Forget() { combo_ = nullptr; }

  void Close() {
    if (!closing_ && GetHWND()) {
      closing_ = true;
      PostMessageW(GetHWND(), WM_CLOSE, 0, 0);
    }
  }

  LRESULT RouteWindowMessage(UINT message, WPARAM wparam, LPARAM lparam) override {
    switch (message) {
      case WM_MOUSEMOVE:
        SetHot(ItemAt(PointOf(lparam)));
        return 0;
      case WM_LBUTTONDOWN:
        if (!ClientArea().Contains(PointOf(lparam))) Close();
        return 0;
      case WM_LBUTTONUP: {
        POINT pt = PointOf(lparam);
        if (!ClientArea().Contains(pt)) return 0;  // the press outside has closed it already
        Choose(ItemAt(pt));
        return 0;
      }
      case WM_KEYDOWN:
        if (wparam == VK_ESCAPE) Close();
        else if (wparam == VK_RETURN) Choose(List() ? List()->hot_index : -1);
        return 0;
      case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) Close();
        break;
      case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lparam) != GetHWND()) Close();
        break;
      default:
        break;
    }
    return Window::RouteWindowMessage(message, wparam, lparam);
  }

  void OnWindowGone(HWND hwnd) override {
    Window::OnWindowGone(hwnd);
    std::unique_ptr<Control> root = ReleaseRoot();
    if (combo_) combo_->OnDropClosed(std::unique_ptr<Box>(static_cast<Box*>(root.release())));
    delete this;
  }

 private:
  static POINT PointOf(LPARAM lparam) {
    return POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  }
  ComboList* List() const { return static_cast<ComboList*>(Root()); }

  int ItemAt(POINT pt) const {
    ComboList* list = List();
    if (!list) return -1;
    for (size_t i = 0; i < list->ChildCount(); ++i) {
      Control* item = list->ChildAt(i);
      if (item->IsShown() && item->Bounds().Contains(pt)) return static_cast<int>(i);
    }
    return -1;
  }

  void SetHot(int index) {
    ComboList* list = List();
    if (!list || list->hot_index == index) return;
    auto item = [list](int i) { return i >= 0 ? list->ChildAt(static_cast<size_t>(i)) : nullptr; };
    if (Control* old = item(list->hot_index)) old->RedrawControl();
    list->hot_index = index;
    if (Control* now = item(index)) now->RedrawControl();
  }

  void Choose(int index) {
    if (index >= 0 && combo_) combo_->SetCurrentIndex(index, true);
    Close();
  }

  Combo* combo_;
  bool closing_ = false;
};

Combo::Combo() {
  auto list = std::make_unique<ComboList>();
  list_ = list.get();
  owned_list_ = std::move(list);
  text_align_ = TextAlign::kLeft;
}

Combo::~Combo() {
  if (drop_) {
    ComboDropWindow* drop = drop_;
    drop_ = nullptr;
    drop->Forget();  // the list goes with the drop window
    if (drop->GetHWND()) DestroyWindow(drop->GetHWND());
  }
}

void Combo::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"cursel") {
    pending_current_ = ParseInt(value, -1);
    if (pending_current_ >= 0 && static_cast<size_t>(pending_current_) < ItemCount()) SetCurrentIndex(pending_current_);
  } else if (name == L"dropboxsize") {
    drop_size_ = ParseSize(value);
  } else if (name == L"itemheight") {
    item_height_ = std::max(1, ParseInt(value, item_height_));
  } else if (name == L"itemhotcolor") {
    item_hot_colour_ = ColourFromText(value);
  } else if (name == L"dropbkcolor") {
    drop_bk_colour_ = ColourFromText(value);
  } else {
    Button::ApplyAttribute(name, value);
  }
}

void Combo::AddItem(Control* item) {
  if (!item) return;
  list_->AddChild(item);
  if (current_ < 0 && pending_current_ >= 0 && static_cast<size_t>(pending_current_) < ItemCount())
    SetCurrentIndex(pending_current_);
}

size_t Combo::ItemCount() const { return list_->ChildCount(); }

Control* Combo::ItemAt(size_t index) const { return list_->ChildAt(index); }

bool Combo::SetCurrentIndex(int index, bool notify) {
  if (index < -1 || (index >= 0 && static_cast<size_t>(index) >= ItemCount())) return false;
  if (index == current_) return true;
  current_ = index;
  ShowCurrentText();
  if (notify) FireEvent(kEventSelect);
  return true;
}

void Combo::ShowCurrentText() {
  auto* label = dynamic_cast<Label*>(ItemAt(static_cast<size_t>(current_ < 0 ? 0 : current_)));
  SetLabelText(current_ >= 0 && label ? label->LabelText() : std::wstring());
}

void Combo::Activate() {
  if (drop_ || !owned_list_ || !OwnerWindow() || !OwnerWindow()->GetHWND() || ItemCount() == 0) return;
  auto* list = static_cast<ComboList*>(owned_list_.get());
  list->hot_colour = item_hot_colour_;
  list->hot_index = current_;
  list->SetBackgroundColour(drop_bk_colour_);
  list->ApplyAttribute(L"bordersize", L"1");
  list->ApplyAttribute(L"bordercolor", L"#FFA0A8B8");
  list->SetPadding({1, 1, 1, 1});
  int height = 2;
  for (size_t i = 0; i < ItemCount(); ++i) {
    Control* item = ItemAt(i);
    if (item->FixedHeight() < 0) item->SetFixedHeight(item_height_);
    if (item->IsShown()) height += item->FixedHeight();
  }
  const int width = drop_size_.cx > 0 ? drop_size_.cx : rect_.Width();
  height = drop_size_.cy > 0 ? drop_size_.cy : std::min(height, kMaxDropHeight);
  POINT below{rect_.left, rect_.bottom};
  ClientToScreen(OwnerWindow()->GetHWND(), &below);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint(below, MONITOR_DEFAULTTONEAREST), &monitor);
  if (below.y + height > monitor.rcWork.bottom) below.y -= rect_.Height() + height;  // above, then
  RECT place{below.x, below.y, below.x + width, below.y + height};
  auto drop = std::make_unique<ComboDropWindow>(this);
  if (!drop->Open(owned_list_, place, OwnerWindow()->GetHWND())) return;  // the list stays here
  drop_ = drop.release();  // the window owns itself from now on
  RedrawControl();
}

void Combo::CloseDropList() {
  if (drop_) drop_->Close();
}

void Combo::OnDropClosed(std::unique_ptr<Box> list) {
  drop_ = nullptr;
  if (list) {
    list->AttachTo(nullptr, nullptr);
    owned_list_ = std::move(list);
  }
  RedrawControl();
}

void Combo::DescribeForProbe(ProbeFields* fields) const {
  Button::DescribeForProbe(fields);
  fields->emplace_back("current", std::to_string(current_));
  fields->emplace_back("dropped", ProbeBool(drop_ != nullptr));
}

}  // namespace ui
