// SPDX-License-Identifier: MIT
// Windows, menus and the application object: what they keep, their rules, and what they pass
// to the backend (forms/peer.h).
#include "forms/forms.h"

#include "forms/peer.h"

#include <algorithm>

using namespace forms;

TApplication* Application = nullptr;

// ---- TForm ----

TForm::TForm(TComponent* AOwner, TBorderStyle borderStyle)
    : TControl(AOwner), borderStyle_(borderStyle), secondary_(Application && Application->MainForm())
{
    TControl::SetVisible(false); // a window shows when asked to
}

void TForm::HandleNeeded() const
{
    if (!widget_)
        const_cast<TForm*>(this)->CreateHandle();
}

// The window as it was set up, and the controls placed on it while it had none moved in.
void TForm::CreateHandle()
{
    widget_ = peer::NewForm(*this, borderStyle_, secondary_, client_);
    peer::SetText(widget_, caption_);
    FontChanged(); // before the colour: a font may come with colours of its own
    peer::SetColor(widget_, color_);
    if (menu_)
        peer::SetMenu(widget_, menu_->Handle());
    if (sized_)
        peer::SetClientSize(widget_, clientWidth_, clientHeight_);
    if (moved_)
        peer::MoveForm(widget_, Left(), Top());
    if (!icon_.Empty())
        peer::SetIcon(widget_, &icon_);
    TControl* windowed = nullptr;
    for (TControl* control : placed_)
        if (control->widget_) {
            peer::SetParent(control->widget_, client_);
            control->ApplyBounds();
            peer::SetVisible(control->widget_, control->visible_);
            windowed = control;
        }
    if (windowed)
        windowed->SetTabOrder(windowed->tabOrder_); // the order of them all, now in one window
}

forms::native::Control TControl::ParentClient() const { return parent_ ? parent_->client_ : nullptr; }

TForm::~TForm()
{
    // The menu belongs to its TMainMenu, not to the window.
    if (widget_)
        peer::SetMenu(widget_, nullptr);
    menu_ = nullptr;
    // Owned controls go first, while the window they stand in still exists; controls of other
    // owners placed here outlive the window, out of it.
    DestroyComponents();
    while (!placed_.empty())
        placed_.back()->SetParent(nullptr);
    if (Application && Application->mainForm_ == this)
        Application->mainForm_ = nullptr;
}

void TForm::Place(TControl* control)
{
    placed_.push_back(control);
    if (auto* graphic = dynamic_cast<TGraphicControl*>(control))
        graphics_.insert(std::upper_bound(graphics_.begin(), graphics_.end(), graphic,
                                          [](auto* a, auto* b) { return a->MadeBefore(*b); }),
                         graphic);
}

// Also while the control is being destroyed, when it is no longer a graphic control to ask.
void TForm::Unplace(TControl* control)
{
    std::erase(placed_, control);
    std::erase_if(graphics_, [control](TGraphicControl* graphic) { return graphic == control; });
}

std::vector<const TGraphicControl*> TForm::AccessibleParts() const
{
    std::vector<const TGraphicControl*> parts;
    for (const TGraphicControl* graphic : Graphics())
        if (graphic->Visible() && !(graphic->SpokenName().empty() && graphic->AccessibleDescription().empty()))
            parts.push_back(graphic);
    return parts;
}

void TForm::PaintClient(peer::Canvas& canvas, const peer::Rect& area) const
{
    peer::Clip(canvas, area);
    peer::FillRect(canvas, area, color_);
    for (const TGraphicControl* graphic : Graphics()) {
        const peer::Rect r{graphic->Left(), graphic->Top(), graphic->Width(), graphic->Height()};
        const bool overlaps = r.left < area.left + area.width && area.left < r.left + r.width
                              && r.top < area.top + area.height && area.top < r.top + r.height;
        if (graphic->Visible() && overlaps) {
            peer::Clip(canvas, r);
            graphic->Paint(canvas);
        }
    }
}

void TForm::SetCaption(const String& value)
{
    caption_ = value;
    if (widget_)
        peer::SetText(widget_, value);
}

int TForm::ClientWidth() const { return widget_ ? peer::ClientSize(widget_).width : clientWidth_; }
int TForm::ClientHeight() const { return widget_ ? peer::ClientSize(widget_).height : clientHeight_; }

void TForm::SetClientWidth(int value)
{
    clientHeight_ = ClientHeight();
    clientWidth_ = value;
    sized_ = true;
    if (widget_)
        peer::SetClientSize(widget_, clientWidth_, clientHeight_);
}

void TForm::SetClientHeight(int value)
{
    clientWidth_ = ClientWidth();
    clientHeight_ = value;
    sized_ = true;
    if (widget_)
        peer::SetClientSize(widget_, clientWidth_, clientHeight_);
}

void TForm::SetColor(TColor value)
{
    color_ = value;
    if (widget_)
        peer::SetColor(widget_, value);
}

void TForm::SetIcon(const TPicture* picture)
{
    icon_.Assign(picture);
    if (widget_)
        peer::SetIcon(widget_, picture);
}

void TForm::SetMenu(TMainMenu* menu)
{
    menu_ = menu;
    if (widget_)
        peer::SetMenu(widget_, menu ? menu->Handle() : nullptr);
}

void TForm::SetVisible(bool value)
{
    TControl::SetVisible(value);
    if (!value && !widget_)
        return; // hidden it is
    TForm* main = Application ? Application->MainForm() : nullptr;
    peer::ShowForm(Handle(), value, secondary_ && main ? main->Handle() : nullptr);
}

void TForm::SetLeft(int value)
{
    TControl::SetLeft(value);
    moved_ = true;
    if (widget_)
        peer::MoveForm(widget_, Left(), Top());
}

void TForm::SetTop(int value)
{
    TControl::SetTop(value);
    moved_ = true;
    if (widget_)
        peer::MoveForm(widget_, Left(), Top());
}

void TForm::SetFocus() { peer::SetFocus(Handle()); }

bool TForm::Active() const { return widget_ && peer::Active(widget_); }

void TForm::Close()
{
    if (Application && !Application->TakesInput())
        return;
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    SetVisible(false);
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

// ---- Menus ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), action_(peer::NewCommand(*this)) {}

TMenuItem::~TMenuItem()
{
    peer::DestroyCommand(action_);
    if (menu_)
        peer::DestroyMenu(menu_, parentItem_ != nullptr);
}

void TMenuItem::SetCaption(const String& value)
{
    caption_ = value;
    Changed();
}

void TMenuItem::SetShortCut(uint16_t value)
{
    shortCut_ = value;
    Changed();
}

void TMenuItem::Changed()
{
    if (!parentItem_)
        return;
    const auto& siblings = parentItem_->items_;
    const int position = int(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
    peer::ChangeItem(parentItem_->bar_ ? parentItem_->bar_ : parentItem_->menu_, position, action_, menu_, caption_,
                     shortCut_);
}

// The menu bar opens a menu for each of its items; another item opens one from its first item on.
void TMenuItem::Add(TMenuItem* item)
{
    items_.push_back(item);
    item->parentItem_ = this;
    if (bar_) {
        if (!item->menu_)
            item->menu_ = peer::NewMenu();
    } else if (!menu_) {
        menu_ = peer::NewMenu();
        Changed();
    }
    peer::AppendItem(bar_ ? bar_ : menu_, item->action_, item->menu_, item->caption_, item->shortCut_);
}

void TMenuItem::Click()
{
    if (OnClick && (!Application || Application->TakesInput()))
        OnClick(this);
}

TMainMenu::TMainMenu(TComponent* AOwner) : TComponent(AOwner), root_(nullptr), bar_(peer::NewMenuBar())
{
    root_.bar_ = bar_;
}

TMainMenu::~TMainMenu()
{
    // A window it belongs to forgets it, so a window made later is made without it.
    if (auto* form = dynamic_cast<TForm*>(Owner()); form && form->Menu() == this)
        form->SetMenu(nullptr);
    peer::DestroyMenu(bar_, false); // with every menu in it
}

// ---- TApplication ----

namespace {
int noArgc = 0;
}

TApplication::TApplication(int& argc, char** argv) : TComponent(nullptr), ownApp_(peer::NewApplication(argc, argv))
{
    Application = this;
    forms::WaitForShare = [this](const std::function<bool()>& done, uint32_t ms) { return WaitUntil(done, ms); };
}

TApplication::TApplication() : TApplication(noArgc, nullptr) {}

TApplication::~TApplication()
{
    DestroyComponents();
    if (Application == this) {
        Application = nullptr;
        forms::WaitForShare = nullptr;
    }
    peer::DestroyApplication(ownApp_);
}

void TApplication::Initialize() { peer::Initialize(); }

void TApplication::Run()
{
    if (!mainForm_ || terminated_)
        return;
    mainForm_->Show();
    if (!terminated_ && !peer::RunMessageLoop(terminated_))
        terminated_ = true;
}

void TApplication::ProcessMessages()
{
    if (!peer::ProcessMessages())
        terminated_ = true;
}

// While a test replaces the tick count, no real time needs to pass.
void TApplication::HandleMessage(uint32_t ms)
{
    if (seams::TickCountReplaced())
        ProcessMessages();
    else if (!peer::WaitForMessages(ms))
        terminated_ = true;
}

bool TApplication::WaitUntil(const std::function<bool()>& done, uint32_t ms)
{
    constexpr uint32_t Look = 20; // how often done is asked, when no message comes sooner
    ++waits_;
    const uint32_t start = GetTickCount();
    bool finished = done();
    for (uint32_t passed; !finished && (passed = GetTickCount() - start) < ms;) {
        HandleMessage(std::min(Look, ms - passed));
        finished = done();
    }
    --waits_;
    return finished;
}

void TApplication::Terminate()
{
    terminated_ = true;
    peer::Quit();
}

void TApplication::ShowException(const std::exception& error)
{
    MessageBoxA(nullptr, error.what(), title_, MB_OK | MB_ICONSTOP);
}

// Nothing a handler raises goes further: into the toolkit's or the system's frames.
void TApplication::Dispatch(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(Exception("Unknown error"));
    }
}
